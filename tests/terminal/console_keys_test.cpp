// Cases of the Windows console's key records turned into PC keys, on hand-made records: what
// a key held with or without Shift, Ctrl, Alt and AltGr gives, the keypad with Num Lock on and
// off against the grey keys, dead keys, surrogate pairs and repeats.
#include "terminal/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/keys.h"

namespace {

using terminal::ConsoleKeyReader;
using terminal::ConsoleKeyRecord;
using terminal::kNoPcKey;
using Keys = std::vector<std::string>;
namespace k = terminal;

// The modifier states used below. They are bits, so a record can carry several at once, such as
// Ctrl with Shift.
constexpr std::uint32_t kShift = k::kShiftPressed;
constexpr std::uint32_t kCtrl = k::kLeftCtrlPressed;
constexpr std::uint32_t kAlt = k::kLeftAltPressed;
// Windows reports AltGr as right Alt together with left Ctrl. The same state therefore stands for
// a real Ctrl+Alt, and only the character in the record tells the two apart.
constexpr std::uint32_t kAltGr = k::kRightAltPressed | k::kLeftCtrlPressed;
// The bit that sets the grey cursor keys apart from the keypad keys with the same scan code.
// Keypad Enter and keypad divide carry it as well, which is how Alt+keypad Enter gives 166 where
// Alt+Enter gives 28.
constexpr std::uint32_t kGrey = k::kEnhancedKey;
// A state of the keyboard and not a held key: it may be set in a record without changing what the
// key gives, as for keypad Enter.
constexpr std::uint32_t kNumLock = k::kNumLockOn;

// A pressed key.
ConsoleKeyRecord Press(int vk, int scan, char16_t unit, std::uint32_t state = 0, int repeat = 1) {
  // The order is pressed, repeat count, virtual key, scan code, UTF-16 unit, state. Releases are
  // written out by hand below, since this helper sets the first field to true.
  return ConsoleKeyRecord{true, repeat, vk, scan, unit, state};
}

// The PC's two-byte key for scan code `scan`.
std::string Scan(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// One record given to a fresh reader and what must come out. An empty `keys` means the record
// types nothing. `kNoPcKey` means a key was pressed that the PC has no code for, and the two must
// not be confused.
struct Case {
  const char* name;
  ConsoleKeyRecord record;
  Keys keys;
};

// With Alt the scan code decides and not the character: Q at 0x10 gives 16, shifted or not, and
// the 1 key gives 120 even when its character is "!". Where the state is AltGr, a printable
// character wins, so "@" is typed, while the control character 1 falls back to Alt+A, 30. Function
// keys have a range for each modifier: F1 is 59 plain and 84 with Shift, and F5 with Ctrl is 98.
// Alt with a keypad digit or keypad Home gives nothing, as it belongs to a character being
// composed, but grey Home gives 151.
const Case kCases[] = {
    // Typing keys.
    {"digit", Press('7', 0x08, u'7'), {"7"}},
    {"letter", Press('A', 0x1E, u'a'), {"a"}},
    {"shifted letter", Press('A', 0x1E, u'A', kShift), {"A"}},
    {"caps lock letter", Press('A', 0x1E, u'A', k::kCapsLockOn), {"A"}},
    {"accented letter of the Italian layout", Press(0xC0, 0x27, u'\u00F2'), {"\x95"}},
    {"space", Press(' ', 0x39, u' '), {" "}},
    {"Ctrl+letter", Press('A', 0x1E, 0x01, kCtrl), {"\x01"}},
    {"Ctrl+2 types the byte 0", Press('2', 0x03, 0, kCtrl), {Scan(3)}},
    {"character outside code page 437", Press('E', 0x12, u'\u20AC', kAltGr), {kNoPcKey}},
    // Enter, Tab, Backspace, Esc.
    {"Enter", Press(k::kVkReturn, 0x1C, u'\r'), {"\r"}},
    {"Ctrl+Enter is Enter", Press(k::kVkReturn, 0x1C, u'\n', kCtrl), {"\r"}},
    {"Alt+Enter", Press(k::kVkReturn, 0x1C, u'\r', kAlt), {Scan(28)}},
    {"Tab", Press(k::kVkTab, 0x0F, u'\t'), {"\t"}},
    {"Shift+Tab", Press(k::kVkTab, 0x0F, u'\t', kShift), {Scan(15)}},
    {"Ctrl+Tab", Press(k::kVkTab, 0x0F, 0, kCtrl), {Scan(148)}},
    {"Backspace", Press(k::kVkBack, 0x0E, u'\b'), {"\b"}},
    {"Ctrl+Backspace", Press(k::kVkBack, 0x0E, 0x7F, kCtrl), {"\x7f"}},
    {"Alt+Backspace", Press(k::kVkBack, 0x0E, u'\b', kAlt), {Scan(14)}},
    {"Esc", Press(k::kVkEscape, 0x01, 0x1B), {"\x1b"}},
    {"Esc without its character", Press(k::kVkEscape, 0x01, 0), {"\x1b"}},
    {"Alt+Esc", Press(k::kVkEscape, 0x01, 0x1B, kAlt), {Scan(1)}},
    // Function keys.
    {"F1", Press(k::kVkF1, 0x3B, 0), {Scan(59)}},
    {"F10", Press(k::kVkF1 + 9, 0x44, 0), {Scan(68)}},
    {"F12", Press(k::kVkF12, 0x58, 0), {Scan(134)}},
    {"Shift+F1", Press(k::kVkF1, 0x3B, 0, kShift), {Scan(84)}},
    {"Ctrl+F5", Press(k::kVkF1 + 4, 0x3F, 0, kCtrl), {Scan(98)}},
    {"Alt+F11", Press(k::kVkF1 + 10, 0x57, 0, kAlt), {Scan(139)}},
    {"Ctrl+Shift+F12 ranks Ctrl first", Press(k::kVkF12, 0x58, 0, kCtrl | kShift), {Scan(138)}},
    // Alt with letters and digits.
    {"Alt+letter", Press('Q', 0x10, u'q', kAlt), {Scan(16)}},
    {"Alt+Shift+letter", Press('Q', 0x10, u'Q', kAlt | kShift), {Scan(16)}},
    {"Alt+digit", Press('1', 0x02, u'1', kAlt), {Scan(120)}},
    {"Alt+shifted digit by its place", Press('1', 0x02, u'!', kAlt | kShift), {Scan(120)}},
    {"Alt+letter of the layout by its place", Press(0xC0, 0x27, u'\u00F2', kAlt), {Scan(39)}},
    {"Ctrl+Alt+letter without an AltGr character", Press('A', 0x1E, 0x01, kAltGr), {Scan(30)}},
    // AltGr types its character: @ # [ ] on the Italian layout.
    {"AltGr+ò types @", Press(0xC0, 0x27, u'@', kAltGr), {"@"}},
    {"AltGr+à types #", Press(0xDE, 0x28, u'#', kAltGr), {"#"}},
    {"AltGr+è types [", Press(0xBA, 0x1A, u'[', kAltGr), {"["}},
    {"AltGr+plus types ]", Press(0xBB, 0x1B, u']', kAltGr), {"]"}},
    // The grey cursor keys against the keypad's.
    {"grey Up", Press(k::kVkUp, 0x48, 0, kGrey), {Scan(72)}},
    {"keypad Up without Num Lock", Press(k::kVkUp, 0x48, 0), {Scan(72)}},
    {"grey Left with Ctrl", Press(k::kVkLeft, 0x4B, 0, kGrey | kCtrl), {Scan(115)}},
    {"grey Home with Alt", Press(k::kVkHome, 0x47, 0, kGrey | kAlt), {Scan(151)}},
    {"keypad Home with Alt composes", Press(k::kVkHome, 0x47, 0, kAlt), {}},
    {"grey Delete", Press(k::kVkDelete, 0x53, 0, kGrey), {Scan(83)}},
    {"grey Page Down with Shift", Press(k::kVkNext, 0x51, 0, kGrey | kShift), {Scan(81)}},
    {"keypad 5 without Num Lock", Press(k::kVkClear, 0x4C, 0), {Scan(76)}},
    {"keypad 5 with Ctrl", Press(k::kVkClear, 0x4C, 0, kCtrl), {Scan(143)}},
    // The keypad with Num Lock on types what its keys show.
    {"keypad 1", Press(k::kVkNumpad0 + 1, 0x4F, u'1', kNumLock), {"1"}},
    {"keypad 0", Press(k::kVkNumpad0, 0x52, u'0', kNumLock), {"0"}},
    {"keypad decimal point", Press(k::kVkDecimal, 0x53, u'.', kNumLock), {"."}},
    {"keypad decimal comma of the layout", Press(k::kVkDecimal, 0x53, u',', kNumLock), {","}},
    {"keypad plus", Press(k::kVkAdd, 0x4E, u'+', kNumLock), {"+"}},
    {"keypad Enter", Press(k::kVkReturn, 0x1C, u'\r', kGrey | kNumLock), {"\r"}},
    {"keypad divide", Press(k::kVkDivide, 0x35, u'/', kGrey | kNumLock), {"/"}},
    {"Alt+keypad Enter", Press(k::kVkReturn, 0x1C, u'\r', kGrey | kAlt), {Scan(166)}},
    {"Alt+keypad minus", Press(k::kVkSubtract, 0x4A, u'-', kAlt), {Scan(74)}},
    {"Alt+keypad digit composes", Press(k::kVkNumpad0 + 6, 0x4D, 0, kAlt | kNumLock), {}},
    // Keys that give nothing, or nothing the PC has a code for.
    {"Shift alone", Press(k::kVkShift, 0x2A, 0, kShift), {}},
    {"Alt alone", Press(k::kVkMenu, 0x38, 0, kAlt), {}},
    {"Num Lock", Press(k::kVkNumLock, 0x45, 0), {}},
    {"Windows key", Press(k::kVkLeftWin, 0x5B, 0, kGrey), {}},
    {"dead key", Press(0xDD, 0x0D, 0), {}},
    {"Pause", Press(k::kVkPause, 0x45, 0), {kNoPcKey}},
    {"application key", Press(k::kVkApps, 0x5D, 0, kGrey), {kNoPcKey}},
    {"release", ConsoleKeyRecord{false, 1, 'A', 0x1E, u'a', 0}, {}},
    {"Alt released with the composed character",
     ConsoleKeyRecord{false, 1, k::kVkMenu, 0x38, u'\u00E8', 0},
     {"\x8a"}},
    // Repeats.
    {"held digit", Press('3', 0x04, u'3', 0, 3), {"3", "3", "3"}},
    {"held cursor key", Press(k::kVkDown, 0x50, 0, kGrey, 2), {Scan(80), Scan(80)}},
    {"repeat count 0 is one key", Press('3', 0x04, u'3', 0, 0), {"3"}},
};

TEST(ConsoleKeys, RecordsGiveThePcKeys) {
  for (const Case& c : kCases) {
    // A reader remembers things from one record to the next, such as half a surrogate pair, so
    // each case gets its own and cannot disturb the one after it.
    ConsoleKeyReader reader;
    EXPECT_EQ(reader.Keys(c.record), c.keys) << c.name;
  }
}

// Records one after another: what a record before leaves for the next one.
TEST(ConsoleKeys, SequencesOfRecords) {
  // `keys` is what all the records give together, in order, so it does not say which record gave
  // which key.
  struct Sequence {
    const char* name;
    std::vector<ConsoleKeyRecord> records;
    Keys keys;
  };
  // The first half of a pair gives nothing by itself. D83D and DE00 together give one `kNoPcKey`,
  // not two, a lone DE00 gives one as well, and D83D before a plain 5 vanishes without a key. In
  // the last sequence the keypad digits 1, 3 and 8 give nothing while Alt is down. The character
  // comes with the release of Alt, and 138 is 0x8A, the code page 437 byte of è that is expected.
  // A dead key is silent too, and its accent reaches the reader already joined to the letter in
  // the next record.
  const Sequence sequences[] = {
      {"dead key, then the letter it accents",
       {Press(0xDD, 0x0D, 0), {false, 1, 0xDD, 0x0D, 0, 0}, Press('E', 0x12, u'\u00E8')},
       {"\x8a"}},
      {"dead key, then a space gives the accent alone, which code page 437 lacks",
       {Press(0xDD, 0x0D, 0), Press(' ', 0x39, u'\u00B4')},
       {kNoPcKey}},
      {"surrogate pair of a character outside code page 437",
       {Press(0, 0, 0xD83D), Press(0, 0, 0xDE00)},
       {kNoPcKey}},
      {"lone second half of a pair", {Press(0, 0, 0xDE00)}, {kNoPcKey}},
      {"first half followed by a plain key is dropped",
       {Press(0, 0, 0xD83D), Press('5', 0x06, u'5')},
       {"5"}},
      {"Alt held while the keypad composes a character",
       {Press(k::kVkMenu, 0x38, 0, kAlt), Press(k::kVkNumpad0 + 1, 0x4F, 0, kAlt | kNumLock),
        Press(k::kVkNumpad0 + 3, 0x51, 0, kAlt | kNumLock),
        Press(k::kVkNumpad0 + 8, 0x48, 0, kAlt | kNumLock),
        ConsoleKeyRecord{false, 1, k::kVkMenu, 0x38, u'\u00E8', kNumLock}},
       {"\x8a"}},
  };
  for (const Sequence& s : sequences) {
    // One reader serves the whole sequence. A new one for each record would lose the first half of
    // a pair before its second half came.
    ConsoleKeyReader reader;
    Keys keys;
    for (const ConsoleKeyRecord& r : s.records) {
      // The returned vector lives until the loop over it ends, so its strings can be moved out. A
      // record may give no key, one or several, and all are appended in order.
      for (std::string& key : reader.Keys(r)) keys.push_back(std::move(key));
    }
    // Comparing the whole list also catches a key too many, for example one given by the release
    // of the dead key.
    EXPECT_EQ(keys, s.keys) << s.name;
  }
}

}  // namespace
