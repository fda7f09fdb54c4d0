// Cases of the sequential input files, each on small byte fixtures written into a fresh
// temporary directory that is the current directory while the case runs.
#include "console/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/files.h"
#include "support/fakes.h"
#include "support/files_fixture.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using namespace std::string_literals;

using testing_support::ErrorOf;

using testing_support::FilesTest;

// One file's content and the lines that reading it must give. An empty `lines` means that the data
// end before the first read. `name` becomes part of the test's name, so it must be unique in the
// suite and hold letters and digits only.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class FilesLines : public FilesTest, public ::testing::WithParamInterface<LineCase> {};

// Every expected line comes while `FileAtEnd` is 0; then it is -1 and a read fails with 62.
TEST_P(FilesLines, ReadsEveryLineThenMeetsTheEnd) {
  OpenWith(GetParam().bytes);
  for (const std::string& line : GetParam().lines) {
    EXPECT_EQ(files_.FileAtEnd(1), 0);
    EXPECT_EQ(files_.FileReadLine(1), line);
  }
  // The end is looked at before and after the failing read: the failure must leave the number open
  // and still at its end, not turn the next call into error 54.
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 62);
  EXPECT_EQ(files_.FileAtEnd(1), -1);
}

// A CR ends a line and the run of LFs behind it is skipped, so "a\r\n\n\nb" gives "a" and "b". A
// LF met inside a line is data and makes a CR right after it data too: in "a\n\r\rb" the first CR
// stays in the line and the second ends it. Byte 0x1A ends the data wherever it stands. The
// literals around it are split so that the letters after it are not read as more hex digits, and
// the "s" suffix keeps the bytes behind a NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesLines,
    ::testing::Values(
        LineCase{"Empty", "", {}}, LineCase{"CrLf", "abc\r\n", {"abc"}},
        LineCase{"CrLfThenMark", "abc\r\n\x1A", {"abc"}}, LineCase{"CrOnly", "abc\r", {"abc"}},
        LineCase{"NoLineEnd", "abc", {"abc"}},
        LineCase{"EmptySecondLine", "abc\r\n\r\n", {"abc", ""}},
        LineCase{"MarkInTheMiddle",
                 "ab\x1A"
                 "cd\r\n",
                 {"ab"}},
        LineCase{"MarkFirst",
                 "\x1A"
                 "abc\r\n",
                 {}},
        LineCase{"LoneLfInsideLine", "a\nb\r\n", {"a\nb"}},
        LineCase{"LfCrInsideLine", "a\n\rb\r", {"a\n\rb"}},
        LineCase{"LfCrThenCr", "a\n\r\rb", {"a\n\r", "b"}},
        LineCase{"SeveralLfsSkipped", "a\r\n\n\nb\r\n", {"a", "b"}},
        LineCase{"EmptyLine", "\r\n", {""}}, LineCase{"TwoCrs", "\r\r", {"", ""}},
        LineCase{"CrLinesOnly", "one\rtwo\rthree\r", {"one", "two", "three"}},
        LineCase{"LfLinesOnly", "one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
        LineCase{"OrdinaryBytes", "a, \"b\"\t c\x01\x00\xC9\r\n"s, {"a, \"b\"\t c\x01\x00\xC9"s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, LongLinesAreCutAt255Bytes) {
  std::string line(1000, 'x');
  // The alphabet repeats every 26 bytes, which does not divide 255, so the four pieces begin with
  // different letters (a, v, q, l) and a byte lost or read twice at a cut shows up.
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
  OpenWith(line + "\r\n" + std::string(255, 'y') + "\r\nz");
  EXPECT_EQ(files_.FileReadLine(1), line.substr(0, 255));
  // The rest of a cut line comes with the reads that follow.
  EXPECT_EQ(files_.FileReadLine(1), line.substr(255, 255));
  EXPECT_EQ(files_.FileReadLine(1), line.substr(510, 255));
  // The last piece is the 235 bytes left of the 1000 after three cuts of 255. It is shorter than
  // the limit, so its CR LF ends it and leaves no empty line behind.
  EXPECT_EQ(files_.FileReadLine(1), line.substr(765));
  // A line of exactly 255 bytes ends before its CR, which then ends an empty line.
  EXPECT_EQ(files_.FileReadLine(1), std::string(255, 'y'));
  EXPECT_EQ(files_.FileReadLine(1), "");
  EXPECT_EQ(files_.FileReadLine(1), "z");
}

// Line ends that fall on the edges of the blocks in which the file is read.
TEST_F(FilesTest, LinesAcrossBlockEdges) {
  // The offsets below are reckoned from the reader's own buffer size, so the line ends stay on the
  // block edges if that size changes.
  constexpr std::size_t kBlock = console::Files::kBufferSize;
  std::string bytes;
  std::vector<std::string> lines;
  // Records a line as expected and appends its bytes with the given line end, so that `lines` and
  // `bytes` stay in step.
  auto add = [&](const std::string& line, const std::string& end) {
    lines.push_back(line);
    bytes += line + end;
  };
  // Lines of 80 with CR LF, the last one shorter, up to `size` bytes.
  auto fill_to = [&](std::size_t size) {
    while (bytes.size() + 82 <= size) add(std::string(80, 'x'), "\r\n");
    // The gap left here is 0 to 81 bytes, and two of them go to the CR LF. A gap of exactly one
    // byte must not arise, because the unsigned subtraction would wrap around.
    if (bytes.size() < size) add(std::string(size - bytes.size() - 2, 'x'), "\r\n");
  };
  fill_to(kBlock - 18);
  ASSERT_EQ(bytes.size(), kBlock - 18);
  // From offset kBlock - 18 the 17 letters reach kBlock - 2, so the LF is the block's last byte
  // and the CR the next block's first. The reader has to remember the LF across the refill, or it
  // would end the line at that CR.
  add(std::string(17, 'y') + "\n\r" + "z", "\r\n");  // LF last in a block, CR first in the next
  fill_to(2 * kBlock - 14);
  ASSERT_EQ(bytes.size(), 2 * kBlock - 14);
  // The 13 letters end at 2 * kBlock - 2 and the CR fills the block's last byte. Skipping the LFs
  // must go on in the next block, or they would appear in front of "end".
  add(std::string(13, 'w'), "\r\n\n");  // CR last in a block, LFs first in the next
  add("end", "");
  OpenWith(bytes);
  // Stops at the first wrong line, since one line split or joined by mistake would shift all those
  // after it.
  for (const std::string& line : lines) ASSERT_EQ(files_.FileReadLine(1), line);
  EXPECT_EQ(files_.FileAtEnd(1), -1);
}

// The expected values are singles and are compared exactly, so a case also fixes how a decimal
// text is rounded.
struct NumberCase {
  const char* name;
  std::string bytes;
  std::vector<float> numbers;
};

class FilesNumbers : public FilesTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(FilesNumbers, ReadsEveryFieldThenMeetsTheEnd) {
  OpenWith(GetParam().bytes);
  for (float number : GetParam().numbers) EXPECT_EQ(files_.FileReadNumber(1), number);
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadNumber(1); }), 62);
}

// ",,\r\n" holds three empty fields, the last ended by the line end, but ",," only two, as nothing
// follows the second comma. Blanks and the separator after them count as one, so "1 \r\n2" is two
// fields, while in "1 ,\r\n2" the comma ends the first and the line end an empty one. "12abc"
// gives its leading 12, "12E" gives 0. &HFFFF is read as a signed 16-bit number, hence -1.
// 16777217 lies midway between two singles, and the tiny fraction above it must still decide for
// 16777218.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesNumbers,
    ::testing::Values(
        NumberCase{"CommasAndBlanks", "12, 3.5,-7\r\n", {12, 3.5, -7}},
        NumberCase{"BlankSeparates", "1 2", {1, 2}}, NumberCase{"TwoCommas", ",,\r\n", {0, 0, 0}},
        NumberCase{"TwoCommasNoLineEnd", ",,", {0, 0}}, NumberCase{"EmptyLine", "\r\n", {0}},
        NumberCase{"InvalidFields", "12abc,abc,12E", {12, 0, 0}},
        NumberCase{"PointAndExponents", ".5,1E3,1d3", {0.5, 1000, 1000}},
        NumberCase{"TabFirst", "\t5\r\n", {0}}, NumberCase{"TabEndsNothing", "1\t,2", {1, 2}},
        NumberCase{"BlanksAroundComma", "  7  ,  8  ", {7, 8}},
        NumberCase{"BlankTabBlank", "1 \t 2", {1, 2}},
        NumberCase{"BlankThenLineEnd", "1 \r\n2", {1, 2}},
        NumberCase{"BlankCommaLineEnd", "1 ,\r\n2", {1, 0, 2}},
        NumberCase{"EmptyLineIsAField", "1\r\n\r\n2", {1, 0, 2}},
        NumberCase{"LoneLf", "1\n2", {1, 2}}, NumberCase{"LfCrLf", "1\n\r\n\n3", {1, 3}},
        NumberCase{"BlankLfCr", "1 \n\r2", {1, 2}},
        NumberCase{"Ampersand", "&HFFFF,&B101", {-1, 5}},
        NumberCase{"Register", "1,2,0\r\n3,4,1\r\n5 6 2\r\n", {1, 2, 0, 3, 4, 1, 5, 6, 2}},
        NumberCase{"BeforeMark", "5 \x1A 6", {5}},
        // Rounded once to the nearest single, not through a double onto the midpoint.
        NumberCase{"RoundsOnce", "16777217.000000001,1.00000005960464478", {16777218, 1.0000001f}},
        NumberCase{"FieldCutAt255", "1" + std::string(254, 'x') + "7", {1, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, RegisterOfManyRecordsReadsAsNumbers) {
  std::string bytes;
  for (int k = 1; k <= 226; ++k) {
    bytes += std::to_string(k) + "," + std::to_string(1000 + k) + "," + std::to_string(k % 3);
    // The last record has no line end, so its third field is ended by the end of the data.
    if (k < 226) bytes += "\r\n";
  }
  OpenWith(bytes);
  for (int k = 1; k <= 226; ++k) {
    EXPECT_EQ(files_.FileReadNumber(1), k);
    EXPECT_EQ(files_.FileReadNumber(1), 1000 + k);
    EXPECT_EQ(files_.FileReadNumber(1), k % 3);
  }
  EXPECT_EQ(files_.FileAtEnd(1), -1);
}

struct StringCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> fields;
};

class FilesStrings : public FilesTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(FilesStrings, ReadsEveryFieldThenMeetsTheEnd) {
  OpenWith(GetParam().bytes);
  for (const std::string& field : GetParam().fields) EXPECT_EQ(files_.FileReadString(1), field);
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadString(1); }), 62);
}

// A field that begins with a quote runs to the next quote, commas and line ends included, or to
// the end of the data if none comes. Blanks, tabs and one separator after the closing quote are
// passed over, and a word found there starts the next field. A quote further inside a field is
// plain text. The 255-byte cut can fall before the closing quote: the rest, b", is then read as an
// unquoted field.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesStrings,
    ::testing::Values(StringCase{"LeadingBlanksSkipped", "  Roma, Lazio\r\n", {"Roma", "Lazio"}},
                      StringCase{"TrailingBlanksKept", "Roma   ", {"Roma   "}},
                      StringCase{"TrailingBlanksBeforeLineEnd", "Roma   \r\n", {"Roma   "}},
                      StringCase{"TabsKept", "Roma\tLazio\t,x", {"Roma\tLazio\t", "x"}},
                      StringCase{"QuotedWithCommas", "\"a, b, c\"\r\n", {"a, b, c"}},
                      StringCase{"QuotedWithLineEnds", "\"Ro\r\nma\",x", {"Ro\r\nma", "x"}},
                      StringCase{"WordAfterQuote", "\"Roma\"   Lazio\r\n", {"Roma", "Lazio"}},
                      StringCase{"CommaAfterQuote", "\"Roma\" \t ,Lazio", {"Roma", "Lazio"}},
                      StringCase{"EmptyQuoted", "\"\"\r\n", {""}},
                      StringCase{"QuoteInsideUnquoted", "a\"b\",c", {"a\"b\"", "c"}},
                      StringCase{"UnclosedQuote", "\"Roma\r\n", {"Roma\r\n"}},
                      StringCase{"EmptyLine", "\r\n", {""}},
                      StringCase{"LoneLf", "Roma\nLazio", {"Roma", "Lazio"}},
                      StringCase{"BeforeMark", "x\x1Ay", {"x"}},
                      StringCase{"UnquotedCutAt255",
                                 std::string(300, 'a'),
                                 {std::string(255, 'a'), std::string(45, 'a')}},
                      StringCase{"QuotedCutAt255",
                                 "\"" + std::string(255, 'a') + "b\"",
                                 {std::string(255, 'a'), "b\""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, EmptyFileEndsAtOnceAndEveryReadFails) {
  OpenWith("");
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 62);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadNumber(1); }), 62);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadString(1); }), 62);
}

// The failed read has used up the blanks: otherwise the line read after it would return them
// instead of failing.
TEST_F(FilesTest, FieldReadOfBlanksFailsAndLeavesTheEnd) {
  OpenWith("   ");
  EXPECT_EQ(ErrorOf([&] { files_.FileReadNumber(1); }), 62);
  EXPECT_EQ(files_.FileAtEnd(1), -1);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 62);
}

// The end of the fields: the blanks a field read would skip first, then the end of data.
TEST_F(FilesTest, EndOfFieldsIsTheEndOfDataBehindBlanks) {
  struct Case {
    const char* name;
    std::string bytes;
    int at_end;
    std::string then;  // the line read next when a field is left
  };
  for (const Case& c :
       {Case{"no bytes", "", -1, ""}, Case{"blanks", "   ", -1, ""},
        Case{"blanks before the mark", "  \x1A x", -1, ""},
        Case{"blanks past a block", std::string(70000, ' '), -1, ""},
        Case{"blanks then a field", "  Roma\r\n", 0, "Roma"},
        Case{"a tab is a field", " \t", 0, "\t"}, Case{"a line end is a field", " \r\n", 0, ""}}) {
    OpenWith(c.bytes);
    // The look itself moves past the blanks, so the line read next is "Roma" and not "  Roma".
    // Tabs and line ends are not skipped.
    EXPECT_EQ(files_.FileAtEndOfFields(1), c.at_end) << c.name;
    if (c.at_end == 0) {
      EXPECT_EQ(files_.FileReadLine(1), c.then) << c.name;
    } else {
      EXPECT_EQ(files_.FileAtEnd(1), -1) << c.name;
      EXPECT_EQ(ErrorOf([&] { files_.FileReadString(1); }), 62) << c.name;
    }
    // Number 1 must be free for the next case, as opening under an open number fails with 55.
    // After the last case it leaves the number closed for the check that follows the loop.
    files_.FileClose(1);
  }
  EXPECT_EQ(ErrorOf([&] { files_.FileAtEndOfFields(1); }), 54);
}

// Error 54 is expected both for a number never opened (3) and for one opened and closed again (1).
TEST_F(FilesTest, NumberNotOpenFails) {
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(3); }), 54);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadNumber(3); }), 54);
  EXPECT_EQ(ErrorOf([&] { files_.FileReadString(3); }), 54);
  EXPECT_EQ(ErrorOf([&] { files_.FileAtEnd(3); }), 54);
  OpenWith("a\r\n");
  files_.FileClose(1);
  EXPECT_FALSE(files_.IsOpen(1));
  EXPECT_EQ(ErrorOf([&] { files_.FileReadLine(1); }), 54);
}

TEST_F(FilesTest, OpenUnderOpenNumberFailsAndKeepsTheFile) {
  Write("A", "a1\r\na2\r\n");
  Write("B", "b1\r\n");
  files_.FileOpenInput(1, "A");
  EXPECT_EQ(files_.FileReadLine(1), "a1");
  // The refused open must neither replace nor rewind the first file: the next line is "a2", not
  // "b1" or "a1".
  EXPECT_EQ(ErrorOf([&] { files_.FileOpenInput(1, "B"); }), 55);
  EXPECT_EQ(files_.FileReadLine(1), "a2");
  files_.FileClose(1);
  files_.FileOpenInput(1, "B");
  EXPECT_EQ(files_.FileReadLine(1), "b1");
}

TEST_F(FilesTest, SeveralFilesKeepTheirOwnPositions) {
  Write("A", "a1\r\na2\r\n");
  Write("B", "b1\r\nb2\r\n");
  files_.FileOpenInput(1, "A");
  files_.FileOpenInput(5, "B");
  EXPECT_EQ(files_.FileReadLine(1), "a1");
  EXPECT_EQ(files_.FileReadLine(5), "b1");
  // Reading under number 5 in between has not moved number 1, which goes on with its second line.
  EXPECT_EQ(files_.FileReadLine(1), "a2");
  files_.FileCloseAll();
  EXPECT_FALSE(files_.IsOpen(1));
  EXPECT_FALSE(files_.IsOpen(5));
}

TEST_F(FilesTest, CloseOfNumberNeverOpenedDoesNothing) {
  files_.FileClose(7);
  files_.FileCloseAll();
  EXPECT_FALSE(files_.IsOpen(7));
}

TEST_F(FilesTest, NamesAreUpperCasedLettersOnly) {
  Write("N061", "upper\r\n");
  files_.FileOpenInput(1, "n061");
  EXPECT_EQ(files_.FileReadLine(1), "upper");
}

// The 300 letters are upper-cased and cut to the 255 of the file written above. Uncut, the name
// would match no file here.
TEST_F(FilesTest, NamesAreCutAt255Bytes) {
  Write(std::string(255, 'L'), "long\r\n");
  files_.FileOpenInput(1, std::string(300, 'l'));
  EXPECT_EQ(files_.FileReadLine(1), "long");
}

struct OpenErrorCase {
  const char* name;
  std::string path;
  int error;
};

class FilesOpenErrors : public FilesTest, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(FilesOpenErrors, MapsTheFailure) {
  // The cases need a plain file and a folder to exist: one path goes through PLAIN as if it were a
  // folder, others name SUB or a file in it.
  Write("PLAIN", "x");
  std::filesystem::create_directory("SUB");
  EXPECT_EQ(ErrorOf([&] { files_.FileOpenInput(1, GetParam().path); }), GetParam().error);
  EXPECT_FALSE(files_.IsOpen(1));
}

// 53 means that the folder is there but the file is not (SUB/MISSING). 76 means that the way to
// the file fails, through a missing folder or through a plain file used as one. Opening a folder
// itself gives 75.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesOpenErrors,
    ::testing::Values(OpenErrorCase{"EmptyName", "", 64}, OpenErrorCase{"Missing", "MISSING", 53},
                      OpenErrorCase{"MissingInSubdirectory", "SUB/MISSING", 53},
                      OpenErrorCase{"DirectoryMissing", "NODIR/FILE", 76},
                      OpenErrorCase{"FileAsDirectory", "PLAIN/FILE", 76},
                      OpenErrorCase{"Directory", "SUB", 75}),
    [](const auto& info) { return std::string(info.param.name); });

// Fixes the order of the checks: number 1 is in use, yet the empty name is reported (64) and not
// the open number (55), and the open file can still be read.
TEST_F(FilesTest, EmptyNameFailsEvenUnderAnOpenNumber) {
  OpenWith("a\r\n");
  EXPECT_EQ(ErrorOf([&] { files_.FileOpenInput(1, ""); }), 64);
  EXPECT_EQ(files_.FileReadLine(1), "a");
}

// Every byte reaches the reading rules as the file holds it: CR LF is not made LF, and the data
// do not end at a Ctrl-Z before its line was read (a C runtime's text mode does both).
TEST_F(FilesTest, BytesArriveAsStored) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // In the last case the first CR ends "a", the second an empty line, the two LFs are skipped and
  // the 0x1A ends the data, so the CR LF behind it adds no line.
  for (const Case& c : {Case{"ab\r\ncd\x1a"
                             "ef",
                             {"ab", "cd"}},
                        Case{"a\nb\r\n", {"a\nb"}}, Case{"\r\n\r\nx\r", {"", "", "x"}},
                        Case{"a\r\r\n\n\x1a\r\n", {"a", ""}}}) {
    Write("F", c.bytes);
    files_.FileOpenInput(1, "F");
    // `FileAtEnd` gives 0 while data are left and -1 at the end, so its value serves directly as
    // the loop's condition.
    std::vector<std::string> lines;
    while (!files_.FileAtEnd(1)) lines.push_back(files_.FileReadLine(1));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
    files_.FileClose(1);
  }
}

}  // namespace
