// The lines of an open file handed out in place: the first line read by
// `Files::FileReadLines`, then the lines that follow it whole in the file's buffer, each taken
// from the file (its read position moved past it) only when `Next` hands it out. A line is
// taken here only as `FileReadLine` would take it without reading the file again; any other
// line is left for the next `FileReadLines`. The object is a handful of views and counts, cheap
// to copy: a reader of many lines keeps its own copy, whose place in the buffer can stay in a
// register, and the file's read position is written as each line is taken.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

class FileLines {
 public:
  // Takes the next line into `text`, without its line end, and gives in `ending` the bytes of
  // its line end as the file holds them (the CR and the LFs skipped behind it), right after
  // `text` in the same buffer; `ending` is empty for a line that had to be put together from
  // several reads. False when the next line cannot be taken without reading the file again.
  // Valid until the next other operation on the file.
  bool Next(std::string_view& text, std::string_view& ending) {
    if (first_left_) {
      first_left_ = false;
      text = first_text_;
      ending = first_ending_;
      return true;
    }
    if (file_pos_ == nullptr || !TakeWhole(data_, pos_, len_, ended_, text, ending)) return false;
    *file_pos_ = pos_;
    return true;
  }

  // Takes the line at data[pos] when it lies whole in data[pos, len), its line end included:
  // its ending CR within its first 255 bytes, then the LFs after the CR and a byte that is no
  // LF, or the end of data when `ended` says that no more is to come. Sets `pos` past it;
  // false, and nothing taken, otherwise.
  static bool TakeWhole(const char* data, std::size_t& pos, std::size_t len, bool ended,
                        std::string_view& text, std::string_view& ending) {
    const char* start = data + pos;
    const char* end = data + len;
    const char* cr = EndingCr(
        start, std::min<std::size_t>(static_cast<std::size_t>(end - start), kLongestLine), '\0');
    if (cr == nullptr) return false;
    const char* next = cr + 1;
    if (next != end && *next == '\n') {
      ++next;
      while (next != end && *next == '\n') ++next;
    }
    if (next == end && !ended) return false;
    text = std::string_view(start, static_cast<std::size_t>(cr - start));
    ending = std::string_view(cr, static_cast<std::size_t>(next - cr));
    pos = static_cast<std::size_t>(next - data);
    return true;
  }

  // The line-end rule, for every reader of lines: the CR among from[0, n) that ends the line
  // they belong to, or null. A CR ends a line unless the byte before it on the line is an LF
  // (`before` is the byte before from[0] on the line, 0 at the line's start), and then it is
  // a byte of the line; the reader skips the LFs that follow the ending CR.
  static const char* EndingCr(const char* from, std::size_t n, char before) {
    const char* const end = from + n;
    for (;;) {
      const char* cr = FindCr(from, static_cast<std::size_t>(end - from));
      if (cr == nullptr) return nullptr;
      if ((cr == from ? before : cr[-1]) != '\n') return cr;
      before = '\r';
      from = cr + 1;
    }
  }

 private:
  friend class Files;
  static constexpr std::size_t kLongestLine = kMaxStringBytes;

  // The first CR in [from, from + n), or null; 32 bytes at a time, for the short runs between
  // the line ends of a table.
  static const char* FindCr(const char* from, std::size_t n) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    // The CRs among the 32 bytes from from[i] on, one bit each.
    auto found = [&](std::size_t i) {
      auto at = [&](std::size_t j) {
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j)), cr)));
      };
      return at(i) | at(i + 16) << 16;
    };
    // A table line ends within its first 96 bytes: those are looked at without a loop.
    std::size_t i = 0;
    if (n >= 96) {
      if (const unsigned bits = found(0)) return from + __builtin_ctz(bits);
      if (const unsigned bits = found(32)) return from + 32 + __builtin_ctz(bits);
      if (const unsigned bits = found(64)) return from + 64 + __builtin_ctz(bits);
      i = 96;
    }
    for (; i + 32 <= n; i += 32) {
      if (const unsigned bits = found(i)) return from + i + __builtin_ctz(bits);
    }
    for (; i < n; ++i) {
      if (from[i] == '\r') return from + i;
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, '\r', n));
#endif
  }

  std::string_view first_text_;
  std::string_view first_ending_;
  bool first_left_ = false;
  // The file's buffer, where the next line begins in it, the end of its bytes and whether no
  // more bytes are to come after them; and the file's read position.
  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  std::size_t* file_pos_ = nullptr;
};

}  // namespace console
