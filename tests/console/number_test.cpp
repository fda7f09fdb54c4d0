// Cases of the text-to-number conversion of numeric fields and answers, and of the decimal text
// of single-precision numbers.
#include "console/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct ParseCase {
  std::string text;
  float value;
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
                      ParseCase{"123456789.123456789", 123456792.0f}, ParseCase{"000123", 123}));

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
        ParseCase{"123456789012345678", 123456789012345678.0f}, ParseCase{"1234567890123456789", 0},
        ParseCase{"12345678901234567.8", 12345678901234567.8f},
        ParseCase{"1234567890123456.789", 0}, ParseCase{"0000000000000000001", 0},
        // The power of ten with the point behind the last digit must lie in -306..306: in
        // range a value too large for a single is an infinity, out of range it is 0.
        ParseCase{"1E306", kInf}, ParseCase{"1E307", 0}, ParseCase{"10E306", kInf},
        ParseCase{".1E307", kInf}, ParseCase{"1E-306", 0}, ParseCase{"1E-307", 0},
        ParseCase{"100E-307", 0}, ParseCase{"-1.5E306", -kInf},
        // An exponent above 324 gives 0 even where the power would be in range.
        ParseCase{".000000000000000001E324", kInf}, ParseCase{"1E325", 0},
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

// One rounding, from the decimal digits straight to the nearest single: values just beside a
// midpoint between two singles go to the nearer one, where a double in between would land on
// the midpoint itself and tie to the even single.
INSTANTIATE_TEST_SUITE_P(
    NumberRoundsOnce, NumberParse,
    ::testing::Values(
        // Around 2^24 the singles are 2 apart and the odd whole numbers are the midpoints.
        ParseCase{"16777217.000000001", 16777218.0f}, ParseCase{"16777216.99999999", 16777216.0f},
        ParseCase{"16777217", 16777216.0f}, ParseCase{"16777219", 16777220.0f},
        ParseCase{"-16777217.000000001", -16777218.0f},
        // 1 + 2^-24 is the midpoint above 1.
        ParseCase{"1.00000005960464478", 1.00000011920928955f},
        ParseCase{"1.00000005960464477", 1.0f},
        // The top of the range: below FLT_MAX + 2^103 a value is FLT_MAX, from there infinite.
        ParseCase{"3.4028235E38", std::numeric_limits<float>::max()},
        ParseCase{"3.4028235677973365E38", std::numeric_limits<float>::max()},
        ParseCase{"3.4028235677973367E38", kInf},
        // 2^-150, between 0 and the smallest subnormal single.
        ParseCase{"7.00649232162408536E-46", 1.40129846e-45f},
        ParseCase{"7.00649232162408535E-46", 0}));

// The 18-digit decimals just below and just above the midpoints between consecutive singles,
// across the range: each must give the single on its own side of the midpoint.
TEST(NumberRounding, DecimalsBesideMidpointsGoToTheNearerSingle) {
  struct Scale {
    const char* name;
    float from;
  };
  for (const Scale& scale : {Scale{"subnormal", 1e-42f}, Scale{"small", 1.1754944e-38f},
                             Scale{"tenth", 0.1f}, Scale{"one", 1.0f}, Scale{"2^24", 16777216.0f},
                             Scale{"large", 1e30f}, Scale{"top", 3.4028e38f}}) {
    std::vector<std::string> wrong;
    float lower = scale.from;
    for (int k = 0; k < 500; ++k, lower = std::nextafter(lower, kInf)) {
      const float upper = std::nextafter(lower, kInf);
      if (std::isinf(upper)) break;
      // The midpoint is exact in a double; its decimal digits are written out in full.
      const double midpoint = (static_cast<double>(lower) + static_cast<double>(upper)) / 2;
      char exact[256];
      std::snprintf(exact, sizeof exact, "%.200e", midpoint);
      std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 17);
      const int exponent = std::atoi(std::strchr(exact, 'e') + 1);
      const bool cut = std::string(exact + 19, std::strchr(exact, 'e')).find_first_not_of('0') !=
                       std::string::npos;
      const std::uint64_t first18 = std::stoull(digits);
      const std::uint64_t below = cut ? first18 : first18 - 1;
      const std::uint64_t above = first18 + 1;
      if (above >= 1000000000000000000ULL) continue;
      for (const auto& [mantissa, want] : {std::pair{below, lower}, std::pair{above, upper}}) {
        const std::string text = std::to_string(mantissa) + "E" + std::to_string(exponent - 17);
        if (console::ParseNumber(text) != want) wrong.push_back(text);
      }
    }
    EXPECT_TRUE(wrong.empty()) << scale.name << ": " << wrong.size() << " wrong, first "
                               << wrong.front();
  }
}

// Plain whole numbers, the fields of the register, take a shorter way than other numbers; for
// each such text (signs, leading zeros, every length up to the 18 digits read, the odd whole
// numbers beyond 2^24 that lie midway between two singles) the value must be the one the
// general reading gives for the same digits with an exponent of 0, bit for bit (the sign of a
// zero included), and the single nearest to the whole number.
TEST(NumberWhole, SameValueAsTheGeneralReading) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "00",
                                    "7",
                                    "-7",
                                    "+7",
                                    "0042",
                                    "-000",
                                    "65535",
                                    "32768",
                                    "16777217",
                                    "16777219",
                                    "33554435",
                                    "-16777217",
                                    "000000000000000000",
                                    "0000000000000000001"};
  std::string digits;
  for (int length = 1; length <= 18; ++length) {
    digits += static_cast<char>('0' + length % 10);
    for (const std::string sign : {"", "-", "+"}) {
      texts.push_back(sign + digits);
      texts.push_back(sign + "0" + digits);  // a leading zero counts among the 18 digits
      texts.push_back(sign + std::string(length, '9'));
      texts.push_back(sign + "1" + std::string(length - 1, '0') + "1");
    }
  }
  for (const std::string& text : texts) {
    const float value = console::ParseNumber(text);
    const float general = console::ParseNumber(text + "E0");
    EXPECT_EQ(std::memcmp(&value, &general, sizeof value), 0) << text;
    const std::size_t digit_count = text.size() - (text[0] == '+' || text[0] == '-' ? 1 : 0);
    const float nearest = digit_count > 18 ? 0.0f : std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(value, nearest) << text;
    if (value == 0) {
      EXPECT_FALSE(std::signbit(value)) << text << " gives -0";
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
