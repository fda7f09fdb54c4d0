// The printer channel against the fake printer, which keeps the paper it was given and fails
// from a chosen byte on.
#include "console/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/files.h"
#include "program/services.h"
#include "support/fake_printer.h"
#include "support/fakes.h"
#include "support/folders.h"

namespace {

using testing_support::Contents;

using testing_support::operator<<;  // names a case in test output

using console::Printer;
using console::PrinterStatus;

using testing_support::kNever;
using testing_support::Paper;
using FakePrinter = testing_support::PaperPrinter;

// A keyboard without keys whose break request the test makes, counting how often it is asked.
class BreakKeys : public console::KeySource {
 public:
  std::string Poll() override { return {}; }
  void Wait() override {}
  bool TakeBreak() override {
    ++checked;
    return std::exchange(pending, false);
  }
  void Flush() override {}
  bool pending = false;
  int checked = 0;
};

// `n` copies of `c`.
std::string Bytes(std::size_t n, char c = 'x') { return std::string(n, c); }

// One step of a printing: a text, or an end-of-line when empty of value.
using Step = std::optional<std::string>;
const Step kEndLine = std::nullopt;

class PrinterTest : public testing::Test {
 protected:
  // Runs the steps and, when `flush`, a final flush; returns the number of the first error
  // raised (0 when none), which ends the run.
  int Print(const std::vector<Step>& steps, bool flush = true) {
    try {
      for (const Step& step : steps) {
        if (step) {
          printer.PrinterWrite(*step);
        } else {
          printer.PrinterEndLine();
        }
      }
      if (flush) printer.PrinterFlush();
    } catch (const console::TrapError& e) {
      return e.number;
    }
    return 0;
  }

  Paper paper;
  int devices_made = 0;
  // The printer as the program runs it: a break request ends the program the one way.
  BreakKeys keys;
  testing_support::RecordingTones tones;
  host::DiskFiles disk;
  program::Services services{keys, tones, disk, [this] {
                               ++devices_made;
                               return std::make_unique<FakePrinter>(paper);
                             }};
  Printer& printer = services.printer;
  bool& break_pending = keys.pending;
  int& breaks_checked = keys.checked;
};

struct LayoutCase {
  const char* name;
  std::vector<Step> steps;
  std::string paper;
  int column;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PrinterLayout : public PrinterTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(PrinterLayout, PutsLineEndsAtTheWidth) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(Print(c.steps, /*flush=*/false), 0);
  // The column counts the collected bytes as if they were already printed.
  EXPECT_EQ(printer.PrinterColumn(), c.column);
  EXPECT_EQ(Print({}), 0);
  EXPECT_EQ(paper.bytes, c.paper);
  EXPECT_EQ(printer.PrinterColumn(), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterLayout,
    testing::Values(
        LayoutCase{"TwoTextsOf79",
                   {Bytes(79, 'a'), Bytes(79, 'b')},
                   Bytes(79, 'a') + "\r\n" + Bytes(79, 'b'),
                   79},
        LayoutCase{"Exactly80EndsTheLine", {Bytes(80)}, Bytes(80) + "\r\n", 0},
        LayoutCase{"Exactly80ThenEndLineGivesAnEmptyLine",
                   {Bytes(80), kEndLine},
                   Bytes(80) + "\r\n\r\n",
                   0},
        LayoutCase{
            "HundredAtColumnZero", {Bytes(100)}, "\r\n" + Bytes(80) + "\r\n" + Bytes(20), 20},
        LayoutCase{"HundredSixtyAtColumnZero",
                   {Bytes(160)},
                   "\r\n" + Bytes(80) + "\r\n" + Bytes(80) + "\r\n",
                   0},
        LayoutCase{"TwoFortiesShareALine",
                   {Bytes(40, 'a'), Bytes(40, 'b')},
                   Bytes(40, 'a') + Bytes(40, 'b') + "\r\n",
                   0},
        LayoutCase{"FortyOneAfterFortyOne",
                   {Bytes(41, 'a'), Bytes(41, 'b')},
                   Bytes(41, 'a') + "\r\n" + Bytes(41, 'b'),
                   41},
        LayoutCase{"EmptyTextSendsNothing", {std::string()}, "", 0},
        LayoutCase{"EmptyTextAt79EndsNoLine", {Bytes(79), std::string()}, Bytes(79), 79},
        LayoutCase{"EndLineAtColumnZero", {kEndLine}, "\r\n", 0},
        LayoutCase{"ControlAndBoxBytesAreSentAndCounted",
                   {std::string("\r\n\x1b\xc4\xb3", 5) + Bytes(75)},
                   std::string("\r\n\x1b\xc4\xb3", 5) + Bytes(75) + "\r\n",
                   0},
        LayoutCase{"ThirtiesTwoPerLine",
                   {Bytes(30, 'a'), Bytes(30, 'b'), Bytes(30, 'c'), kEndLine},
                   Bytes(30, 'a') + Bytes(30, 'b') + "\r\n" + Bytes(30, 'c') + "\r\n",
                   0}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  std::size_t fail_at;
  PrinterStatus failure;
  std::vector<Step> steps;
  int error;
  std::string paper;
  int column;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrinterFailures : public PrinterTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(PrinterFailures, KeepsWhatWasAcceptedAndRaises) {
  const FailureCase& c = GetParam();
  paper.fail_at = c.fail_at;
  paper.failure = c.failure;
  EXPECT_EQ(Print(c.steps), c.error);
  EXPECT_EQ(paper.bytes, c.paper);
  EXPECT_EQ(printer.PrinterColumn(), c.column);
}

// 50-byte texts stand one per line: 50 bytes, then "\r\n" and 50 bytes for each next one.
std::vector<Step> Fifties(int count) { return std::vector<Step>(count, Bytes(50)); }

// The paper of the first `n` bytes of `count` such texts.
std::string FiftiesPaper(int count, std::size_t n) {
  std::string all = Bytes(50);
  for (int i = 1; i < count; ++i) all += "\r\n" + Bytes(50);
  return all.substr(0, n);
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterFailures,
    testing::Values(
        FailureCase{
            "ThirtiethByteOfSixty", 29, PrinterStatus::IoError, {Bytes(60)}, 57, Bytes(29), 29},
        FailureCase{"NothingTakenTimeOut", 0, PrinterStatus::TimeOut, {Bytes(1)}, 24, "", 0},
        FailureCase{"NothingTakenOutOfPaper", 0, PrinterStatus::OutOfPaper, {Bytes(80)}, 27, "", 0},
        FailureCase{"NothingTakenIoError", 0, PrinterStatus::IoError, {Bytes(40)}, 57, "", 0},
        FailureCase{"LineFeedOfEndLineFails",
                    7,
                    PrinterStatus::TimeOut,
                    {std::string("ab"), kEndLine, std::string("cd"), kEndLine},
                    24,
                    "ab\r\ncd\r",
                    2},
        FailureCase{"CarriageReturnOfEndLineFails",
                    2,
                    PrinterStatus::OutOfPaper,
                    {std::string("ab"), kEndLine},
                    27,
                    "ab",
                    2},
        FailureCase{"EndLineBeforeATextFails",
                    79,
                    PrinterStatus::IoError,
                    {Bytes(79, 'a'), Bytes(79, 'b')},
                    57,
                    Bytes(79, 'a'),
                    79},
        FailureCase{"LineFeedAtTheWidthFails",
                    81,
                    PrinterStatus::TimeOut,
                    {Bytes(80)},
                    24,
                    Bytes(80) + "\r",
                    80},
        // The first block ends at the device's block edge, 262144 bytes in, 12 bytes into the
        // text of the "\r\n" at 262130. Its last byte fails: raised by the write that filled
        // it, with 11 bytes of that text taken.
        FailureCase{"FailureAtTheLastByteOfTheFirstBlock", Printer::kPrinterBlock - 1,
                    PrinterStatus::IoError, Fifties(6000), 57,
                    FiftiesPaper(6000, Printer::kPrinterBlock - 1), 11},
        // The first block goes out whole; the second fails on its second byte.
        FailureCase{"FailureJustAfterTheFirstBlock", Printer::kPrinterBlock + 1,
                    PrinterStatus::OutOfPaper, Fifties(6000), 27,
                    FiftiesPaper(6000, Printer::kPrinterBlock + 1), 13},
        // ... and further in, 18 bytes into the "\r\n" and 50 bytes of a text.
        FailureCase{"FailureInTheSecondBlock", 270000, PrinterStatus::IoError, Fifties(6000), 57,
                    FiftiesPaper(6000, 270000), 16},
        // Raised by the write that filled the first block; the rest is never collected.
        FailureCase{"FailureInAFullBlock", 1000, PrinterStatus::TimeOut, Fifties(2000), 24,
                    FiftiesPaper(2000, 1000), 1000 - 50 - 52 * 18 - 2}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(PrinterTest, TextAfterAFailureStartsFromTheColumnLeft) {
  paper.fail_at = 29;
  paper.failure = PrinterStatus::IoError;
  EXPECT_EQ(Print({Bytes(60, 'a')}), 57);
  EXPECT_EQ(printer.PrinterColumn(), 29);
  paper.fail_at = kNever;  // the printer is back
  EXPECT_EQ(Print({Bytes(60, 'b')}), 0);
  EXPECT_EQ(paper.bytes, Bytes(29, 'a') + "\r\n" + Bytes(60, 'b'));
  EXPECT_EQ(printer.PrinterColumn(), 60);
}

TEST_F(PrinterTest, ErrorIsRaisedByTheStatementThatHandsTheBytesOver) {
  paper.fail_at = 0;
  EXPECT_EQ(Print({std::string("abc")}, /*flush=*/false), 0) << "collected only";
  EXPECT_EQ(Print({}), 24) << "the flush fails";
}

TEST(PrinterErrorNumber, FollowsTheStatus) {
  EXPECT_EQ(console::PrinterErrorNumber(PrinterStatus::OutOfPaper), 27);
  EXPECT_EQ(console::PrinterErrorNumber(PrinterStatus::IoError), 57);
  EXPECT_EQ(console::PrinterErrorNumber(PrinterStatus::TimeOut), 24);
}

TEST_F(PrinterTest, BreakRequestHandsOverWhatWasCollectedAndEnds) {
  for (bool printer_fails : {false, true}) {
    SCOPED_TRACE(printer_fails ? "failing printer" : "working printer");
    paper = Paper{};
    paper.fail_at = printer_fails ? 2 : kNever;
    {
      Printer ending([this] { return std::make_unique<FakePrinter>(paper); }, services.con);
      ending.PrinterWrite("abc");
      break_pending = true;
      EXPECT_THROW(ending.PrinterWrite("def"), console::ProgramEnd);
      EXPECT_EQ(paper.bytes, printer_fails ? "ab" : "abc");
      EXPECT_FALSE(break_pending);
      EXPECT_TRUE(paper.ends_at.empty()) << "the printout ends as the printer is taken down";
    }
    EXPECT_EQ(paper.ends_at, std::vector<std::size_t>{paper.bytes.size()});
  }
}

// A break request that comes while a block goes out: the device prints on to the start of the
// next text and takes nothing more; the program ends, except after a drain, which leaves the
// request for the next text.
struct BreakCase {
  const char* name;
  std::size_t write_size;  // bytes per device write
  std::size_t break_at;    // the paper's length when the request comes
  std::size_t paper;       // the paper's length in the end
  bool drain;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class PrinterBreaks : public PrinterTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(PrinterBreaks, StopAtTheNextTextAndDropTheRest) {
  const BreakCase& c = GetParam();
  paper.write_size = c.write_size;
  paper.event_at = c.break_at;
  paper.on_paper = [this] { break_pending = true; };
  if (c.drain) {
    EXPECT_EQ(Print(Fifties(10), /*flush=*/false), 0);
    printer.PrinterDrain();  // does not end the program
    EXPECT_THROW(printer.PrinterWrite(Bytes(50)), console::ProgramEnd);
  } else {
    EXPECT_THROW(Print(Fifties(6000)), console::ProgramEnd);
  }
  EXPECT_EQ(paper.bytes, FiftiesPaper(6000, c.paper));
}

// Texts start at 0, then every 52 bytes from 50 on (each with its own "\r\n" first); the first
// block ends at 262144, inside the text that ends at 262182.
INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterBreaks,
    testing::Values(BreakCase{"InsideAText", 100, 1000, 1038, false},
                    BreakCase{"AtTheStartOfAText", 2, 1038, 1038, false},
                    BreakCase{"InsideTheLastTextOfTheBlock", 20, 262100, 262130, false},
                    BreakCase{"InsideTheTextAcrossTheBlockEdge", 20, 262140, 262182, false},
                    BreakCase{"WhileDraining", 10, 100, 102, true}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST_F(PrinterTest, BreakRequestIsHonouredForAnEmptyTextButNotByEndLine) {
  break_pending = true;
  printer.PrinterEndLine();
  EXPECT_EQ(breaks_checked, 0);
  EXPECT_EQ(paper.bytes, "\r\n");
  EXPECT_THROW(printer.PrinterWrite(""), console::ProgramEnd);
}

TEST_F(PrinterTest, ShortWritesReachTheDeviceInBlocks) {
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    printer.PrinterWrite("0123456789");
    expected += "0123456789";
    if (i % 8 == 7) expected += "\r\n";
  }
  EXPECT_EQ(devices_made, 0);  // nothing handed over yet, so no device made
  EXPECT_EQ(paper.sends, 0);
  for (int i = 0; i < 9000; ++i) {
    printer.PrinterWrite("0123456789");
    expected += "0123456789";
    if (i % 8 == 7) expected += "\r\n";
  }
  printer.PrinterFlush();
  EXPECT_EQ(paper.bytes, expected);
  EXPECT_EQ(devices_made, 1);
  EXPECT_LE(paper.sends, static_cast<int>(expected.size() / Printer::kPrinterBlock) + 1);
  printer.PrinterFlush();  // nothing left to hand over
  EXPECT_LE(paper.sends, static_cast<int>(expected.size() / Printer::kPrinterBlock) + 1);
}

TEST_F(PrinterTest, EndLineHandsOverEverything) {
  printer.PrinterWrite("abc");
  printer.PrinterEndLine();
  EXPECT_EQ(paper.bytes, "abc\r\n");
  EXPECT_EQ(paper.sends, 1);
}

TEST_F(PrinterTest, EndOfPrintoutComesAfterEveryByteAndRaisesItsFailure) {
  struct Case {
    const char* what;
    std::size_t fail_at;
    PrinterStatus end_answer;
    int raised;  // by PrinterEndPrintout
    std::vector<std::size_t> ends_at;
  };
  const Case cases[] = {
      {"a printout that goes out", kNever, PrinterStatus::Accepted, 0, {5}},
      {"a failure known at the end", kNever, PrinterStatus::TimeOut, 24, {5}},
      {"a failure of the last bytes", 4, PrinterStatus::Accepted, 24, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paper = Paper{};
    paper.fail_at = c.fail_at;
    paper.end_answer = c.end_answer;
    printer.PrinterEndLine();
    printer.PrinterWrite("abc");
    int raised = 0;
    try {
      printer.PrinterEndPrintout();
    } catch (const console::TrapError& e) {
      raised = e.number;
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(paper.ends_at, c.ends_at);
    // A printout left by an error is ended by the drain; one already ended is not ended again.
    printer.PrinterDrain();
    EXPECT_EQ(paper.ends_at, std::vector<std::size_t>{paper.bytes.size()});
  }
}

TEST_F(PrinterTest, APrintoutWithoutABytePrintsNothing) {
  printer.PrinterEndPrintout();
  printer.PrinterDrain();
  EXPECT_EQ(devices_made, 0);
}

}  // namespace
