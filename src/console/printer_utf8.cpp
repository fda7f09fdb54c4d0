// The UTF-8 printer: a table of the UTF-8 form of each of the 256 bytes (at most three bytes
// each), built once from the glyph table, the device it hands the converted bytes to, and the
// buffer they are converted into.
#include "console/printer_utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/cp437.h"

namespace console {

namespace {

struct Encoded {
  char bytes[4];  // the UTF-8 form, then zeros
  std::uint8_t size;
};

// The UTF-8 form of every byte.
const std::array<Encoded, 256>& Table() {
  static const std::array<Encoded, 256> table = [] {
    std::array<Encoded, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(b < 0x80 ? static_cast<char32_t>(b) : Cp437ToUnicode(static_cast<std::uint8_t>(b)),
                 s);
      t[b].size = static_cast<std::uint8_t>(s.size());
      std::copy(s.begin(), s.end(), t[b].bytes);
    }
    return t;
  }();
  return table;
}

// The ASCII letter `c` in lower case; any other byte as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `a` and `b` are the same letters, ASCII case aside.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

bool ParsePrinterEncoding(const char* value, std::optional<PrinterEncoding>& encoding) {
  encoding.reset();
  if (value == nullptr || *value == '\0') return true;
  if (SameWord(value, "utf-8") || SameWord(value, "utf8")) {
    encoding = PrinterEncoding::Utf8;
  } else if (SameWord(value, "cp437")) {
    encoding = PrinterEncoding::Cp437;
  }
  return encoding.has_value();
}

Utf8Printer::Utf8Printer(std::unique_ptr<PrinterDevice> device) : device_(std::move(device)) {}

PrinterStatus Utf8Printer::Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                                const PrinterOfferEnd& offer_end) {
  const auto& table = Table();
  // Each byte's form is stored whole (four bytes, the last ones spare) and the end moves on by
  // its length: one store a byte, without a branch.
  converted_.resize(3 * size + 1);
  char* out = converted_.data();
  for (std::size_t i = 0; i < size; ++i) {
    const Encoded& e = table[bytes[i]];
    std::memcpy(out, e.bytes, sizeof e.bytes);
    out += e.size;
  }
  const std::size_t length = static_cast<std::size_t>(out - converted_.data());
  // The bytes whose whole UTF-8 form lies within the first `taken` converted bytes, and
  // whether the form of the next one has begun. The count taken only grows, so the count of
  // whole bytes moves on from where it stood.
  std::size_t done = 0;
  std::size_t done_end = 0;  // where the form of the first `done` bytes ends
  auto whole = [&](std::size_t taken, bool& begun) {
    while (done < size && done_end + table[bytes[done]].size <= taken) {
      done_end += table[bytes[done]].size;
      ++done;
    }
    begun = done_end < taken;
    return done;
  };
  // The length of the UTF-8 form of the first `n` bytes, `n` no less than `done`.
  auto form_length = [&](std::size_t n) {
    if (n == size) return length;
    std::size_t total = done_end;
    for (std::size_t i = done; i < n; ++i) total += table[bytes[i]].size;
    return total;
  };
  PrinterOfferEnd converted_end;
  if (offer_end) {
    converted_end = [&](std::size_t taken) {
      bool begun = false;
      const std::size_t done = whole(taken, begun);
      return form_length(std::min(size, std::max(offer_end(done), done + (begun ? 1 : 0))));
    };
  }
  std::size_t taken = 0;
  const PrinterStatus status = device_->Send(
      reinterpret_cast<const std::uint8_t*>(converted_.data()), length, taken, converted_end);
  if (status == PrinterStatus::Accepted && taken >= length) {
    accepted = size;
    return status;
  }
  bool begun = false;
  accepted = whole(taken, begun);
  return status;
}

PrinterStatus Utf8Printer::EndPrintout() { return device_->EndPrintout(); }

}  // namespace console
