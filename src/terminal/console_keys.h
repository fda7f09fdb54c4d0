// The keys of the Windows console in the program's form. The console reports each key as a key
// record (KEY_EVENT_RECORD): pressed or released, a repeat count, the virtual-key code, the PC
// scan code, the UTF-16 unit it types and the state of the modifier and lock keys. Here a
// record becomes the program's one- and two-byte PC keys, with the same tables as the terminal
// keys (terminal/keys.h). Plain types only: the records are copied from the console's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terminal {

// A key record of the Windows console.
struct ConsoleKeyRecord {
  bool down = true;
  int repeat = 1;           // wRepeatCount
  int virtual_key = 0;      // wVirtualKeyCode
  int scan = 0;             // wVirtualScanCode
  char16_t unit = 0;        // uChar.UnicodeChar
  std::uint32_t state = 0;  // dwControlKeyState
};

// The bits of `ConsoleKeyRecord::state`, as the console sets them.
enum ConsoleKeyState : std::uint32_t {
  kRightAltPressed = 0x0001,
  kLeftAltPressed = 0x0002,
  kRightCtrlPressed = 0x0004,
  kLeftCtrlPressed = 0x0008,
  kShiftPressed = 0x0010,
  kNumLockOn = 0x0020,
  kScrollLockOn = 0x0040,
  kCapsLockOn = 0x0080,
  kEnhancedKey = 0x0100,
};

// The virtual-key codes that the keys are told by.
enum ConsoleVirtualKey : int {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,
  kVkNumpad9 = 0x69,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSeparator = 0x6C,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkF3 = 0x72,
  kVkF12 = 0x7B,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkLeftShift = 0xA0,
  kVkRightMenu = 0xA5,
};

// Turns key records into the program's keys, one record after another: a character typed as
// two UTF-16 units (a surrogate pair) comes in two records, whose first one is kept here.
class ConsoleKeyReader {
 public:
  // The keys of `record`, in order: none for a release, a modifier or lock key, a dead key (the
  // next record brings the character it makes) or the first half of a surrogate pair; the key
  // `repeat` times for a key held down. A character that code page 437 lacks, and a key that
  // the PC has no code for, is `kNoPcKey`: it ends a keypress wait and types nothing.
  std::vector<std::string> Keys(const ConsoleKeyRecord& record);

 private:
  char16_t high_surrogate_ = 0;
};

}  // namespace terminal
