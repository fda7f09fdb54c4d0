// What a terminal's keys are in the program's form: one byte for a key with a character, two
// bytes (0 and the PC scan code) for a key without one. The terminal reports a key as a typed
// character, as a key of its description (a terminfo key capability such as "kf13" or
// "kLFT5", which this file turns into a `NamedKey`: the key and the modifiers held with it),
// as a numeric-keypad key in application mode, or as a key nobody can name. An Esc followed at
// once by another key is that key with Alt, and an escape sequence the description lacks is
// read in the xterm form. Keys the PC keyboard has no code for come as `kNoPcKey`.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace terminal {

// Two bytes that no PC key gives: a key that ends a keypress wait and that an answer line
// ignores.
inline const std::string kNoPcKey{'\0', '\0'};

// The modifier bits, as xterm numbers them in its sequences (the parameter is 1 + the bits).
enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4 };

enum class Base {
  kFunction,  // F1-F12, `number` says which
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // the keypad's middle key without Num Lock
  kBackTab,
  kBackspace,
};

struct NamedKey {
  Base base;
  int number = 0;     // 1-12 for a function key
  int modifiers = 0;  // `Modifier` bits
  bool operator==(const NamedKey&) const = default;
};

// A typed character (Unicode).
struct Typed {
  char32_t ch;
  bool operator==(const Typed&) const = default;
};

// A numeric-keypad key in application mode, by what it shows: a digit, '.', ',', '+', '-',
// '*', '/', or '\r' for its Enter.
struct Keypad {
  char shows;
  bool operator==(const Keypad&) const = default;
};

// A key the terminal reported but nothing here can name.
struct Unnamed {
  bool operator==(const Unnamed&) const = default;
};

using Input = std::variant<Typed, NamedKey, Keypad, Unnamed>;

// Where the inputs come from: the next one if it has already arrived, and a way to give back
// one that turned out not to belong to the key being read.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The next input if it is there now, without waiting; nothing otherwise.
  virtual std::optional<Input> Next() = 0;
  // Makes `input` the next one that `Next` gives.
  virtual void PutBack(const Input& input) = 0;
};

// The final bytes of the application-mode keypad sequences (Esc, 'O', final) and what each key
// shows.
struct KeypadSequence {
  char final;
  char shows;
};
extern const KeypadSequence kKeypadSequences[18];

// A terminfo key capability and the key it names.
struct KeyCapability {
  std::string name;
  Input key;
};

// The terminfo key capabilities that name keys of `NamedKey` (or keypad keys), with their keys
// ("kf13" is Shift+F1, "kLFT5" Ctrl+Left), for asking a terminal description which of them it
// has: kf1-kf63, the fixed ones, the modified ones of xterm.
const std::vector<KeyCapability>& KeyCapabilityTable();

// A key's escape sequence, from a terminal description or the keypad's application mode.
struct KeySequence {
  std::string bytes;
  Input key;
};

// The sequences to decode a terminal's input with: the application-mode keypad (whatever the
// description says of those sequences), then every capability of `KeyCapabilityTable` whose
// string, as `lookup` gives it ("" when the description lacks it), begins with Esc; longest
// first, and of equal ones the first listed.
std::vector<KeySequence> KeySequences(const std::function<std::string(const char*)>& lookup);

// The first input of `bytes` and how many bytes it takes.
struct Decoded {
  Input input;
  std::size_t size;
};

// Decodes the first input at the start of `bytes` (not empty): a sequence of `sequences`, an
// Esc that begins none of them, a character in UTF-8, or one byte that is no character as
// `Unnamed`. Nothing while `bytes` is only the beginning of a longer sequence or character and
// more may come (`complete` false); with `complete`, what has come is all there is.
std::optional<Decoded> DecodeInput(std::string_view bytes,
                                   const std::vector<KeySequence>& sequences, bool complete);

// The key of an escape sequence in the xterm form (Esc '[' or Esc 'O', parameters, final
// byte); nothing when it is no such key.
std::optional<Input> KeyForSequence(std::string_view sequence);

// The program's key for a named key, with Alt over Ctrl over Shift as the PC ranks them.
std::string PcKey(const NamedKey& key);

// The program's key for a typed character; a character outside code page 437 is `kNoPcKey`.
std::string PcKeyForCharacter(char32_t ch);

// The program's key for Alt held with the typed character `ch`.
std::string PcAltKeyForCharacter(char32_t ch);

// The program's key for a keypad key, with Alt or without.
std::string PcKeypadKey(char shows, bool alt);

// Reads one key from `first` and what follows it at once in `source`: an Esc followed by
// another key is that key with Alt, an Esc followed by an unknown escape sequence is one key
// without a PC code, an Esc alone is Esc.
std::string ReadKey(const Input& first, InputSource& source);

}  // namespace terminal
