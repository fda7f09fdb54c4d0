// Scripted stand-ins for the keyboard and the tone generator, and helpers that read the console
// grid back as text and attributes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/devices.h"
#include "console/trap.h"
#include "program/services.h"

namespace testing_support {

// The number of the numbered error that `f` raises, or 0 when it raises none.
template <class F>
int ErrorOf(F&& f) {
  try {
    f();
  } catch (const console::TrapError& e) {
    return e.number;
  }
  return 0;
}

// Thrown when the program waits for a key that the script does not have.
struct KeysExhausted {};

// Keys typed in advance. A "\x03" in a typed text is a break request (Ctrl+C) made at that point
// instead of a key.
class ScriptedKeys : public console::KeySource {
 public:
  // Appends the bytes of `text` as single-byte keys.
  void Type(const std::string& text) {
    for (char c : text) keys_.emplace_back(1, c);
  }
  // Appends `text` followed by Enter.
  void Answer(const std::string& text) {
    Type(text);
    keys_.emplace_back("\r");
  }
  // Appends one key of any length (two bytes for extended keys).
  void Key(const std::string& key) { keys_.push_back(key); }
  // Makes a break request pending now.
  void Break() { break_ = true; }
  // Makes a break request come at the `n`-th look at the request from now on (the printer looks
  // before each line it prints).
  void BreakAtLook(int n) { break_at_look_ = looks_ + n; }

  std::string Poll() override {
    while (!keys_.empty() && keys_.front() == "\x03") {
      keys_.pop_front();
      break_ = true;
    }
    if (keys_.empty()) return {};
    std::string k = keys_.front();
    keys_.pop_front();
    ++taken_;
    return k;
  }
  void Wait() override {
    ++waits_;
    if (keys_.empty()) throw KeysExhausted{};
  }
  bool TakeBreak() override {
    bool b = break_ || ++looks_ == break_at_look_;
    break_ = false;
    return b;
  }
  void Flush() override { keys_.clear(); }

  std::size_t Left() const { return keys_.size(); }
  int waits() const { return waits_; }

 private:
  std::deque<std::string> keys_;
  bool break_ = false;
  int looks_ = 0;
  int break_at_look_ = -1;
  int waits_ = 0;
  int taken_ = 0;
};

// Records tones; every tone plays out as soon as it is waited for.
class RecordingTones : public console::ToneSink {
 public:
  void Queue(const console::Tone& tone) override {
    played.push_back(tone);
    ++pending_;
  }
  std::size_t Pending() override { return pending_; }
  void WaitOne() override {
    if (pending_ > 0) --pending_;
  }
  std::vector<console::Tone> played;

 private:
  std::size_t pending_ = 0;
};

// A console with scripted keys and recorded tones.
struct ConsoleRig {
  ScriptedKeys keys;
  RecordingTones tones;
  console::Console con{keys, tones};
};

// The end of the program that `f` reaches, caught as the program catches it; nothing when `f`
// comes back.
template <class F>
std::optional<console::ProgramEnd> EndOf(F&& f) {
  return program::RunToEnd(std::forward<F>(f));
}

// The characters of `row` from `col` on, `length` of them, as raw bytes.
inline std::string Text(const console::Console& con, int row, int col, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c)
    s.push_back(static_cast<char>(con.screen().At(row, c).ch));
  return s;
}

// Expects `text` at `row`, `col`, every cell in attribute `attr`.
inline void ExpectCells(const console::Screen& screen, int row, int col, const std::string& text,
                        int attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& cell = screen.At(row, col + static_cast<int>(i));
    EXPECT_EQ(cell.ch, static_cast<unsigned char>(text[i]))
        << "row " << row << " col " << col + i << " in \"" << text << "\"";
    EXPECT_EQ(cell.attr, attr) << "row " << row << " col " << col + i << " in \"" << text << "\"";
  }
}

// Expects `count` blank cells in `attr` from `row`, `col` on.
inline void ExpectBlank(const console::Screen& screen, int row, int col, int count, int attr) {
  ExpectCells(screen, row, col, std::string(count, ' '), attr);
}

// One row of a screen as text, trailing blanks removed (for readable failure messages).
inline std::string RowText(const console::Screen& screen, int row) {
  std::string s = screen.RowBytes(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Names a case in test output by its `name` (brought into a test file with a using-declaration,
// so that the printer finds it for the file's own case types).
template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(c.name, os) {
  return os << c.name;
}

}  // namespace testing_support
