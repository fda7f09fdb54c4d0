// The Windows console's key records turned into PC keys. The keys without a character are told
// by their virtual-key code; the grey cursor keys carry ENHANCED_KEY, the keypad's own do not,
// and Alt with a keypad key (digits, or the cursor keys they are without Num Lock) composes a
// character code, which the console hands over when Alt is released. AltGr, which the console
// reports as Ctrl and Alt together, types the character the layout gives it.
#include "terminal/console_keys.h"

#include "terminal/keys.h"

namespace terminal {

namespace {

constexpr std::uint32_t kAltPressed = kLeftAltPressed | kRightAltPressed;
constexpr std::uint32_t kCtrlPressed = kLeftCtrlPressed | kRightCtrlPressed;

// The PC's two-byte key for scan code `scan`.
std::string Scan(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Keys that only change the others: Shift, Ctrl, Alt, the Windows keys, the lock keys.
bool ModifierOrLock(int vk) {
  return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital ||
         vk == kVkNumLock || vk == kVkScroll || vk == kVkLeftWin || vk == kVkRightWin ||
         (vk >= kVkLeftShift && vk <= kVkRightMenu);
}

// The key without a character that `vk` names among the cursor and editing keys, the grey ones
// and the keypad's; false for any other.
bool CursorKey(int vk, Base& base) {
  switch (vk) {
    case kVkUp:
      base = Base::kUp;
      return true;
    case kVkDown:
      base = Base::kDown;
      return true;
    case kVkLeft:
      base = Base::kLeft;
      return true;
    case kVkRight:
      base = Base::kRight;
      return true;
    case kVkHome:
      base = Base::kHome;
      return true;
    case kVkEnd:
      base = Base::kEnd;
      return true;
    case kVkPrior:
      base = Base::kPageUp;
      return true;
    case kVkNext:
      base = Base::kPageDown;
      return true;
    case kVkInsert:
      base = Base::kInsert;
      return true;
    case kVkDelete:
      base = Base::kDelete;
      return true;
    case kVkClear:
      base = Base::kCentre;
      return true;
    default:
      return false;
  }
}

// What a keypad key that types shows, from its virtual-key code; 0 for no such key.
char KeypadShows(int vk) {
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) return static_cast<char>('0' + vk - kVkNumpad0);
  switch (vk) {
    case kVkMultiply:
      return '*';
    case kVkAdd:
      return '+';
    case kVkSeparator:
      return ',';
    case kVkSubtract:
      return '-';
    case kVkDecimal:
      return '.';
    case kVkDivide:
      return '/';
    default:
      return 0;
  }
}

// Whether `vk` is a typing key (letters, digits, space, punctuation), which gives no
// character only as a dead key.
bool TypingKey(int vk) {
  return vk == ' ' || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
         (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

// Alt with a typing key: by the character it gives, as on a terminal; a character the PC's
// table lacks (a letter of another layout, a shifted digit) by the key's place, its scan code.
std::string AltTypingKey(char32_t ch, int scan) {
  if (ch != 0) {
    const std::string key = PcAltKeyForCharacter(ch);
    if (key != kNoPcKey) return key;
  }
  if (scan >= 0x02 && scan <= 0x0D) return Scan(120 + scan - 0x02);  // 1-9, 0, -, =
  if ((scan >= 0x10 && scan <= 0x1B) || (scan >= 0x1E && scan <= 0x29) ||
      (scan >= 0x2B && scan <= 0x35))
    return Scan(scan);
  return kNoPcKey;
}

}  // namespace

std::vector<std::string> ConsoleKeyReader::Keys(const ConsoleKeyRecord& record) {
  const int vk = record.virtual_key;
  const char16_t unit = record.unit;
  const bool alt = (record.state & kAltPressed) != 0;
  const bool ctrl = (record.state & kCtrlPressed) != 0;
  const bool shift = (record.state & kShiftPressed) != 0;
  const bool enhanced = (record.state & kEnhancedKey) != 0;
  const int modifiers = (shift ? kShift : 0) | (ctrl ? kCtrl : 0) | (alt ? kAlt : 0);
  auto repeated = [&](const std::string& key) {
    return std::vector<std::string>(record.repeat > 1 ? record.repeat : 1, key);
  };

  if (!record.down) {
    // The character that Alt and the keypad's digits composed comes with Alt's release.
    if (vk == kVkMenu && unit != 0) return {PcKeyForCharacter(unit)};
    return {};
  }
  if (ModifierOrLock(vk)) return {};

  // A character beyond the first 65536 comes as two units, one record each.
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;
    return {};
  }
  const char16_t high = high_surrogate_;
  high_surrogate_ = 0;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high == 0) return repeated(kNoPcKey);
    return repeated(
        PcKeyForCharacter(0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00)));
  }

  if (vk >= kVkF1 && vk <= kVkF12)
    return repeated(PcKey(NamedKey{Base::kFunction, vk - kVkF1 + 1, modifiers}));
  if (Base base; CursorKey(vk, base)) {
    // Alt with a keypad key composes a character code: the key itself gives nothing.
    if (alt && !enhanced) return {};
    return repeated(PcKey(NamedKey{base, 0, modifiers}));
  }
  if (const char shows = KeypadShows(vk)) {
    if (alt) {
      if (shows >= '0' && shows <= '9') return {};
      return repeated(PcKeypadKey(shows, true));
    }
    return repeated(PcKeyForCharacter(unit != 0 ? unit : shows));
  }
  switch (vk) {
    case kVkBack:
      return repeated(PcKey(NamedKey{Base::kBackspace, 0, modifiers}));
    case kVkTab:
      return repeated(modifiers == 0 ? "\t" : PcKey(NamedKey{Base::kBackTab, 0, modifiers}));
    case kVkReturn:
      // The keypad's Enter is the grey one; Ctrl+Enter is Enter, as on a terminal.
      if (alt) return repeated(enhanced ? PcKeypadKey('\r', true) : PcAltKeyForCharacter('\r'));
      return repeated("\r");
    case kVkEscape:
      return repeated(alt ? Scan(1) : "\x1b");
    default:
      break;
  }

  // The typing keys. AltGr (Ctrl and Alt) types its character; Alt with a key is the key's
  // Alt code.
  if (ctrl && alt && unit >= 0x20) return repeated(PcKeyForCharacter(unit));
  if (alt) return repeated(AltTypingKey(unit, record.scan));
  if (unit == 0) {
    if (ctrl && vk == '2') return repeated(Scan(3));  // Ctrl+2 types the byte 0 on the PC
    if (TypingKey(vk)) return {};                     // a dead key: its character comes next
    return repeated(kNoPcKey);
  }
  return repeated(PcKeyForCharacter(unit));
}

}  // namespace terminal
