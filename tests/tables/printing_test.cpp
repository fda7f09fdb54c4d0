// The printing routine, compared byte for byte with what the printer received, and printer
// failures at each place of a printout, with the message and the view that follow.
#include "tables/printing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "console/files.h"
#include "frame/menus.h"
#include "support/fake_printer.h"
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

}  // namespace
