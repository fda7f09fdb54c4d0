// The printing routine, compared byte for byte with what the printer received, and printer
// failures at each place of a printout, with the message and the view that follow.
#include "tables/printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "console/files.h"
#include "frame/menus.h"
#include "support/fake_printer.h"
#include "support/hostile_lines.h"
#include "support/program_rig.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::ProgramRig;
using testing_support::RowText;

const std::string kCrLf = "\r\n";

std::string Line(char c, int length) { return std::string(length, c); }

// Opens a table with `data` and `text` and runs the printing routine.
std::optional<console::TrapError> Print(ProgramRig& rig, const std::string& data,
                                        const std::string& text) {
  rig.PastTitle();
  rig.dir.Write("N061", data);
  rig.dir.Write("NT061", text);
  rig.p.TableFileName = "N061";
  rig.p.TextFileName = "NT061";
  rig.files.FileOpenInput(program::kTableFile, "N061");
  return program::CallRoutine(rig.p, [&] { tables::PrintTable(rig.p); });
}

TEST(Printing, SendsTheDataPartTheSeparatorAndTheTextPart) {
  struct Case {
    const char* name;
    std::string data, text, paper;
  };
  const std::string a79 = Line('a', 79), b79 = Line('b', 79), c80 = Line('c', 80);
  const std::string d30 = Line('d', 30), e30 = Line('e', 30), f30 = Line('f', 30);
  for (const Case& c : {
           Case{"lines of 79 each on a printed line", a79 + kCrLf + b79 + kCrLf, "nota\r\n",
                a79 + kCrLf + b79 + kCrLf + "nota" + kCrLf},
           Case{"a last line of 80 leaves an empty printed line", a79 + kCrLf + c80 + kCrLf,
                "nota\r\n", a79 + kCrLf + c80 + kCrLf + kCrLf + "nota" + kCrLf},
           Case{"lines of 30 share printed lines", d30 + kCrLf + e30 + kCrLf + f30 + kCrLf, "",
                d30 + e30 + kCrLf + f30 + kCrLf},
           Case{"empty lines", a79 + kCrLf + kCrLf + b79 + kCrLf, "uno\r\n\r\ndue\r\n",
                a79 + kCrLf + b79 + kCrLf + "uno" + kCrLf + kCrLf + "due" + kCrLf},
           Case{"an empty data file", "", "nota\r\n", kCrLf + "nota" + kCrLf},
           Case{"an empty text file", a79 + kCrLf, "", a79 + kCrLf},
           Case{"a text line of 80", a79 + kCrLf, c80 + kCrLf, a79 + kCrLf + c80 + kCrLf + kCrLf},
           Case{"lines never shown are printed too", "x\r\ny\r\n", "t,u \"v\"\r\n",
                "xy" + kCrLf + "t,u \"v\"" + kCrLf},
       }) {
    ProgramRig rig;
    const auto error = Print(rig, c.data, c.text);
    EXPECT_FALSE(error) << c.name;
    EXPECT_EQ(rig.paper.bytes, c.paper) << c.name;
    EXPECT_FALSE(rig.files.IsOpen(1)) << c.name;
    EXPECT_FALSE(rig.files.IsOpen(5)) << c.name;
    EXPECT_EQ(rig.printer.PrinterColumn(), 0) << c.name;
    EXPECT_EQ(rig.paper.ends_at, std::vector<std::size_t>{c.paper.size()})
        << c.name << ": the printout ends with the routine";
  }
}

TEST(Printing, TwoPrintoutsFollowOneAnotherOnTheSamePaper) {
  ProgramRig rig;
  const std::string data = Line('a', 79) + kCrLf;
  ASSERT_FALSE(Print(rig, data, "fine\r\n"));
  rig.files.FileOpenInput(program::kTableFile, "N061");
  ASSERT_FALSE(program::CallRoutine(rig.p, [&] { tables::PrintTable(rig.p); }));
  const std::string one = Line('a', 79) + kCrLf + "fine" + kCrLf;
  EXPECT_EQ(rig.paper.bytes, one + one);
  EXPECT_EQ(rig.paper.ends_at, (std::vector<std::size_t>{one.size(), 2 * one.size()}));
}

TEST(Printing, MissingTextFileIsAbandonedAfterTheDataPart) {
  ProgramRig rig;
  rig.PastTitle();
  rig.dir.Write("N061", "abc\r\n");
  rig.p.TextFileName = "NT061";
  rig.files.FileOpenInput(program::kTableFile, "N061");
  const auto error = program::CallRoutine(rig.p, [&] { tables::PrintTable(rig.p); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number, 53);
  EXPECT_EQ(rig.paper.bytes, "abc") << "no end-of-line after the data part";
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_TRUE(rig.paper.ends_at.empty()) << "the dispatch ends a printout left by an error";
}

TEST(Printing, ThePrintoutOfARoutineLeftByAFileErrorIsEndedByTheDispatch) {
  ProgramRig rig;
  rig.PastTitle();
  rig.dir.Write("N061", testing_support::TableLines(3));
  rig.p.TableFileName = "N061";
  rig.p.TextFileName = "NT061";
  rig.files.FileOpenInput(program::kTableFile, "N061");
  rig.keys.Answer("3");
  rig.keys.Type("k");  // the one page of the view
  EXPECT_EQ(frame::Dispatch(rig.p), program::Jump::MainMenu);
  EXPECT_EQ(rig.paper.ends_at, std::vector<std::size_t>{rig.paper.bytes.size()});
  EXPECT_EQ(rig.paper.bytes.size(), 2 + 3 * 79 + 2 * 2u);
}

// A whole "view and print" through the dispatch with a printer that fails at a chosen byte of
// the printout (counted from the action menu's end-of-line).
struct FailureCase {
  const char* name;
  std::size_t fail_at;
  console::PrinterStatus status;
  bool once;
  const char* message;  // on row 25, or null when nothing is shown
  std::size_t printed;  // bytes on paper at the end
  int column;           // PrinterColumn afterwards
  // The answer to the end of the printout (a command printer's exit status).
  console::PrinterStatus end = console::PrinterStatus::Accepted;
};

class PrintoutFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrintoutFailures, AreToldAndTheViewFollows) {
  const FailureCase& c = GetParam();
  ProgramRig rig;
  rig.PastTitle();
  rig.dir.Write("ANAG06", testing_support::Register());
  rig.files.FileOpenInput(program::kRegisterFile, "ANAG06");
  // 83 lines of 79: the printout is CR LF, 83 lines (82 CR LF between them), CR LF, then text.
  rig.dir.Write("N061", testing_support::TableLines(83));
  rig.dir.Write("NT061", "prima\r\nseconda\r\n");
  rig.p.TableFileName = "N061";
  rig.p.TextFileName = "NT061";
  rig.p.TableLayout = 0;
  rig.files.FileOpenInput(program::kTableFile, "N061");
  rig.paper.fail_at = c.fail_at;
  rig.paper.failure = c.status;
  rig.paper.fail_once = c.once;
  rig.paper.end_answer = c.end;
  rig.keys.Answer("3");
  const int waits = c.message ? 6 : 5;
  rig.keys.Type(std::string(waits, 'k'));

  EXPECT_EQ(frame::Dispatch(rig.p), program::Jump::MainMenu);
  EXPECT_EQ(rig.keys.Left(), 0u) << "every screen waited for its key";
  // The screen at the key after the printout: the message, or already the first table page.
  const console::Screen& after = rig.keys.screens[2];
  if (c.message) {
    testing_support::ExpectCells(after, 25, 1, c.message, 0x4E);
    EXPECT_EQ(RowText(rig.keys.screens[3], 1), testing_support::TableLine(1));
  } else {
    EXPECT_EQ(RowText(after, 1), testing_support::TableLine(1));
  }
  EXPECT_EQ(RowText(rig.keys.screens.back(), 1), "prima") << "the view ran to its text page";
  EXPECT_EQ(rig.paper.bytes.size(), c.printed);
  EXPECT_EQ(rig.printer.PrinterColumn(), c.column);
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_FALSE(rig.files.IsOpen(5));
  // However the routine was left, the printout ended once, after its last byte.
  EXPECT_EQ(rig.paper.ends_at, std::vector<std::size_t>{c.printed});
}

constexpr std::size_t kData = 2 + 83 * 79 + 82 * 2;  // menu end-of-line and the data part
constexpr std::size_t kWhole = kData + 2 + 7 + 9;

INSTANTIATE_TEST_SUITE_P(
    Printing, PrintoutFailures,
    ::testing::Values(
        FailureCase{"AtTheMenusEndOfLine", 0, console::PrinterStatus::TimeOut, true, nullptr,
                    kWhole - 2, 0},
        FailureCase{"AtADataLine", 2 + 81 + 40, console::PrinterStatus::TimeOut, false,
                    " STAMPA NON RIUSCITA: STAMPANTE NON PRONTA - PREMERE UN TASTO ", 123, 40},
        FailureCase{"AtTheEndOfLineAfterTheData", kData, console::PrinterStatus::OutOfPaper, false,
                    " STAMPA NON RIUSCITA: CARTA ESAURITA - PREMERE UN TASTO ", kData, 79},
        FailureCase{"AtATextLine", kData + 2 + 3, console::PrinterStatus::IoError, false,
                    " STAMPA NON RIUSCITA: ERRORE DELLA STAMPANTE - PREMERE UN TASTO ",
                    kData + 2 + 3, 3},
        FailureCase{"AtTheEndOfThePrintout", SIZE_MAX, console::PrinterStatus::TimeOut, false,
                    " STAMPA NON RIUSCITA: STAMPANTE NON PRONTA - PREMERE UN TASTO ", kWhole, 0,
                    console::PrinterStatus::TimeOut}),
    [](const auto& info) { return std::string(info.param.name); });

// The data part read in place and printed line by line in runs, against the routine as it was
// before: `FileReadLine` and `PrinterWrite` of one line after another.

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// The printing routine with its data part read and written one line at a time.
void PrintLineByLine(program::Program& p) {
  auto& files = p.files;
  auto& printer = p.printer;
  std::string line;
  while (!files.FileAtEnd(program::kTableFile)) {
    files.FileReadLine(program::kTableFile, line);
    printer.PrinterWrite(line);
  }
  printer.PrinterFlush();
  files.FileCloseAll();
  files.FileOpenInput(program::kTextFile, p.TextFileName);
  printer.PrinterEndLine();
  while (!files.FileAtEnd(program::kTextFile)) {
    files.FileReadLine(program::kTextFile, line);
    printer.PrinterWrite(line);
    printer.PrinterEndLine();
  }
  files.FileClose(program::kTextFile);
  printer.PrinterEndPrintout();
}

// How a printout goes: where the printer fails and how, how many bytes one device write takes,
// and when a break request comes: at the n-th time the keys are asked for one, or once the paper
// holds a number of bytes.
struct Scenario {
  const char* name;
  std::size_t fail_at = kNever;
  console::PrinterStatus failure = console::PrinterStatus::TimeOut;
  std::size_t write_size = kNever;
  std::size_t break_at_check = kNever;
  std::size_t break_at_paper = kNever;
};

// What a printout left: the paper, the size of every offer made to the printer and the paper's
// length at each end of a printout, the column, the error raised (0 for none), whether the
// program ended on a break, how often the keys were asked for one, which files stayed open, and
// the lines the table data file still held.
struct Outcome {
  std::string paper;
  std::vector<std::size_t> offers;
  std::vector<std::size_t> ends_at;
  int column = 0;
  int error = 0;
  bool ended = false;
  int checks = 0;
  bool data_open = false;
  bool text_open = false;
  std::vector<std::string> rest;
  bool operator==(const Outcome&) const = default;
};

// No keys; a break request at the chosen check, or when the printer makes one come.
class CheckedBreakKeys : public console::KeySource {
 public:
  CheckedBreakKeys(const Scenario& scenario, Outcome& out) : scenario_(scenario), out_(out) {}
  std::string Poll() override { return {}; }
  void Wait() override {}
  bool TakeBreak() override {
    ++out_.checks;
    return static_cast<std::size_t>(out_.checks) == scenario_.break_at_check ||
           std::exchange(break_now, false);
  }
  void Flush() override {}
  bool break_now = false;

 private:
  const Scenario& scenario_;
  Outcome& out_;
};

// Prints the table "N061" and the text "NT061" of the current folder under `scenario`, the data
// part read in place or one line at a time.
Outcome PrintUnder(const Scenario& scenario, bool in_place) {
  Outcome out;
  CheckedBreakKeys keys(scenario, out);
  testing_support::RecordingTones tones;
  host::DiskFiles disk;
  testing_support::Paper paper;
  paper.fail_at = scenario.fail_at;
  paper.failure = scenario.failure;
  paper.write_size = scenario.write_size;
  paper.event_at = scenario.break_at_paper;
  paper.on_paper = [&keys] { keys.break_now = true; };
  {
    program::Services services(
        keys, tones, disk, [&] { return std::make_unique<testing_support::PaperPrinter>(paper); });
    program::Program& p = services.program;
    services.trap.InstallErrorHandler(program::kKeypressHandler);
    p.TableFileName = "N061";
    p.TextFileName = "NT061";
    services.files.FileOpenInput(program::kTableFile, "N061");
    out.ended = program::RunToEnd([&] {
                  const auto error = program::CallRoutine(p, [&] {
                    if (in_place) {
                      tables::PrintTable(p);
                    } else {
                      PrintLineByLine(p);
                    }
                  });
                  if (error) out.error = error->number;
                }).has_value();
    out.column = services.printer.PrinterColumn();
    out.data_open = services.files.IsOpen(program::kTableFile);
    out.text_open = services.files.IsOpen(program::kTextFile);
    while (out.data_open && !services.files.FileAtEnd(program::kTableFile)) {
      out.rest.push_back(services.files.FileReadLine(program::kTableFile));
    }
  }  // the services taken down as the program's end takes them down: the printer drains
  out.paper = paper.bytes;
  out.offers = paper.offers;
  out.ends_at = paper.ends_at;
  return out;
}

TEST(Printing, DataReadInPlacePrintsAsLineByLine) {
  constexpr std::size_t kBlock = console::Printer::kPrinterBlock;
  using console::PrinterStatus;
  for (const testing_support::HostileFile& file : testing_support::HostileFiles()) {
    testing_support::TempDir dir;
    dir.Write("N061", file.bytes);
    dir.Write("NT061", "uno\r\ndue\r\n");
    const std::size_t whole = PrintUnder(Scenario{"whole"}, false).paper.size();
    for (const Scenario& scenario : {
             Scenario{"whole"},
             Scenario{"nothing taken", 0, PrinterStatus::TimeOut},
             Scenario{"failure in the first block", 1000, PrinterStatus::IoError},
             Scenario{"failure on the last byte of a block", kBlock - 1, PrinterStatus::TimeOut},
             Scenario{"failure just after a block", kBlock + 1, PrinterStatus::OutOfPaper},
             Scenario{"failure in the text part", whole - 4, PrinterStatus::IoError},
             Scenario{"failure in a write of 4096", 300000, PrinterStatus::OutOfPaper, 4096},
             Scenario{.name = "break before the first line", .break_at_check = 1},
             Scenario{.name = "break at line 500", .break_at_check = 500},
             Scenario{.name = "break at line 5000", .break_at_check = 5000},
             Scenario{.name = "break while a block goes out",
             .write_size = 97,
             .break_at_paper = kBlock / 2},
             Scenario{.name = "break at the end of a block",
             .write_size = 1000,
             .break_at_paper = kBlock - 10},
         }) {
      const Outcome plain = PrintUnder(scenario, false);
      const Outcome in_place = PrintUnder(scenario, true);
      EXPECT_TRUE(in_place == plain)
          << file.name << ", " << scenario.name << ": paper " << in_place.paper.size() << " / "
          << plain.paper.size() << " bytes, same " << (in_place.paper == plain.paper) << "; offers "
          << in_place.offers.size() << " / " << plain.offers.size() << "; column "
          << in_place.column << " / " << plain.column << "; error " << in_place.error << " / "
          << plain.error << "; ended " << in_place.ended << " / " << plain.ended << "; checks "
          << in_place.checks << " / " << plain.checks << "; files " << in_place.data_open
          << in_place.text_open << " / " << plain.data_open << plain.text_open << "; rest "
          << in_place.rest.size() << " / " << plain.rest.size();
    }
  }
}

}  // namespace
