// Cases of the text-to-number conversion of numeric fields and answers, and of the decimal text
// of single-precision numbers.
#include "console/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ParseCase {
  std::string text;
  double value;
};

// Shows a case in test output as its text and the value expected.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.value; }

class NumberParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(NumberParse, GivesTheValueOfTheValidBeginning) {
  // Exact comparison: the value must be the correctly rounded one.
  EXPECT_EQ(console::ParseNumber(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    NumberDecimal, NumberParse,
    ::testing::Values(ParseCase{"12", 12}, ParseCase{"3.5", 3.5}, ParseCase{"-7", -7},
                      ParseCase{"+7", 7}, ParseCase{"0", 0}, ParseCase{"", 0}, ParseCase{"abc", 0},
                      ParseCase{"12abc", 12}, ParseCase{".5", 0.5}, ParseCase{"5.", 5},
                      ParseCase{"-.25", -0.25}, ParseCase{".", 0}, ParseCase{"-", 0},
                      ParseCase{"+.", 0}, ParseCase{"1.2.3", 1.2}, ParseCase{"1 2", 1},
                      ParseCase{" 5", 0}, ParseCase{"\t5", 0}, ParseCase{"0.1", 0.1},
                      ParseCase{"123456789.123456789", 123456789.123456789},
                      ParseCase{"000123", 123}));

INSTANTIATE_TEST_SUITE_P(NumberExponent, NumberParse,
                         ::testing::Values(ParseCase{"1E3", 1000}, ParseCase{"1d3", 1000},
                                           ParseCase{"1e+3", 1000}, ParseCase{"1D-3", 0.001},
                                           ParseCase{"2.5E-1", 0.25}, ParseCase{".5e1x", 5},
                                           ParseCase{"12E", 0}, ParseCase{"12E+", 0},
                                           ParseCase{"12Ex", 0}, ParseCase{"12D-", 0},
                                           ParseCase{"E5", 0}, ParseCase{"1E0003", 1000}));

INSTANTIATE_TEST_SUITE_P(
    NumberLimits, NumberParse,
    ::testing::Values(
        // 18 mantissa digits are read, 19 give 0, wherever the point stands.
        ParseCase{"123456789012345678", 123456789012345678.0}, ParseCase{"1234567890123456789", 0},
        ParseCase{"12345678901234567.8", 12345678901234567.8}, ParseCase{"1234567890123456.789", 0},
        ParseCase{"0000000000000000001", 0},
        // The power of ten with the point behind the last digit must lie in -306..306.
        ParseCase{"1E306", 1e306}, ParseCase{"1E307", 0}, ParseCase{"10E306", 1e307},
        ParseCase{".1E307", 1e306}, ParseCase{"1E-306", 1e-306}, ParseCase{"1E-307", 0},
        ParseCase{"100E-307", 0}, ParseCase{"-1.5E306", -1.5e306},
        // An exponent above 324 gives 0 even where the power would be in range.
        ParseCase{".000000000000000001E324", 1e306}, ParseCase{"1E325", 0},
        ParseCase{"1E99999999999999999999", 0}));

INSTANTIATE_TEST_SUITE_P(
    NumberAmpersand, NumberParse,
    ::testing::Values(ParseCase{"&H10", 16}, ParseCase{"&hff", 255}, ParseCase{"&HFFFF", -1},
                      ParseCase{"&H7FFF", 32767}, ParseCase{"&H8000", -32768},
                      ParseCase{"&H10000", 0}, ParseCase{"&H0000FFFF", -1}, ParseCase{"&H1G", 1},
                      ParseCase{"&H", 0}, ParseCase{"&B101", 5},
                      ParseCase{"&b1111111111111111", -1}, ParseCase{"&B10000000000000000", 0},
                      ParseCase{"&O17", 15}, ParseCase{"&q17", 15}, ParseCase{"&17", 15},
                      ParseCase{"&177777", -1}, ParseCase{"&200000", 0}, ParseCase{"&8", 0},
                      ParseCase{"&178", 15}, ParseCase{"&", 0}, ParseCase{"-&H10", 0}));

// Plain whole numbers, the fields of the register, take a shorter way than other numbers; for
// each such text (signs, leading zeros, every length up to the 18 digits read) the value must
// be the one the general reading gives for the same digits with an exponent of 0, bit for bit
// (the sign of a zero included), and the expected one.
TEST(NumberWhole, SameValueAsTheGeneralReading) {
  std::vector<ParseCase> cases = {{"0", 0},
                                  {"-0", 0},
                                  {"+0", 0},
                                  {"00", 0},
                                  {"7", 7},
                                  {"-7", -7},
                                  {"+7", 7},
                                  {"0042", 42},
                                  {"-000", 0},
                                  {"65535", 65535},
                                  {"32768", 32768},
                                  {"999999999999999", 999999999999999.0},
                                  {"-999999999999999", -999999999999999.0},
                                  {"1000000000000000", 1e15},
                                  {"9007199254740993", 9007199254740992.0},
                                  {"123456789012345678", 123456789012345678.0},
                                  {"000000000000000000", 0},
                                  {"0000000000000000001", 0}};
  std::string digits;
  for (int length = 1; length <= 18; ++length) {
    digits += static_cast<char>('0' + length % 10);
    const double value = std::stod(digits);
    for (const char* sign : {"", "-", "+"}) {
      const double signed_value = *sign == '-' ? -value : value;
      cases.push_back({sign + digits, signed_value});
      // A leading zero counts among the 18 digits.
      cases.push_back({sign + std::string("0") + digits, length < 18 ? signed_value : 0});
      cases.push_back({sign + std::string(length, '9'),
                       (*sign == '-' ? -1 : 1) * (std::pow(10.0, length) - 1)});
    }
  }
  for (const ParseCase& c : cases) {
    const double value = console::ParseNumber(c.text);
    const double general = console::ParseNumber(c.text + "E0");
    EXPECT_EQ(std::memcmp(&value, &general, sizeof value), 0) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    if (value == 0) {
      EXPECT_FALSE(std::signbit(value)) << c.text << " gives -0";
    }
  }
}

struct TextCase {
  float x;
  std::string text;
};

// Shows a case in test output as its number and the text expected.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.x << " -> \"" << c.text << '"'; }

class NumberText : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberText, WritesSignPositionAndDigits) {
  EXPECT_EQ(console::NumberToText(GetParam().x), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    NumberIntegral, NumberText,
    ::testing::Values(TextCase{0.0f, " 0"}, TextCase{-0.0f, " 0"}, TextCase{7.0f, " 7"},
                      TextCase{1000.0f, " 1000"}, TextCase{-3.0f, "-3"},
                      TextCase{16777216.0f, " 16777216"},
                      // The float nearest 1e15 and the largest float below 1e16, all digits.
                      TextCase{1e15f, " 999999986991104"},
                      TextCase{9999999198822400.0f, " 9999999198822400"}));

INSTANTIATE_TEST_SUITE_P(NumberFraction, NumberText,
                         ::testing::Values(TextCase{0.5f, " .5"}, TextCase{-0.25f, "-.25"},
                                           TextCase{12.5f, " 12.5"},
                                           TextCase{12.3f, " 12.30000019073486"},
                                           TextCase{0.1f, " .1000000014901161"},
                                           TextCase{0.001f, " .001000000047497451"},
                                           TextCase{0.0000152587890625f, " .0000152587890625"},
                                           TextCase{-8388607.5f, "-8388607.5"}));

INSTANTIATE_TEST_SUITE_P(NumberExponentForm, NumberText,
                         ::testing::Values(TextCase{1e16f, " 1.000000027256422E+16"},
                                           TextCase{-3.4028235e38f, "-3.402823466385289E+38"},
                                           TextCase{1e-6f, " 9.999999974752427E-07"},
                                           TextCase{0.00000095367431640625f,
                                                    " 9.5367431640625E-07"}));

}  // namespace
