// The choice between the console's two ways of drawing, on both answers to the cursor-position
// question and on none, and the report taken out of the key records that surround it: keys typed
// before and after it stay keys, an Esc typed by itself is not swallowed, a report that comes
// late is taken out all the same.
#include "terminal/console_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console_keys.h"

namespace {

using terminal::ChooseConsoleOutput;
using terminal::ConsoleKeyRecord;
using terminal::ConsoleOutput;
using terminal::ForcedConsoleOutput;
using terminal::PositionReportFilter;
using Records = std::vector<ConsoleKeyRecord>;

// The records of `text` typed: each character pressed and released. Esc as Windows gives it
// (its character) or as Wine's console does (its key alone).
Records Typed(const std::u16string& text, bool esc_without_character = false) {
  Records records;
  for (char16_t unit : text) {
    ConsoleKeyRecord record{true, 1, 0, 0, unit, 0};
    if (unit == 0x1B) {
      record.virtual_key = terminal::kVkEscape;
      if (esc_without_character) record.unit = 0;
    }
    records.push_back(record);
    record.down = false;
    records.push_back(record);
  }
  return records;
}

// The characters of the key presses among `records`.
std::u16string Pressed(const Records& records) {
  std::u16string text;
  for (const ConsoleKeyRecord& r : records)
    if (r.down) text += r.unit == 0 && r.virtual_key == terminal::kVkEscape ? u'\x1b' : r.unit;
  return text;
}

// Passes `records` through `filter`; the records given on as keys.
Records PassAll(PositionReportFilter& filter, const Records& records) {
  Records keys;
  for (const ConsoleKeyRecord& r : records)
    for (const ConsoleKeyRecord& k : filter.Pass(r)) keys.push_back(k);
  return keys;
}

// F3 pressed and released, as Wine's console gives the terminal's report.
const ConsoleKeyRecord kF3{true, 1, terminal::kVkF3, 0x3D, 0, 0};
const ConsoleKeyRecord kF3Up{false, 1, terminal::kVkF3, 0x3D, 0, 0};

TEST(ConsoleChoiceTest, ForcedByTheVariableOrAsked) {
  ASSERT_NE(ForcedConsoleOutput("sequenze"), nullptr);
  EXPECT_EQ(*ForcedConsoleOutput("sequenze"), ConsoleOutput::kSequences);
  ASSERT_NE(ForcedConsoleOutput("celle"), nullptr);
  EXPECT_EQ(*ForcedConsoleOutput("celle"), ConsoleOutput::kCells);
  for (const char* other : {"", "CELLE", "vt", "celle "})
    EXPECT_EQ(ForcedConsoleOutput(other), nullptr) << other;
  EXPECT_EQ(ForcedConsoleOutput(nullptr), nullptr);
}

TEST(ConsoleChoiceTest, SequencesOnlyWhereTheModeIsTakenAndTheQuestionAnswered) {
  struct Case {
    const char* name;
    Records input;  // what the console put among its input records while it was asked
    bool accepted;
    ConsoleOutput expected;
    std::u16string keys;  // typed while it was asked, kept
  };
  const Case cases[] = {
      {"answered", Typed(u"\x1b[25;1R"), true, ConsoleOutput::kSequences, u""},
      {"answered among typed keys", Typed(u"1\x1b[3;80R2"), true, ConsoleOutput::kSequences, u"12"},
      {"answered, Esc without its character", Typed(u"\x1b[1;1R", true), true,
       ConsoleOutput::kSequences, u""},
      {"answered as Wine decodes it from a terminal (F3)", Records{kF3, kF3Up}, true,
       ConsoleOutput::kSequences, u""},
      {"no answer", Records{}, true, ConsoleOutput::kCells, u""},
      {"no answer, keys typed", Typed(u"3\r"), true, ConsoleOutput::kCells, u"3\r"},
      {"mode refused", Records{}, false, ConsoleOutput::kCells, u""},
      {"an unfinished report", Typed(u"\x1b[25;"), true, ConsoleOutput::kCells, u"\x1b[25;"},
  };
  for (const Case& c : cases) {
    PositionReportFilter filter;
    if (c.accepted) filter.Expect();
    Records keys = PassAll(filter, c.input);
    for (const ConsoleKeyRecord& k : filter.Release()) keys.push_back(k);
    EXPECT_EQ(ChooseConsoleOutput(c.accepted, filter.Answered()), c.expected) << c.name;
    EXPECT_EQ(Pressed(keys), c.keys) << c.name;
  }
}

TEST(ConsoleChoiceTest, TheReportIsTakenOutWheneverItComesAndKeysAreNot) {
  struct Case {
    const char* name;
    std::u16string input;
    std::u16string keys;
    bool answered;
  };
  const Case cases[] = {
      {"late, after keys", u"12\r\x1b[24;80R", u"12\r", true},
      {"an Esc typed, then the report", u"\x1b\x1b[24;80R", u"\x1b", true},
      {"Esc and a letter", u"\x1bx", u"\x1bx", false},
      {"Esc [ and a letter (a key's sequence)", u"\x1b[A", u"\x1b[A", false},
      {"no digits", u"\x1b[;R", u"\x1b[;R", false},
      {"a second report is typed", u"\x1b[1;1R\x1b[2;2R", u"\x1b[2;2R", true},
  };
  for (const Case& c : cases) {
    PositionReportFilter filter;
    filter.Expect();
    Records keys = PassAll(filter, Typed(c.input));
    for (const ConsoleKeyRecord& k : filter.Release()) keys.push_back(k);
    EXPECT_EQ(Pressed(keys), c.keys) << c.name;
    EXPECT_EQ(filter.Answered(), c.answered) << c.name;
  }
}

TEST(ConsoleChoiceTest, AnEscTypedByItselfIsHeldOnlyUntilReleased) {
  PositionReportFilter filter;
  filter.Expect();
  const Records esc = Typed(u"\x1b");
  EXPECT_TRUE(filter.Pass(esc[0]).empty());
  EXPECT_TRUE(filter.Holding());
  EXPECT_TRUE(filter.Pass(esc[1]).empty());  // its release goes with it
  const Records released = filter.Release();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_TRUE(released[0].down);
  EXPECT_FALSE(released[1].down);
  EXPECT_FALSE(filter.Holding());
  // Still awaited: the report that follows later is taken out.
  EXPECT_EQ(Pressed(PassAll(filter, Typed(u"\x1b[5;5R"))), u"");
  EXPECT_TRUE(filter.Answered());
}

TEST(ConsoleChoiceTest, KeysOnceTheConsoleIsGivenUpOn) {
  PositionReportFilter filter;
  filter.Expect();
  filter.GiveUp();
  EXPECT_EQ(Pressed(PassAll(filter, Typed(u"\x1b[5;5R"))), u"\x1b[5;5R");
  EXPECT_EQ(filter.Pass(kF3).size(), 1u) << "F3 is a key again";
  EXPECT_FALSE(filter.Answered());
}

}  // namespace
