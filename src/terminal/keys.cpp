// The tables from terminal keys to PC keys: the scan codes of the keys without a character,
// plain and with Shift, Ctrl or Alt; the Alt scan codes of the typing keys by their place on
// the keyboard; the terminfo key capabilities and the xterm sequences that name the keys; and
// the reading of one key from an Esc and what follows it.
#include "terminal/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"

namespace terminal {

namespace {

// The PC's two-byte key for scan code `scan`.
std::string Scan(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Scan codes of a key without a character: plain, with Shift, with Ctrl, with Alt; 0 where the
// PC has none. Shift does not change the grey cursor and editing keys.
struct ScanRow {
  Base base;
  std::array<int, 4> scan;
};
constexpr ScanRow kScanRows[] = {
    {Base::kUp, {72, 72, 141, 152}},     {Base::kDown, {80, 80, 145, 160}},
    {Base::kLeft, {75, 75, 115, 155}},   {Base::kRight, {77, 77, 116, 157}},
    {Base::kHome, {71, 71, 119, 151}},   {Base::kEnd, {79, 79, 117, 159}},
    {Base::kPageUp, {73, 73, 132, 153}}, {Base::kPageDown, {81, 81, 118, 161}},
    {Base::kInsert, {82, 82, 146, 162}}, {Base::kDelete, {83, 83, 147, 163}},
    {Base::kCentre, {76, 76, 143, 0}},   {Base::kBackTab, {15, 15, 148, 165}},
};

// The first scan code of F1-F10 and of F11-F12, plain, with Shift, with Ctrl, with Alt.
constexpr std::array<int, 4> kF1Scan = {59, 84, 94, 104};
constexpr std::array<int, 4> kF11Scan = {133, 135, 137, 139};

// Which of the four columns a set of modifiers takes: Alt before Ctrl before Shift.
int Column(int modifiers) {
  if (modifiers & kAlt) return 3;
  if (modifiers & kCtrl) return 2;
  if (modifiers & kShift) return 1;
  return 0;
}

// The Alt scan codes of the typing keys, by the character the key gives without Shift.
struct AltRow {
  char ch;
  int scan;
};
constexpr AltRow kAltRows[] = {
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
    {'o', 24},  {'p', 25},  {'[', 26},  {']', 27},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},
    {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},  {'l', 38},  {';', 39},  {'\'', 40}, {'`', 41},
    {'\\', 43}, {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},  {'n', 49},  {'m', 50},
    {',', 51},  {'.', 52},  {'/', 53},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124},
    {'6', 125}, {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
};

// Keys of the terminfo capabilities with a fixed meaning.
struct CapabilityRow {
  const char* name;
  Input key;
};
const CapabilityRow kCapabilityRows[] = {
    {"kcuu1", NamedKey{Base::kUp}},
    {"kcud1", NamedKey{Base::kDown}},
    {"kcub1", NamedKey{Base::kLeft}},
    {"kcuf1", NamedKey{Base::kRight}},
    {"khome", NamedKey{Base::kHome}},
    {"kend", NamedKey{Base::kEnd}},
    {"kpp", NamedKey{Base::kPageUp}},
    {"knp", NamedKey{Base::kPageDown}},
    {"kich1", NamedKey{Base::kInsert}},
    {"kdch1", NamedKey{Base::kDelete}},
    {"kb2", NamedKey{Base::kCentre}},
    {"kbeg", NamedKey{Base::kCentre}},
    {"kcbt", NamedKey{Base::kBackTab}},
    {"kbs", NamedKey{Base::kBackspace}},
    // The keypad's corners and middles without Num Lock.
    {"ka1", NamedKey{Base::kHome}},
    {"ka2", NamedKey{Base::kUp}},
    {"ka3", NamedKey{Base::kPageUp}},
    {"kb1", NamedKey{Base::kLeft}},
    {"kp5", NamedKey{Base::kCentre}},
    {"kb3", NamedKey{Base::kRight}},
    {"kc1", NamedKey{Base::kEnd}},
    {"kc2", NamedKey{Base::kDown}},
    {"kc3", NamedKey{Base::kPageDown}},
    // The shifted keys of the standard set.
    {"kri", NamedKey{Base::kUp, 0, kShift}},
    {"kind", NamedKey{Base::kDown, 0, kShift}},
    {"kLFT", NamedKey{Base::kLeft, 0, kShift}},
    {"kRIT", NamedKey{Base::kRight, 0, kShift}},
    {"kHOM", NamedKey{Base::kHome, 0, kShift}},
    {"kEND", NamedKey{Base::kEnd, 0, kShift}},
    {"kPRV", NamedKey{Base::kPageUp, 0, kShift}},
    {"kNXT", NamedKey{Base::kPageDown, 0, kShift}},
    {"kIC", NamedKey{Base::kInsert, 0, kShift}},
    {"kDC", NamedKey{Base::kDelete, 0, kShift}},
    {"kBEG", NamedKey{Base::kCentre, 0, kShift}},
    // Keys that type what they show.
    {"kent", Keypad{'\r'}},
    {"kpADD", Keypad{'+'}},
    {"kpSUB", Keypad{'-'}},
    {"kpMUL", Keypad{'*'}},
    {"kpDIV", Keypad{'/'}},
    {"kpDOT", Keypad{'.'}},
    {"kpCMA", Keypad{','}},
    {"kpZRO", Keypad{'0'}},
};

// The extended capabilities of the modified keys: the stem followed by xterm's modifier
// parameter 2-8 ("kLFT5" is Ctrl+Left); "kUP" and "kDN" alone are the shifted ones.
struct StemRow {
  const char* stem;
  Base base;
};
constexpr StemRow kStemRows[] = {
    {"kUP", Base::kUp},      {"kDN", Base::kDown},      {"kLFT", Base::kLeft},
    {"kRIT", Base::kRight},  {"kHOM", Base::kHome},     {"kEND", Base::kEnd},
    {"kPRV", Base::kPageUp}, {"kNXT", Base::kPageDown}, {"kIC", Base::kInsert},
    {"kDC", Base::kDelete},  {"kBEG", Base::kCentre},
};

// The highest function-key capability: kf1-kf12 plain, then twelve each with Shift, Ctrl,
// Ctrl+Shift, Alt, and Alt+Shift for kf61-kf63.
constexpr int kLastFunctionCapability = 63;
constexpr int kFunctionGroupModifiers[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};

// The keys of the xterm sequences' final letters (after "Esc [" or "Esc O").
struct FinalRow {
  char final;
  NamedKey key;
};
constexpr FinalRow kFinalRows[] = {
    {'A', {Base::kUp}},          {'B', {Base::kDown}},        {'C', {Base::kRight}},
    {'D', {Base::kLeft}},        {'H', {Base::kHome}},        {'F', {Base::kEnd}},
    {'E', {Base::kCentre}},      {'P', {Base::kFunction, 1}}, {'Q', {Base::kFunction, 2}},
    {'R', {Base::kFunction, 3}}, {'S', {Base::kFunction, 4}},
};

// The keys of the xterm sequences "Esc [ n ~", by n.
struct TildeRow {
  int n;
  NamedKey key;
};
constexpr TildeRow kTildeRows[] = {
    {1, {Base::kHome}},          {2, {Base::kInsert}},        {3, {Base::kDelete}},
    {4, {Base::kEnd}},           {5, {Base::kPageUp}},        {6, {Base::kPageDown}},
    {7, {Base::kHome}},          {8, {Base::kEnd}},           {11, {Base::kFunction, 1}},
    {12, {Base::kFunction, 2}},  {13, {Base::kFunction, 3}},  {14, {Base::kFunction, 4}},
    {15, {Base::kFunction, 5}},  {17, {Base::kFunction, 6}},  {18, {Base::kFunction, 7}},
    {19, {Base::kFunction, 8}},  {20, {Base::kFunction, 9}},  {21, {Base::kFunction, 10}},
    {23, {Base::kFunction, 11}}, {24, {Base::kFunction, 12}},
};

// The value of the sequence parameter `text`, up to four decimal digits; -1 when it is empty
// or not such a number.
int DecimalParameter(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Adds xterm's modifier parameter `parameter` (1-8) to `key`; nothing when it is out of range.
std::optional<Input> WithModifierParameter(NamedKey key, int parameter) {
  if (parameter < 1 || parameter > 8) return std::nullopt;
  key.modifiers |= parameter - 1;
  return key;
}

// The program's key for `input` as it came, or with Alt held.
std::string PcKeyFor(const Input& input, bool alt) {
  if (const auto* typed = std::get_if<Typed>(&input))
    return alt ? PcAltKeyForCharacter(typed->ch) : PcKeyForCharacter(typed->ch);
  if (const auto* named = std::get_if<NamedKey>(&input)) {
    NamedKey key = *named;
    if (alt) key.modifiers |= kAlt;
    return PcKey(key);
  }
  if (const auto* keypad = std::get_if<Keypad>(&input)) return PcKeypadKey(keypad->shows, alt);
  return kNoPcKey;
}

}  // namespace

const KeypadSequence kKeypadSequences[18] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},  {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'n', '.'},  {'l', ','},
    {'k', '+'}, {'m', '-'}, {'j', '*'}, {'o', '/'}, {'M', '\r'}, {'X', '='},
};

const std::vector<KeyCapability>& KeyCapabilityTable() {
  static const std::vector<KeyCapability> table = [] {
    std::vector<KeyCapability> t;
    for (int n = 1; n <= kLastFunctionCapability; ++n) {
      t.push_back({"kf" + std::to_string(n), NamedKey{Base::kFunction, (n - 1) % 12 + 1,
                                                      kFunctionGroupModifiers[(n - 1) / 12]}});
    }
    for (const CapabilityRow& row : kCapabilityRows) t.push_back({row.name, row.key});
    for (const StemRow& row : kStemRows) {
      for (int parameter = 2; parameter <= 8; ++parameter)
        t.push_back({row.stem + std::to_string(parameter),
                     *WithModifierParameter(NamedKey{row.base}, parameter)});
    }
    t.push_back({"kUP", NamedKey{Base::kUp, 0, kShift}});
    t.push_back({"kDN", NamedKey{Base::kDown, 0, kShift}});
    return t;
  }();
  return table;
}

std::vector<KeySequence> KeySequences(const std::function<std::string(const char*)>& lookup) {
  std::vector<KeySequence> sequences;
  for (const KeypadSequence& keypad : kKeypadSequences)
    sequences.push_back({std::string{'\x1b', 'O', keypad.final}, Keypad{keypad.shows}});
  for (const KeyCapability& capability : KeyCapabilityTable()) {
    std::string bytes = lookup(capability.name.c_str());
    if (bytes.size() < 2 || bytes[0] != '\x1b') continue;
    sequences.push_back({std::move(bytes), capability.key});
  }
  std::stable_sort(
      sequences.begin(), sequences.end(),
      [](const KeySequence& a, const KeySequence& b) { return a.bytes.size() > b.bytes.size(); });
  return sequences;
}

std::optional<Decoded> DecodeInput(std::string_view bytes,
                                   const std::vector<KeySequence>& sequences, bool complete) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead == 0x1b) {
    bool cut = false;  // what has come begins a longer sequence
    for (const KeySequence& sequence : sequences) {
      if (bytes.starts_with(sequence.bytes)) return Decoded{sequence.key, sequence.bytes.size()};
      cut = cut || (bytes.size() > 1 && std::string_view(sequence.bytes).starts_with(bytes));
    }
    if (cut && !complete) return std::nullopt;
    return Decoded{Typed{0x1b}, 1};
  }
  // UTF-8: the length from the lead byte, the lowest character of that length.
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead < 0x80) return Decoded{Typed{lead}, 1};
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000;
  if (length == 0) return Decoded{Unnamed{}, 1};
  char32_t ch = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      if (!complete) return std::nullopt;
      return Decoded{Unnamed{}, 1};
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return Decoded{Unnamed{}, 1};
    ch = (ch << 6) | (next & 0x3F);
  }
  if (ch < lowest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    return Decoded{Unnamed{}, length};
  return Decoded{Typed{ch}, length};
}

std::optional<Input> KeyForSequence(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1b') return std::nullopt;
  const char intro = sequence[1];
  if (intro != '[' && intro != 'O') return std::nullopt;
  const char final = sequence.back();
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const std::size_t semicolon = parameters.find(';');
  const std::string_view first = parameters.substr(0, semicolon);
  const std::string_view second =
      semicolon == std::string_view::npos ? std::string_view{} : parameters.substr(semicolon + 1);

  if (intro == 'O' && parameters.empty()) {
    for (const KeypadSequence& row : kKeypadSequences)
      if (row.final == final) return Keypad{row.shows};
  }
  if (intro == '[' && final == 'Z' && parameters.empty()) return NamedKey{Base::kBackTab};
  if (intro == '[' && final == '~') {
    const int n = DecimalParameter(first);
    for (const TildeRow& row : kTildeRows) {
      if (row.n != n) continue;
      if (semicolon == std::string_view::npos) return row.key;
      return WithModifierParameter(row.key, DecimalParameter(second));
    }
    return std::nullopt;
  }
  for (const FinalRow& row : kFinalRows) {
    if (row.final != final) continue;
    if (parameters.empty()) return row.key;
    // "Esc [ 1 ; m X", and the older "Esc O m X".
    if (semicolon != std::string_view::npos && DecimalParameter(first) == 1)
      return WithModifierParameter(row.key, DecimalParameter(second));
    if (intro == 'O' && semicolon == std::string_view::npos)
      return WithModifierParameter(row.key, DecimalParameter(first));
    return std::nullopt;
  }
  return std::nullopt;
}

std::string PcKey(const NamedKey& key) {
  const int column = Column(key.modifiers);
  if (key.base == Base::kFunction) {
    if (key.number < 1 || key.number > 12) return kNoPcKey;
    return Scan(key.number <= 10 ? kF1Scan[column] + key.number - 1
                                 : kF11Scan[column] + key.number - 11);
  }
  if (key.base == Base::kBackspace) {
    static const std::array<std::string, 4> kBackspace = {"\x08", "\x08", "\x7f", Scan(14)};
    return kBackspace[column];
  }
  for (const ScanRow& row : kScanRows)
    if (row.base == key.base) return row.scan[column] != 0 ? Scan(row.scan[column]) : kNoPcKey;
  return kNoPcKey;
}

std::string PcKeyForCharacter(char32_t ch) {
  switch (ch) {
    case 0:
      return Scan(3);  // Ctrl+2, the PC's way to type a byte 0
    case 8:
    case 127:
      return "\x08";
    case '\n':
    case '\r':
      return "\r";
    default:
      break;
  }
  const auto byte = console::UnicodeToCp437(ch);
  if (!byte) return kNoPcKey;
  return std::string(1, static_cast<char>(*byte));
}

std::string PcAltKeyForCharacter(char32_t ch) {
  switch (ch) {
    case 8:
    case 127:
      return Scan(14);  // Alt+Backspace
    case '\t':
      return Scan(165);
    case '\r':
    case '\n':
      return Scan(28);  // Alt+Enter
    case 27:
      return Scan(1);  // Alt+Esc
    case ' ':
      return " ";  // Alt+Space gives the space
    default:
      break;
  }
  // Ctrl+Alt with a letter is Alt with it.
  if (ch >= 1 && ch <= 26) ch += 'a' - 1;
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (const AltRow& row : kAltRows)
    if (static_cast<char32_t>(row.ch) == ch) return Scan(row.scan);
  return kNoPcKey;
}

std::string PcKeypadKey(char shows, bool alt) {
  if (!alt) return std::string(1, shows);
  switch (shows) {
    case '\r':
      return Scan(166);
    case '/':
      return Scan(164);
    case '*':
      return Scan(55);
    case '-':
      return Scan(74);
    case '+':
      return Scan(78);
    default:
      return kNoPcKey;  // Alt with the keypad digits composes a character code on the PC
  }
}

std::string ReadKey(const Input& first, InputSource& source) {
  const auto* typed = std::get_if<Typed>(&first);
  if (typed == nullptr || typed->ch != 0x1b) return PcKeyFor(first, false);
  const std::optional<Input> second = source.Next();
  if (!second) return "\x1b";
  const auto* intro = std::get_if<Typed>(&*second);
  if (intro == nullptr || (intro->ch != '[' && intro->ch != 'O')) return PcKeyFor(*second, true);

  // An escape sequence that the terminal description lacks: parameter and intermediate bytes
  // up to a final byte.
  std::string sequence{'\x1b', static_cast<char>(intro->ch)};
  bool complete = false;
  while (!complete) {
    const std::optional<Input> next = source.Next();
    if (!next) break;
    const auto* byte = std::get_if<Typed>(&*next);
    if (byte == nullptr || byte->ch < 0x20 || byte->ch > 0x7E) {
      source.PutBack(*next);
      break;
    }
    sequence.push_back(static_cast<char>(byte->ch));
    complete = byte->ch >= 0x40;
  }
  if (sequence.size() == 2) return PcAltKeyForCharacter(intro->ch);  // Alt+[ or Alt+Shift+O
  if (!complete) return kNoPcKey;
  const std::optional<Input> key = KeyForSequence(sequence);
  return key ? PcKeyFor(*key, false) : kNoPcKey;
}

}  // namespace terminal
