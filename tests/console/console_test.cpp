// The console rules, each as a short scripted case against a 25-row grid: the wrap check, line
// breaks and scrolling, control bytes, print zones, colours and widths, the answer line and its
// conversion, the break request, tones and the end of the program.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fakes.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::ConsoleRig;
using testing_support::EndOf;
using testing_support::ExpectCells;
using testing_support::RowText;

using testing_support::ErrorOf;

// Text placement: where a printed text lands and where the cursor is left.
struct PrintCase {
  // Becomes the last part of the test's name through the lambda at the instantiation, so it must
  // be unique in the table and made of letters and digits.
  const char* name;
  int width, row, col;
  std::string text;
  bool new_line;           // a PrintNewLine after the text
  // Counted after any scroll: a text printed on row 24 that ends in a scroll is looked for on row
  // 23.
  int text_row, text_col;  // where the first byte landed
  int end_row, end_col;
  bool scrolled;  // whether row 1's marker was scrolled away
};

class PrintRules : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRules, PlacesTextAndCursor) {
  const PrintCase& c = GetParam();
  ConsoleRig rig;
  auto& con = rig.con;
  // The width comes first because a change of width clears the screen, sends the cursor home and
  // sets the range of columns MoveCursor accepts. Done later, it would wipe the marker and the
  // starting place.
  con.SetWidth(c.width);
  con.MoveCursor(1, 1);
  con.WriteBytes("M");  // a marker on row 1 that shows a scroll
  con.MoveCursor(c.row, c.col);
  con.PrintText(c.text);
  if (c.new_line) con.PrintNewLine();
  // A scroll moves row 1 out of the grid, so the marker is gone exactly when the case expects one.
  EXPECT_EQ(con.screen().At(1, 1).ch == 'M', !c.scrolled);
  // An empty text has no first byte to look for; its case checks just that the cursor stays put.
  if (!c.text.empty()) {
    EXPECT_EQ(con.screen().At(c.text_row, c.text_col).ch, static_cast<unsigned char>(c.text[0]))
        << RowText(con.screen(), c.text_row);
  }
  EXPECT_EQ(con.CursorRow(), c.end_row);
  EXPECT_EQ(con.CursorColumn(), c.end_col);
}

// The lengths sit on either side of an 80-column row (79, 80, 81), fill a 40-column one (40), or
// overrun what is left of a row: 56 bytes from column 29 would end in column 84.
const std::string k40(40, 'a'), k56(56, 'n'), k79(79, 'x'), k80(80, 'y'), k81(81, 'z');

// A text that does not fit in the rest of its row first breaks the line. The 81 bytes at column 1
// therefore leave row 3 empty, fill row 4 and put one byte on row 5, with the cursor in column 2.
// On row 25 the same check for 40 bytes at column 60 scrolls rows 1-24 and places the text on row
// 24. Filling the last column moves the cursor down at once, so a line break after 80 bytes gives
// an empty row.
INSTANTIATE_TEST_SUITE_P(
    Console, PrintRules,
    ::testing::Values(
        PrintCase{"FitsOnTheRow", 80, 3, 10, "abc", false, 3, 10, 3, 13, false},
        PrintCase{"EndsInLastColumnMovesToNextRow", 80, 3, 1, k80, false, 3, 1, 4, 1, false},
        PrintCase{"EightyThenNewLineLeavesAnEmptyRow", 80, 3, 1, k80, true, 3, 1, 5, 1, false},
        PrintCase{"SeventyNineThenNewLine", 80, 3, 1, k79, true, 3, 1, 4, 1, false},
        PrintCase{"TooLongForTheRestGoesToNextRow", 80, 9, 29, k56, false, 10, 1, 10, 57, false},
        PrintCase{"LongerThanWidthAtColumnOneStartsAFreshRow", 80, 3, 1, k81, false, 4, 1, 5, 2,
                  false},
        PrintCase{"FortyColumnRowFilledExactly", 40, 23, 1, k40, false, 23, 1, 24, 1, false},
        PrintCase{"LineEndOnRow24Scrolls", 80, 24, 1, "abc", true, 23, 1, 24, 1, true},
        PrintCase{"LastColumnOfRow24Scrolls", 80, 24, 1, k80, false, 23, 1, 24, 1, true},
        PrintCase{"LineEndOnRow25ScrollsAndGoesTo24", 80, 25, 1, "abc", true, 25, 1, 24, 1, true},
        PrintCase{"WrapCheckOnRow25", 80, 25, 60, k40, false, 24, 1, 24, 41, true},
        PrintCase{"EmptyTextAtLastColumnStaysPut", 80, 5, 80, "", false, 5, 80, 5, 80, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, RowTwentyFiveNeverScrolls) {
  ConsoleRig rig;
  auto& con = rig.con;
  con.MoveCursor(25, 1);
  con.PrintText("bottom");
  con.MoveCursor(24, 1);
  // Thirty breaks on row 24 are more than the 24 rows that scroll, so everything above row 25 has
  // been pushed out by the end.
  for (int i = 0; i < 30; ++i) con.PrintNewLine();
  EXPECT_EQ(RowText(con.screen(), 25), "bottom");
  con.MoveCursor(25, 7);
  // A line break on row 25 itself also scrolls the rows above and leaves the cursor on row 24,
  // without touching the text it came from.
  con.PrintNewLine();
  EXPECT_EQ(RowText(con.screen(), 25), "bottom");
  EXPECT_EQ(con.CursorRow(), 24);
}

TEST(Console, ScrolledRowTakesTheCurrentAttribute) {
  ConsoleRig rig;
  auto& con = rig.con;
  // Foreground 14 on background 4 gives the attribute 4 * 16 + 14 = 0x4E. Only the row brought in
  // by the scroll may carry it; the old row 24, now row 23, keeps the 0x07 it had.
  con.SetColour(14, 4);
  con.MoveCursor(24, 1);
  con.PrintNewLine();
  testing_support::ExpectBlank(con.screen(), 24, 1, 80, 0x4E);
  testing_support::ExpectBlank(con.screen(), 23, 1, 80, 0x07);
}

// Control bytes act instead of showing.
struct ControlCase {
  const char* name;
  int row, col;
  // May mix control bytes with a letter; the letter shows where the cursor stood after the control
  // byte.
  std::string bytes;
  int end_row, end_col;
  std::string row_text;  // what the starting row shows afterwards, trailing blanks dropped
};

class ControlBytes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, ActInsteadOfShowing) {
  const ControlCase& c = GetParam();
  ConsoleRig rig;
  auto& con = rig.con;
  con.MoveCursor(c.row, 1);
  // The digit n stands in column n + 1, so the row's text tells which cells a control byte
  // blanked, skipped or left alone.
  con.WriteBytes("0123456789");
  con.MoveCursor(c.row, c.col);
  con.WriteBytes(c.bytes);
  EXPECT_EQ(con.CursorRow(), c.end_row);
  EXPECT_EQ(con.CursorColumn(), c.end_col);
  EXPECT_EQ(RowText(con.screen(), c.row), c.row_text);
}

// A tab writes blanks up to the next stop: from column 3 it blanks columns 3-8 and X lands in
// column 9, before the surviving 9. The cursor moves 28-31 erase nothing, so after 28 from column
// 4 the X replaces the 4 in column 5. In the last case the expected text is split in two literals
// because the digits after \x7f would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Console, ControlBytes,
    ::testing::Values(
        ControlCase{"TabToNextMultipleOfEight", 5, 3, "\tX", 5, 10, "01      X9"},
        ControlCase{"TabOnAStopWritesEightSpaces", 5, 9, "\t", 5, 17, "01234567"},
        ControlCase{"TabNearTheEndWraps", 5, 78, "\t", 6, 1, "0123456789"},
        ControlCase{"LineFeedBreaksTheLine", 5, 4, "\nX", 6, 2, "0123456789"},
        ControlCase{"CarriageReturnBreaksTheLine", 5, 4, "\rX", 6, 2, "0123456789"},
        ControlCase{"ElevenGoesHome", 5, 4, "\x0b", 1, 1, "0123456789"},
        ControlCase{"TwelveClears", 5, 4, "\x0c", 1, 1, ""},
        ControlCase{"TwentyEightRight", 5, 4, "\x1cX", 5, 6, "0123X56789"},
        ControlCase{"TwentyNineLeft", 5, 4, "\x1dX", 5, 4, "01X3456789"},
        ControlCase{"TwentyNineFromColumnOneToRowAbove", 5, 1, "\x1d", 4, 80, "0123456789"},
        ControlCase{"ThirtyUp", 5, 4, "\x1e", 4, 4, "0123456789"},
        ControlCase{"ThirtyOneDown", 5, 4, "\x1f", 6, 4, "0123456789"},
        ControlCase{"OtherLowBytesShowAsGlyphs", 5, 1, std::string("\x01\x08\x1b\x7f", 4), 5, 5,
                    "\x01\x08\x1b\x7f"
                    "456789"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, BellByteQueuesATone) {
  ConsoleRig rig;
  rig.con.WriteBytes("\x07");
  ASSERT_EQ(rig.tones.played.size(), 1u);
  // The bell byte takes no cell and does not move the cursor.
  EXPECT_EQ(rig.con.CursorColumn(), 1);
}

// The zones start at columns 1, 15, 29, 43 and 57, 14 apart. A cursor already on a start goes on
// to the next one. After 57 the next would be column 71, whose 14 columns would run past 80, so
// from column 57 on the move is to the start of the next row.
TEST(Console, PrintNextZone) {
  struct Case {
    int col;
    int end_row, end_col;
  };
  for (const Case& c :
       {Case{20, 5, 29}, Case{1, 5, 15}, Case{15, 5, 29}, Case{29, 5, 43}, Case{43, 5, 57},
        Case{52, 5, 57}, Case{57, 6, 1}, Case{58, 6, 1}, Case{80, 6, 1}}) {
    ConsoleRig rig;
    rig.con.MoveCursor(5, c.col);
    rig.con.PrintNextZone();
    EXPECT_EQ(rig.con.CursorRow(), c.end_row) << "from column " << c.col;
    EXPECT_EQ(rig.con.CursorColumn(), c.end_col) << "from column " << c.col;
  }
  ConsoleRig rig;
  rig.con.MoveCursor(9, 1);
  // These 19 characters leave the cursor in column 20, and the next zone from there starts at 29.
  rig.con.PrintText("D i o c e s i  di :");
  rig.con.PrintNextZone();
  EXPECT_EQ(rig.con.CursorColumn(), 29);
}

// A foreground of 16-31 is the colour minus 16 with the blink bit 0x80: 30 on background 4 gives
// 0x80 + 0x40 + 0x0E = 0xCE. A background of -1 keeps the one in force, and of 8-15 only the low
// three bits count, so 8 gives 0 and 15 gives 7.
TEST(Console, SetColourChangesOnlyTheGivenParts) {
  struct Case {
    int fg, bg;
    int attr;  // starting from 0x4E (yellow on red)
  };
  for (const Case& c :
       {Case{0, 3, 0x30}, Case{3, -1, 0x43}, Case{30, -1, 0xCE}, Case{20, -1, 0xC4},
        Case{12, -1, 0x4C}, Case{7, 8, 0x07}, Case{9, 15, 0x79}, Case{31, 15, 0xFF}}) {
    ConsoleRig rig;
    rig.con.SetColour(14, 4);
    rig.con.SetColour(c.fg, c.bg);
    EXPECT_EQ(rig.con.Attribute(), c.attr) << c.fg << "," << c.bg;
  }
  ConsoleRig rig;
  rig.con.SetColour(30);
  rig.con.SetColour(14);
  EXPECT_EQ(rig.con.Attribute(), 0x0E) << "a plain foreground clears blink";
}

TEST(Console, OutOfRangeArgumentsRaiseFiveAndChangeNothing) {
  ConsoleRig rig;
  auto& con = rig.con;
  con.SetColour(14, 4);
  con.MoveCursor(3, 4);
  EXPECT_EQ(ErrorOf([&] { con.SetColour(32); }), 5);
  // The foreground 1 is valid here, so the unchanged attribute below shows that nothing is set
  // before both arguments have passed.
  EXPECT_EQ(ErrorOf([&] { con.SetColour(1, 16); }), 5);
  EXPECT_EQ(con.Attribute(), 0x4E);
  // Each pair is one step outside a single limit, rows 1-25 or columns 1-80, with the other value
  // valid.
  for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    EXPECT_EQ(ErrorOf([&] { con.MoveCursor(r, c); }), 5) << r << "," << c;
  }
  EXPECT_EQ(con.CursorRow(), 3);
  EXPECT_EQ(con.CursorColumn(), 4);
  EXPECT_EQ(ErrorOf([&] { con.SetWidth(60); }), 5);
  EXPECT_EQ(con.screen().Width(), 80);
  // Positions in a text count from 1, so 0 is an error, while a position past the end just gives
  // an empty text.
  EXPECT_EQ(ErrorOf([&] { con.TextFrom("abc", 0); }), 5);
  con.SetWidth(40);
  // Column 41 would be valid at width 80; the limit follows the current width.
  EXPECT_EQ(ErrorOf([&] { con.MoveCursor(1, 41); }), 5);
}

TEST(Console, SetWidthClearsOnlyWhenTheWidthChanges) {
  ConsoleRig rig;
  auto& con = rig.con;
  con.SetColour(4, 0);
  con.ClearScreen();
  con.PrintText("kept");
  // Setting the width already in force does nothing: text and colour both stay.
  con.SetWidth(80);
  EXPECT_EQ(RowText(con.screen(), 1), "kept");
  EXPECT_EQ(con.Attribute(), 0x04);
  // A real change clears all 25 rows and puts the attribute back to 0x07, so the red set above is
  // gone from the blanks too.
  con.SetWidth(40);
  EXPECT_EQ(con.screen().Width(), 40);
  testing_support::ExpectBlank(con.screen(), 1, 1, 40, 0x07);
  testing_support::ExpectBlank(con.screen(), 25, 1, 40, 0x07);
  EXPECT_EQ(con.Attribute(), 0x07);
  // Moves the cursor away from the corner, so that the next change of width has to bring it home.
  con.MoveCursor(10, 10);
  con.SetWidth(80);
  EXPECT_EQ(con.CursorRow(), 1);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST(Console, ClearScreenIncludesRowTwentyFive) {
  ConsoleRig rig;
  rig.con.SetColour(0, 3);
  // Hiding the key line must not exempt row 25 from the clear that follows.
  rig.con.HideKeyLine();
  rig.con.ClearScreen();
  for (int r = 1; r <= 25; ++r) testing_support::ExpectBlank(rig.con.screen(), r, 1, 80, 0x30);
}

TEST(Console, HideKeyLineLeavesRowTwentyFiveAlone) {
  ConsoleRig rig;
  auto& con = rig.con;
  con.MoveCursor(25, 1);
  con.PrintText("keys");
  con.HideKeyLine();
  EXPECT_EQ(RowText(con.screen(), 25), "keys");
}

TEST(Console, TextFromTakesTheBytesFromAPosition) {
  ConsoleRig rig;
  auto& con = rig.con;
  EXPECT_EQ(con.TextFrom(" 7", 2), "7");
  EXPECT_EQ(con.TextFrom(" 226", 2), "226");
  // Position 4 is just past the three bytes and 9 is far past; both give an empty text.
  EXPECT_EQ(con.TextFrom("abc", 4), "");
  EXPECT_EQ(con.TextFrom("abc", 9), "");
  EXPECT_EQ(con.TextFrom("abc", 1), "abc");
}

// The answer line: editing keys and the value read from it.
struct AnswerCase {
  const char* name;
  std::vector<std::string> keys;  // the last one is Enter unless the case says otherwise
  float value;
  std::string echo;  // what stands after the prompt afterwards
};

class AskNumberAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AskNumberAnswers, EditsAndConverts) {
  const AnswerCase& c = GetParam();
  ConsoleRig rig;
  for (const auto& k : c.keys) rig.keys.Key(k);
  // The Enter that ends the answer is added here, so the tables list only the keys before it.
  rig.keys.Key("\r");
  rig.con.MoveCursor(21, 13);
  const float v = rig.con.AskNumber("Prompt: ");
  // The comparison is exact, with no tolerance, because the conversion has to give the nearest
  // single.
  EXPECT_EQ(v, c.value);
  // The 8 is the length of the prompt. One column more than the echo is read and must be blank,
  // which catches a removed character left on the screen.
  EXPECT_EQ(testing_support::Text(rig.con, 21, 13, 8 + static_cast<int>(c.echo.size()) + 1),
            "Prompt: " + c.echo + " ");
  EXPECT_EQ(rig.con.CursorRow(), 22);
  EXPECT_EQ(rig.con.CursorColumn(), 1);
  EXPECT_FALSE(rig.con.CursorVisible());
}

// The length is given because the first byte is zero: built from the literal alone, the string
// would stop there and be empty.
const std::string kLeft("\0K", 2), kF1("\0;", 2), kDel("\0S", 2);

// Conversion skips leading blanks and stops at the first character that does not fit, so 5abc is 5
// and x3 is 0. Hex answers are 16-bit signed numbers: &HFFFF is 65535 - 65536 = -1. Nineteen
// digits, or an exponent such as 400, give 0 and no error. In RoundsOnce a detour through a double
// would drop the last digit, leave exactly 16777217 and round that to 16777216.
INSTANTIATE_TEST_SUITE_P(
    Console, AskNumberAnswers,
    ::testing::Values(AnswerCase{"Empty", {}, 0, ""},
                      AnswerCase{"Letters", {"a", "b", "c"}, 0, "abc"},
                      AnswerCase{"Zero", {"0"}, 0, "0"}, AnswerCase{"Five", {"5"}, 5, "5"},
                      AnswerCase{"TrailingJunk", {"5", "a", "b", "c"}, 5, "5abc"},
                      AnswerCase{"LeadingBlank", {" ", "5"}, 5, " 5"},
                      AnswerCase{"LeadingJunk", {"x", "3"}, 0, "x3"},
                      AnswerCase{"Fraction", {"5", ".", "5"}, 5.5f, "5.5"},
                      AnswerCase{"Exponent", {"1", "e", "2"}, 100, "1e2"},
                      AnswerCase{"ExponentD", {"2", "D", "1"}, 20, "2D1"},
                      AnswerCase{"LeadingZero", {"0", "2"}, 2, "02"},
                      AnswerCase{"PointZero", {"3", ".", "0"}, 3, "3.0"},
                      AnswerCase{"Negative", {"-", "1"}, -1, "-1"},
                      AnswerCase{"Hex", {"&", "H", "1", "F"}, 31, "&H1F"},
                      AnswerCase{"HexAllOnes", {"&", "H", "F", "F", "F", "F"}, -1, "&HFFFF"},
                      AnswerCase{"NineteenDigits",
                                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3",
                                  "4", "5", "6", "7", "8", "9"},
                                 0,
                                 "1234567890123456789"},
                      AnswerCase{"ExponentBeyondRange", {"1", "e", "4", "0", "0"}, 0, "1e400"},
                      // Rounded once to the nearest single: 16777218, not the tie 16777216.
                      AnswerCase{"RoundsOnce",
                                 {"1", "6", "7", "7", "7", "2", "1", "7", ".", "0", "0", "0", "0",
                                  "0", "0", "0", "0", "1"},
                                 16777218.0f,
                                 "16777217.000000001"},
                      AnswerCase{"BackspaceRemovesLast", {"3", "4", "\x08"}, 3, "3"},
                      AnswerCase{"LeftArrowRemovesLast", {"7", "2", kLeft, "1"}, 71, "71"},
                      AnswerCase{"BackspaceOnEmptyLine", {"\x08", "\x08", "4"}, 4, "4"},
                      AnswerCase{"EscClearsTheLine", {"1", "2", "3", "\x1b"}, 0, ""},
                      AnswerCase{"EscThenTyping", {"9", "\x1b", "2"}, 2, "2"},
                      AnswerCase{
                          "OtherKeysIgnored", {"\t", kF1, kDel, "\x7f", "\x85", "4"}, 4, "4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, AskNumberKeepsAtMost255Characters) {
  ConsoleRig rig;
  // The extra key is a 9 so that it would stand out among the ones if the line took it.
  rig.keys.Type(std::string(255, '1') + "9");
  rig.keys.Key("\r");
  rig.con.MoveCursor(1, 1);
  rig.con.AskNumber("");
  // 255 characters from column 1 fill three rows and 15 columns; the 256th key is dropped.
  EXPECT_EQ(testing_support::Text(rig.con, 4, 1, 16), std::string(15, '1') + " ");
}

// Error 6 is for numbers that can be read but do not fit a single; 1e400, in the table above,
// gives 0 instead. The answer with 18 digits is still read as a number, about -1.2e47, and so
// raises the error.
TEST(Console, AskNumberTooLargeForANumberRaisesSix) {
  // Whatever the sign.
  for (const char* answer : {"1e39", "-1e39", "3.5e38", "-3.5e38", "-3.4028236e38", "+1e39",
                             " -1e39", "-1e39x", "-123456789012345678e30"}) {
    ConsoleRig rig;
    rig.keys.Answer(answer);
    EXPECT_EQ(ErrorOf([&] { rig.con.AskNumber(""); }), 6) << answer;
  }
  ConsoleRig small;
  small.keys.Answer("3.4e38");
  EXPECT_FLOAT_EQ(small.con.AskNumber(""), 3.4e38f);
  // Whatever rounds to the largest single fits; from FLT_MAX + 2^103 on nothing does.
  ConsoleRig top;
  // The limit lies between this answer and the next, at about 3.4028235677973366e38, halfway
  // between the largest single and the step that would follow it. The last digit, 5 or 7, decides
  // between rounding down and error 6.
  top.keys.Answer("3.4028235677973365E38");
  EXPECT_EQ(top.con.AskNumber(""), std::numeric_limits<float>::max());
  ConsoleRig over;
  over.keys.Answer("3.4028235677973367E38");
  EXPECT_EQ(ErrorOf([&] { over.con.AskNumber(""); }), 6);
  ConsoleRig bottom;
  bottom.keys.Answer("-3.4028235677973365E38");
  EXPECT_EQ(bottom.con.AskNumber(""), std::numeric_limits<float>::lowest());
}

TEST(Console, AskNumberWaitsForKeysAndShowsTheCursorMeanwhile) {
  struct PeekingKeys : testing_support::ScriptedKeys {
    const console::Console* con = nullptr;
    bool visible_while_waiting = false;
    void Wait() override {
      // Read before the base class's Wait, which throws here because the script holds no keys.
      visible_while_waiting = con->CursorVisible();
      ScriptedKeys::Wait();
    }
  } keys;
  testing_support::RecordingTones tones;
  console::Console con(keys, tones);
  // Set after construction, since the console needs the keys first; it must be in place before
  // AskNumber calls Wait.
  keys.con = &con;
  EXPECT_THROW(con.AskNumber("? "), testing_support::KeysExhausted);
  EXPECT_TRUE(keys.visible_while_waiting);
}

TEST(Console, BreakRequestEndsTheProgramAtTheNextPrintedText) {
  ConsoleRig rig;
  auto& con = rig.con;
  // Two typed keys and, further down, a tone are left over on purpose, so that the checks on an
  // emptied buffer and played-out tones have something to show.
  rig.keys.Type("12");
  rig.keys.Break();
  con.PrintNewLine();  // a line break does not look at the request
  con.MoveCursor(3, 1);
  con.Beep();
  const auto end = EndOf([&] { con.PrintText("never shown"); });
  ASSERT_TRUE(end) << "the program went on";
  EXPECT_EQ(end->status, 0);
  // The request is looked at before the text is written, so none of it reaches the screen.
  EXPECT_EQ(RowText(con.screen(), 3), "");
  EXPECT_EQ(rig.keys.Left(), 0u) << "the keyboard buffer is emptied";
  EXPECT_EQ(rig.tones.Pending(), 0u) << "the tones play out";
  EXPECT_FALSE(con.BreakPending()) << "the request is taken";
}

TEST(Console, BeepQueuesTonesOfAQuarterSecond) {
  ConsoleRig rig;
  rig.con.Beep();
  rig.con.Beep();
  ASSERT_EQ(rig.tones.played.size(), 2u);
  EXPECT_NEAR(rig.tones.played[0].hertz, 799.7, 0.05);
  EXPECT_NEAR(rig.tones.played[0].seconds, 0.2472, 0.0005);
  EXPECT_EQ(rig.tones.Pending(), 2u) << "Beep does not wait while the queue has room";
  // With the two above that makes 42 tones. The queue may hold at most 32, so Beep has to wait for
  // earlier tones once it is full.
  for (int i = 0; i < 40; ++i) rig.con.Beep();
  EXPECT_LE(rig.tones.Pending(), 32u);
}

TEST(Console, EndProgramPlaysOutTonesAndEndsWithItsStatus) {
  ConsoleRig rig;
  rig.con.Beep();
  rig.con.Beep();
  const auto end = EndOf([&] { rig.con.EndProgram(3, "note"); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 3);
  EXPECT_EQ(end->note, "note");
  // The tones are played out before the program ends; a tone still queued here would have been cut
  // off.
  EXPECT_EQ(rig.tones.Pending(), 0u);
}

TEST(Console, PollKeyTakesKeysInOrderAndNeverWaits) {
  ConsoleRig rig;
  // A two-byte key is one entry: PollKey hands back both bytes together, not the zero first and
  // the H on the next call.
  rig.keys.Key(std::string("\0H", 2));
  rig.keys.Type("a");
  EXPECT_EQ(rig.con.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(rig.con.PollKey(), "a");
  EXPECT_EQ(rig.con.PollKey(), "");
  // The empty poll above must return at once, without a single call to Wait.
  EXPECT_EQ(rig.keys.waits(), 0);
}

}  // namespace
