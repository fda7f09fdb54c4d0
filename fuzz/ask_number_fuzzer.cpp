// Fuzzes the numeric answer and the number/text conversions. The input is a run of keys: each
// byte is one key, except that a 0 byte and the byte after it make one two-byte key (0 and a
// scan code, so 0 and 'K' is Left-arrow). The keys, with an Enter added at the end, are typed
// into `AskNumber` answer after answer until they run out. Each answer is checked against the
// answer line that the keys make (printable keys added up to 255 of them, Backspace and
// Left-arrow taking one back, Esc taking all back, every other key ignored): the value is that
// of `ParseNumber` on the line after its leading blanks, or error 6 when that is beyond the
// single-precision range. The whole input, and each answer line, also goes through
// `ParseNumber` checked against the standard library's decimal conversion to a single, and the
// first four bytes taken as a single-precision number, like every answer, through `NumberToText`
// and back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/devices.h"
#include "console/number.h"
#include "console/trap.h"

namespace {

constexpr std::size_t kAnswerLimit = 255;
constexpr char kPrompt[] = "? ";

// Stops the process with a message, so that libFuzzer records the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "ask_number: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// Fails with the message unless `ok`; the detail is worked out only on a failure.
#define CHECK(ok, ...)            \
  do {                            \
    if (!(ok)) Fail(__VA_ARGS__); \
  } while (false)

// `text` quoted with its bytes outside 32-126 in hexadecimal, and `x` with all its digits.
std::string Show(std::string_view text) {
  std::string out = "\"";
  char b[8];
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out + "\"";
}
std::string Show(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// The keys of the input, taken one after another; waiting with none left is a fault, since
// every run of keys ends in Enter.
class Keys : public console::KeySource {
 public:
  explicit Keys(std::deque<std::string> keys) : keys_(std::move(keys)) {}
  std::string Poll() override {
    if (keys_.empty()) return {};
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void Wait() override { CHECK(!keys_.empty(), "AskNumber waited past the final Enter"); }
  bool TakeBreak() override { return false; }
  void Flush() override { keys_.clear(); }
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<std::string> keys_;
};

// A tone generator whose tones play out as soon as they are waited for.
class Tones : public console::ToneSink {
 public:
  void Queue(const console::Tone&) override { ++pending_; }
  std::size_t Pending() override { return pending_; }
  void WaitOne() override {
    if (pending_ > 0) --pending_;
  }

 private:
  std::size_t pending_ = 0;
};

// The single nearest to a decimal number text, as the standard library reads it in the C
// locale (glibc rounds the exact decimal value once).
float Decimal(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Checks `ParseNumber(text)` against the rules for a number's text: the longest beginning that
// is a number counts; an & form is a 16-bit signed whole number; a decimal form must give the
// correctly rounded single of its digits unless a limit makes it 0.
void CheckParse(std::string_view text) {
  const float got = console::ParseNumber(text);
  CHECK(!std::isnan(got), "ParseNumber gave NaN", Show(text));
  auto expect = [&](float want) {
    CHECK(got == want, "ParseNumber gave the wrong value",
          Show(text) + " gave " + Show(got) + ", not " + Show(want));
  };
  auto digit = [](char c, int base) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : 99;
    return v < base ? v : -1;
  };

  std::size_t i = 0;
  if (!text.empty() && text[0] == '&') {
    int base = 8;
    i = 1;
    if (i < text.size()) {
      const char c = text[i];
      if (c == 'H' || c == 'h') base = 16;
      if (c == 'B' || c == 'b') base = 2;
      if (base != 8 || c == 'O' || c == 'o' || c == 'Q' || c == 'q') ++i;
    }
    long value = 0;
    for (; i < text.size() && digit(text[i], base) >= 0; ++i) {
      value = value * base + digit(text[i], base);
      if (value > 0xFFFF) return expect(0.0f);
    }
    CHECK(got >= -32768 && got <= 32767 && got == std::floor(got), "& form out of 16 bits",
          Show(text));
    return expect(static_cast<float>(value >= 0x8000 ? value - 0x10000 : value));
  }

  // The mantissa, rewritten for the standard library: sign, digits and point.
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  int digits = 0;
  int fraction_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (point) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  if (digits == 0 || digits > 18) return expect(0.0f);
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return expect(0.0f);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    }
    if (exponent > 324) return expect(0.0f);
    if (negative) exponent = -exponent;
  }
  const long power = exponent - fraction_digits;
  if (power < -306 || power > 306) return expect(0.0f);
  expect(Decimal(number + "e" + std::to_string(exponent)));
}

// Checks `NumberToText(x)`: a sign position, then for an integral value below 1e16 its digits
// and nothing else, which read back as `x`; for any other finite value no zero before the point,
// no trailing zeros behind it, and a text of at most 18 digits reads back as `x`.
void CheckText(float x) {
  const std::string text = console::NumberToText(x);
  CHECK(!text.empty() && (text[0] == ' ' || text[0] == '-'), "no sign position", Show(text));
  if (!std::isfinite(x)) return;
  CHECK((text[0] == '-') == (x < 0), "wrong sign position", Show(text) + " for " + Show(x));
  const std::string_view digits = std::string_view(text).substr(1);
  const float back = console::ParseNumber(digits);
  const double magnitude = std::fabs(static_cast<double>(x));
  if (magnitude == std::floor(magnitude) && magnitude < 1e16) {
    CHECK(digits.find_first_not_of("0123456789") == std::string_view::npos &&
              (digits.size() == 1 || digits[0] != '0'),
          "an integral value not written as its digits", Show(text) + " for " + Show(x));
    CHECK(back == magnitude, "an integral value does not read back",
          Show(text) + " for " + Show(x) + " reads as " + Show(back));
    return;
  }
  CHECK(digits[0] != '0', "a zero before the point", Show(text));
  const std::size_t e = digits.find('E');
  const std::string_view mantissa = digits.substr(0, e);
  if (mantissa.find('.') != std::string_view::npos) {
    CHECK(mantissa.back() != '0' && mantissa.back() != '.', "trailing zeros or point", Show(text));
  }
  // The plain form of a small value can hold more than the 18 digits that a number's text may
  // have (the zeros behind the point count too), and then it reads as 0.
  if (std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c != '.'; }) > 18) {
    return;
  }
  CHECK(std::isfinite(back) && back == magnitude, "a value does not read back",
        Show(text) + " for " + Show(x) + " reads as " + Show(back));
}

// The answer line that `keys` make up to their first Enter, which the keys then start after.
std::string AnswerLine(std::deque<std::string>& keys) {
  std::string line;
  while (!keys.empty()) {
    const std::string key = keys.front();
    keys.pop_front();
    const auto first = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && first >= 32 && first <= 126) {
      if (line.size() < kAnswerLimit) line += key;
    } else if (key == "\x08" || key == std::string("\0K", 2)) {
      if (!line.empty()) line.pop_back();
    } else if (key == "\x1B") {
      line.clear();
    } else if (key == "\r") {
      break;
    }
  }
  return line;
}

}  // namespace

// Types the input's keys as answers and checks each, then checks the conversions directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::deque<std::string> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0 && i + 1 < size) {
      keys.push_back(std::string(input.substr(i, 2)));
      ++i;
    } else {
      keys.emplace_back(1, input[i]);
    }
  }
  keys.emplace_back("\r");

  std::deque<std::string> model = keys;
  Keys typed(std::move(keys));
  Tones tones;
  console::Console con(typed, tones);
  while (!typed.Empty()) {
    const std::string line = AnswerLine(model);
    const std::size_t start = line.find_first_not_of(' ');
    const std::string_view number =
        start == std::string::npos ? std::string_view() : std::string_view(line).substr(start);
    CheckParse(number);
    const float want = console::ParseNumber(number);
    int error = 0;
    float got = 0;
    try {
      got = con.AskNumber(kPrompt);
    } catch (const console::TrapError& e) {
      error = e.number;
    }
    CHECK(!con.CursorVisible() && con.CursorColumn() == 1 && con.CursorRow() >= 1 &&
              con.CursorRow() <= 24,
          "the cursor was not left at the start of a row, hidden");
    if (std::isinf(want)) {
      CHECK(error == 6, "an answer too large for a single-precision number did not raise 6",
            Show(line) + " raised " + std::to_string(error));
      continue;
    }
    CHECK(error == 0, "an answer raised an error", Show(line) + " raised " + std::to_string(error));
    CHECK(std::isfinite(got), "an answer is not finite", Show(line));
    CHECK(got == want, "an answer has the wrong value",
          Show(line) + " gave " + Show(got) + ", not " + Show(want));
    CheckText(got);
  }

  CheckParse(input);
  if (size >= 4) {
    float x;
    std::memcpy(&x, bytes, sizeof x);
    CheckText(x);
  }
  return 0;
}
