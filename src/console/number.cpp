// The conversions between numbers and their decimal text. A number read from text is collected
// as at most 18 mantissa digits and a power of ten and only then turned, in one step, into the
// single-precision number nearest to that exact decimal value: going through a double first
// would round twice and miss the nearest single next to a midpoint between two of them. A
// number written as text uses the exact value held by the single-precision number, rounded to
// 16 significant digits.
#include "console/number.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace console {

namespace {

constexpr int kMaxMantissaDigits = 18;
constexpr int kMaxExponent = 324;
constexpr int kMaxPower = 306;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of digit `c` in `base`, or -1 when `c` is no digit of that base.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  }
  return v < base ? v : -1;
}

// Reads the whole number in another base that follows the leading & of `text`.
float ParseAmpersand(std::string_view text) {
  size_t i = 1;
  int base = 8;
  if (i < text.size()) {
    switch (text[i]) {
      case 'H':
      case 'h':
        base = 16;
        ++i;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++i;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        ++i;
        break;
      default:
        break;  // a bare & is octal and this byte is its first digit
    }
  }
  long value = 0;
  bool too_wide = false;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) break;
    value = value * base + d;
    if (value > 0xFFFF) {
      too_wide = true;
      value = 0xFFFF;  // keeps the accumulator small; the result is 0 anyway
    }
  }
  if (too_wide) return 0.0f;
  return static_cast<float>(value >= 0x8000 ? value - 0x10000 : value);
}

// The value of `text` when it is a plain whole number of at most 15 digits with an optional
// sign and nothing else, the common field: the whole number is exact in 64 bits and its one
// conversion to single precision rounds to nearest, ties to even, so the value is the one the
// general reading gives, without its round trip through text. Nothing for any other text.
std::optional<float> ParsePlainWhole(std::string_view text) {
  size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (text.size() == i || text.size() - i > 15) return std::nullopt;
  const bool negative = text[0] == '-';
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (value == 0) return 0.0f;  // "-0" too gives 0
  const float magnitude = static_cast<float>(value);
  return negative ? -magnitude : magnitude;
}

}  // namespace

float ParseNumber(std::string_view text) {
  if (const std::optional<float> whole = ParsePlainWhole(text)) return *whole;
  if (!text.empty() && text[0] == '&') return ParseAmpersand(text);

  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa: digits with at most one point among them.
  char digits[kMaxMantissaDigits + 1];
  int digit_count = 0;
  int fraction_digits = 0;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      if (digit_count < kMaxMantissaDigits) digits[digit_count] = c;
      ++digit_count;
      if (seen_point) ++fraction_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digit_count == 0 || digit_count > kMaxMantissaDigits) return 0.0f;

  // The exponent: E or D, an optional sign and at least one digit.
  int exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) return 0.0f;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (exponent <= kMaxExponent) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > kMaxExponent) return 0.0f;
    if (exponent_negative) exponent = -exponent;
  }

  // The power of ten once the point stands behind the last digit.
  int power = exponent - fraction_digits;
  if (power < -kMaxPower || power > kMaxPower) return 0.0f;

  // Digits and power in a form that needs no decimal point, so the locale plays no part. The C
  // library's strtof rounds this exact value correctly to the nearest single (ties to even),
  // and gives an infinity beyond the range.
  char normal[kMaxMantissaDigits + 16];
  std::memcpy(normal, digits, digit_count);
  std::snprintf(normal + digit_count, sizeof normal - digit_count, "e%d", power);
  float value = std::strtof(normal, nullptr);
  if (value == 0.0f) return 0.0f;
  return negative ? -value : value;
}

std::string NumberToText(float x) {
  std::string text(1, std::signbit(x) && x != 0.0f ? '-' : ' ');
  double a = std::fabs(static_cast<double>(x));
  char buffer[64];

  if (a == std::floor(a) && a < 1e16) {
    std::snprintf(buffer, sizeof buffer, "%.0f", a);
    return text + buffer;
  }
  if (std::isinf(a) || std::isnan(a)) return text + (std::isnan(a) ? "NAN" : "INF");

  // 16 significant digits of the exact value: d.ddddddddddddddde[+-]NN.
  std::snprintf(buffer, sizeof buffer, "%.15e", a);
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 15);
  int exponent = std::atoi(buffer + 18);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (a < 1e16 && exponent >= -5) {
    int integral = exponent + 1;  // digits before the point
    if (integral > 0) {
      text.append(digits, 0, integral);
      text += '.';
      text.append(digits, integral, std::string::npos);
    } else {
      text += '.';
      text.append(-integral, '0');
      text += digits;
    }
    return text;
  }

  // Too large or too small for the plain form: d.dddE+NN.
  text += digits[0];
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1, std::string::npos);
  }
  std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + buffer;
}

}  // namespace console
