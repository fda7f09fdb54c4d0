// The front end's key tables: terminfo key capabilities and xterm sequences to PC keys, the
// characters typed, and one key read from an Esc and what arrives with it; and that the keys
// the front end makes for keys without a PC code are ignored by an answer line.
#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/fakes.h"

namespace {

using terminal::Base;
using terminal::Input;
using terminal::Keypad;
using terminal::kNoPcKey;
using terminal::NamedKey;
using terminal::Typed;
using terminal::Unnamed;

// Checks keys as strings: one byte for a character, a zero byte and a scan code for the rest, or
// `kNoPcKey`. The table tests find an input by capability name or by sequence and turn it into a
// key with nothing waiting behind it, while the decoder test stops at the input and the number of
// bytes it took. The pair tests feed scripted inputs, where a pause decides whether an Esc stands
// alone. The last test types keys without a code into a console and expects the answer to be
// unchanged.
std::string Scan(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The program's key for an input as it came, without an Esc before it.
std::string Plain(const Input& input) {
  // With `Next` always empty, `ReadKey` has to settle the key from `input` alone, and a call of
  // `PutBack` fails the test.
  struct Empty : terminal::InputSource {
    std::optional<Input> Next() override { return std::nullopt; }
    void PutBack(const Input&) override { ADD_FAILURE() << "nothing was read to give back"; }
  } none;
  return terminal::ReadKey(input, none);
}

// The key that the capability table gives `name`, or nothing when it lists no such name.
std::optional<Input> KeyOfCapability(std::string_view name) {
  // The first match is taken; `EachNameOnceAndNoOthers` makes sure that there is no second one.
  for (const terminal::KeyCapability& capability : terminal::KeyCapabilityTable())
    if (capability.name == name) return capability.key;
  return std::nullopt;
}

// The digit that ends a cursor-key name is xterm's modifier number: 2 is Shift, 3 Alt, 5 Ctrl, and
// the others are combinations. Shift changes nothing here (kUP2 is 72 like kcuu1, kUP6 is 141 like
// kUP5), and Alt wins over Ctrl: kEND7 is 159, not the 117 of kEND5.
TEST(KeyCapabilities, ModifiedKeysGetTheirPcCodes) {
  struct Case {
    const char* name;
    std::string key;
  };
  // Function keys are numbered in blocks of twelve, one block for each modifier: kf13 is Shift+F1
  // (84), kf25 Ctrl+F1 (94), kf49 Alt+F1 (104). Ctrl+Shift in kf37 gives the same 94 as Ctrl, and
  // Alt+Shift in kf61 the same 104 as Alt. F11 and F12 have codes outside these runs of ten: kf23
  // is 135, because 84 + 10 is already Ctrl+F1.
  const Case cases[] = {
      {"kf1", Scan(59)},    {"kf10", Scan(68)},   {"kf11", Scan(133)},  {"kf12", Scan(134)},
      {"kf13", Scan(84)},   {"kf22", Scan(93)},   {"kf23", Scan(135)},  {"kf24", Scan(136)},
      {"kf25", Scan(94)},   {"kf36", Scan(138)},  {"kf37", Scan(94)},   {"kf48", Scan(138)},
      {"kf49", Scan(104)},  {"kf58", Scan(113)},  {"kf60", Scan(140)},  {"kf61", Scan(104)},
      {"kf63", Scan(106)},  {"kcuu1", Scan(72)},  {"kcub1", Scan(75)},  {"khome", Scan(71)},
      {"knp", Scan(81)},    {"kdch1", Scan(83)},  {"kcbt", Scan(15)},   {"kri", Scan(72)},
      {"kind", Scan(80)},   {"kUP", Scan(72)},    {"kLFT", Scan(75)},   {"kNXT", Scan(81)},
      {"kLFT5", Scan(115)}, {"kRIT5", Scan(116)}, {"kUP5", Scan(141)},  {"kDN5", Scan(145)},
      {"kHOM5", Scan(119)}, {"kEND5", Scan(117)}, {"kPRV5", Scan(132)}, {"kNXT5", Scan(118)},
      {"kIC5", Scan(146)},  {"kDC5", Scan(147)},  {"kUP6", Scan(141)},  {"kHOM3", Scan(151)},
      {"kUP3", Scan(152)},  {"kPRV3", Scan(153)}, {"kLFT3", Scan(155)}, {"kRIT4", Scan(157)},
      {"kEND7", Scan(159)}, {"kDN8", Scan(160)},  {"kNXT3", Scan(161)}, {"kIC3", Scan(162)},
      {"kDC3", Scan(163)},  {"kUP2", Scan(72)},   {"kb2", Scan(76)},    {"kBEG5", Scan(143)},
      {"kBEG3", kNoPcKey},  {"kbs", "\x08"},      {"kent", "\r"},       {"kpZRO", "0"},
      {"kpADD", "+"},       {"ka1", Scan(71)},    {"kc3", Scan(81)},
  };
  for (const Case& c : cases) {
    const auto key = KeyOfCapability(c.name);
    // Ends the test at a missing name, since the next line dereferences the key.
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(Plain(*key), c.key) << c.name;
  }
}

TEST(KeyCapabilities, EachNameOnceAndNoOthers) {
  std::set<std::string> names;
  // `insert` reports false in `second` for a name already in the set. This loop must come first,
  // because the next one looks its names up in the set filled here.
  for (const terminal::KeyCapability& capability : terminal::KeyCapabilityTable())
    EXPECT_TRUE(names.insert(capability.name).second) << capability.name << " twice";
  // Near misses at the edges of the numbering: kf0 and kf64 lie just outside kf1 to kf63, and
  // kLFT1 and kLFT9 just outside the modifier digits 2 to 8.
  for (const char* name :
       {"kf0", "kf64", "kf", "kfx", "kLFT1", "kLFT9", "kLFT55", "kmous", "kcuu", "cup", "kUP1", ""})
    EXPECT_EQ(names.count(name), 0u) << name;
}

// The number after the semicolon is one more than the sum of the modifiers, with Shift 1, Alt 2
// and Ctrl 4. In `[1;5S` that is 5 - 1 = 4, so Ctrl+F4, whose code is 94 + 3 = 97. The cases with
// 0 and 9 fall outside 1 to 8 and must give no key.
TEST(KeySequences, XtermFormsOfKeysTheDescriptionLacks) {
  struct Case {
    const char* sequence;
    std::optional<std::string> key;  // nothing: no key
  };
  // In the keypad rows the final letter is the character plus 0x40: q is 0x71, which gives 0x31,
  // the digit 1, and M is 0x4d, which gives 0x0d, Enter.
  const Case cases[] = {
      {"\x1b[1;2P", Scan(84)},   // Shift+F1
      {"\x1b[1;5S", Scan(97)},   // Ctrl+F4
      {"\x1bO2P", Scan(84)},     // Shift+F1, older form
      {"\x1b[15;2~", Scan(88)},  // Shift+F5
      {"\x1b[24;3~", Scan(140)},
      {"\x1b[23~", Scan(133)},
      {"\x1b[11~", Scan(59)},
      {"\x1b[1;5D", Scan(115)},
      {"\x1b[1;2A", Scan(72)},
      {"\x1b[1;3B", Scan(160)},
      {"\x1b[A", Scan(72)},
      {"\x1bOA", Scan(72)},
      {"\x1bOH", Scan(71)},
      {"\x1b[3;5~", Scan(147)},
      {"\x1b[5~", Scan(73)},
      {"\x1b[Z", Scan(15)},
      {"\x1bOq", "1"},
      {"\x1bOp", "0"},
      {"\x1bOn", "."},
      {"\x1bOk", "+"},
      {"\x1bOm", "-"},
      {"\x1bOj", "*"},
      {"\x1bOo", "/"},
      {"\x1bOM", "\r"},
      {"\x1b[1;9A", std::nullopt},
      {"\x1b[2;2A", std::nullopt},
      {"\x1b[99~", std::nullopt},
      {"\x1b[?1h", std::nullopt},
      {"\x1b[1;0A", std::nullopt},
      {"\x1b[I", std::nullopt},
      {"\x1bOz", std::nullopt},
      {"\x1b[", std::nullopt},
      {"[1;2P", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto key = terminal::KeyForSequence(c.sequence);
    // Compares presence before content: a row without a key ends here, and when `key` is set,
    // `c.key` is known to be set too.
    ASSERT_EQ(key.has_value(), c.key.has_value()) << testing::PrintToString(c.sequence);
    if (key) {
      EXPECT_EQ(Plain(*key), *c.key) << testing::PrintToString(c.sequence);
    }
  }
}

// The sequences of a small description: F1 and Shift+F1 in the keypad's place (which the keypad
// keeps), Up, Ctrl+Left, and a Backspace that is no escape sequence.
std::vector<terminal::KeySequence> SmallDescription() {
  return terminal::KeySequences([](const char* name) -> std::string {
    const std::string n = name;
    if (n == "kf1") return "\x1bOP";
    // The keypad's 1 sends this same sequence, so the description and the keypad compete for it;
    // `DecodeInput` is expected to answer `Keypad{'1'}`.
    if (n == "kf13") return "\x1bOq";
    if (n == "kcuu1") return "\x1b[A";
    if (n == "kLFT5") return "\x1b[1;5D";
    if (n == "kbs") return "\x7f";
    return "";
  });
}

TEST(DecodeInput, SequencesCharactersAndWhatIsCut) {
  const std::vector<terminal::KeySequence> sequences = SmallDescription();
  struct Case {
    const char* name;
    std::string bytes;
    // True when no more bytes are coming, so that a beginning must be settled at once. `\x1b[1;5`
    // waits while this is false; when it is true, the Esc is taken alone as one byte and `[1;5` is
    // left for later calls.
    bool complete;
    std::optional<Input> input;  // nothing: wait for more
    // Bytes used up by the input, so the rest stays for the next call: `\x1bOPx` takes 3 and
    // leaves the x. It isn't compared when the decoder waits for more.
    std::size_t size = 0;
  };
  // A lone Esc is given out at once, though every longer sequence here starts with it; pairing it
  // with what follows is left to `ReadKey`. Among the malformed characters, a lead byte without
  // its continuation takes only itself, so the x after `\xc3` is still read as a key, while a
  // three-byte form with all its bytes is dropped whole.
  const Case cases[] = {
      {"F1", "\x1bOP", false, NamedKey{Base::kFunction, 1}, 3},
      {"F1 and a key after it", "\x1bOPx", false, NamedKey{Base::kFunction, 1}, 3},
      {"Ctrl+Left", "\x1b[1;5D", false, NamedKey{Base::kLeft, 0, terminal::kCtrl}, 6},
      {"the keypad's 1 over the description's Shift+F1", "\x1bOq", false, Keypad{'1'}, 3},
      {"a keypad key the description lacks", "\x1bOM", false, Keypad{'\r'}, 3},
      {"Ctrl+Left cut short", "\x1b[1;5", false, std::nullopt},
      {"Ctrl+Left cut short, nothing more came", "\x1b[1;5", true, Typed{0x1b}, 1},
      {"Esc alone", "\x1b", false, Typed{0x1b}, 1},
      {"Esc and a letter", "\x1bx", false, Typed{0x1b}, 1},
      {"a sequence the description lacks", "\x1b[B", false, Typed{0x1b}, 1},
      {"a letter", "ab", false, Typed{U'a'}, 1},
      {"Backspace as a character", "\x7f", false, Typed{0x7f}, 1},
      {"two bytes", "\xc3\xa9", false, Typed{U'é'}, 2},
      {"three bytes", "\xe2\x82\xac", false, Typed{U'€'}, 3},
      {"four bytes", "\xf0\x9f\x98\x80", false, Typed{U'😀'}, 4},
      {"two bytes cut short", "\xc3", false, std::nullopt},
      {"three bytes cut short", "\xe2\x82", false, std::nullopt},
      {"cut short, nothing more came", "\xe2\x82", true, Unnamed{}, 1},
      {"no lead byte", "\xff", false, Unnamed{}, 1},
      {"a lead without its continuation", "\xc3x", false, Unnamed{}, 1},
      {"overlong two bytes", "\xc0\x80", false, Unnamed{}, 1},
      {"overlong three bytes", "\xe0\x80\x80", false, Unnamed{}, 3},
      {"a surrogate", "\xed\xa0\x80", false, Unnamed{}, 3},
  };
  for (const Case& c : cases) {
    const auto decoded = terminal::DecodeInput(c.bytes, sequences, c.complete);
    ASSERT_EQ(decoded.has_value(), c.input.has_value()) << c.name;
    if (!decoded) continue;
    EXPECT_EQ(decoded->input, *c.input) << c.name;
    EXPECT_EQ(decoded->size, c.size) << c.name;
  }
}

TEST(TypedKeys, CharactersAndTheKeypad) {
  struct Case {
    Input input;
    std::string key;
  };
  // Characters become their code page 437 bytes, é being 0x82, and those outside the page, such as
  // €, have no key. Both line ends count as Enter, and both 0x7F and 8 as Backspace. A function
  // key numbered 13 has no code of its own, although the capability kf13 does.
  const Case cases[] = {
      {Typed{U'a'}, "a"},
      {Typed{U'5'}, "5"},
      {Typed{U'\r'}, "\r"},
      {Typed{U'\n'}, "\r"},
      {Typed{0x7F}, "\x08"},
      {Typed{U'\b'}, "\x08"},
      {Typed{0}, Scan(3)},  // Ctrl+2 (Ctrl+@, Ctrl+Space)
      {Typed{U'\t'}, "\t"},
      {Typed{U'é'}, "\x82"},
      {Typed{U'░'}, "\xb0"},
      {Typed{U'€'}, kNoPcKey},
      {Typed{U'ł'}, kNoPcKey},
      {Typed{U'😀'}, kNoPcKey},
      {Keypad{'1'}, "1"},
      {Keypad{'\r'}, "\r"},
      {Keypad{'.'}, "."},
      {Unnamed{}, kNoPcKey},
      {NamedKey{Base::kFunction, 13}, kNoPcKey},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.input), c.key) << testing::PrintToString(c.key);
}

// Scripted inputs: `std::nullopt` in the script is a pause (nothing has arrived yet).
class ScriptedInputs : public terminal::InputSource {
 public:
  // Copied into a deque because inputs are both taken from the front and given back there.
  explicit ScriptedInputs(std::vector<std::optional<Input>> script)
      : script_(script.begin(), script.end()) {}
  std::optional<Input> Next() override {
    // An exhausted script looks like a pause to the reader, so `ReadAll` needs `Done` to tell them
    // apart.
    if (script_.empty()) return std::nullopt;
    std::optional<Input> next = script_.front();
    script_.pop_front();
    return next;
  }
  // Goes to the front, so that an input given back is the next one read.
  void PutBack(const Input& input) override { script_.push_front(input); }
  bool Done() const { return script_.empty(); }

 private:
  std::deque<std::optional<Input>> script_;
};

// Every key read from `script`.
std::vector<std::string> ReadAll(std::vector<std::optional<Input>> script) {
  ScriptedInputs inputs(std::move(script));
  std::vector<std::string> keys;
  while (!inputs.Done()) {
    const std::optional<Input> first = inputs.Next();
    // A pause is used up without making a key. `ReadKey` may take further inputs, and the next
    // turn starts from whatever it leaves: after Esc, [ and 1, the é becomes a key of its own.
    if (first) keys.push_back(terminal::ReadKey(*first, inputs));
  }
  return keys;
}

// The inputs of the characters of `text`.
std::vector<std::optional<Input>> Chars(std::u32string_view text) {
  std::vector<std::optional<Input>> inputs;
  // An Esc becomes a plain typed character too, so a sequence written here reaches `ReadKey`
  // undecoded, one character at a time.
  for (char32_t c : text) inputs.emplace_back(Typed{c});
  return inputs;
}

std::vector<std::optional<Input>> Join(std::vector<std::vector<std::optional<Input>>> parts) {
  std::vector<std::optional<Input>> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(EscPairs, AnEscWithWhatArrivesWithItIsOneKey) {
  // An empty entry makes `Next` return nothing while more inputs follow. With it between them, Esc
  // and 5 are two keys; without it they are Alt+5, code 124.
  const std::optional<Input> pause;
  struct Case {
    const char* name;
    std::vector<std::optional<Input>> script;
    std::vector<std::string> keys;
  };
  // Some literals are split because a hex escape takes every hex digit after it: `\x1b5` would be
  // one character, not Esc and 5. An Esc and [ with nothing behind them are Alt+[, but with `1;2P`
  // following they are Shift+F1.
  const Case cases[] = {
      {"Esc alone", Chars(U"\x1b"), {"\x1b"}},
      {"Esc, then 5 later", Join({Chars(U"\x1b"), {pause}, Chars(U"5")}), {"\x1b", "5"}},
      {"Alt+x", Chars(U"\x1bx"), {Scan(45)}},
      {"Alt+Shift+x", Chars(U"\x1bX"), {Scan(45)}},
      {"Alt+q, Alt+m", Chars(U"\x1bq\x1bm"), {Scan(16), Scan(50)}},
      {"Alt+5",
       Chars(U"\x1b"
             U"5"),
       {Scan(124)}},
      {"Alt+0",
       Chars(U"\x1b"
             U"0"),
       {Scan(129)}},
      {"Alt+=", Chars(U"\x1b="), {Scan(131)}},
      {"Alt+Backspace", Chars(U"\x1b\x7f"), {Scan(14)}},
      {"Alt+Enter", Chars(U"\x1b\r"), {Scan(28)}},
      {"Alt+Tab", Chars(U"\x1b\t"), {Scan(165)}},
      {"Alt+Esc", Chars(U"\x1b\x1b"), {Scan(1)}},
      {"Ctrl+Alt+c", Chars(U"\x1b\x03"), {Scan(46)}},
      {"Alt+Space", Chars(U"\x1b "), {" "}},
      {"Alt+€", Chars(U"\x1b€"), {kNoPcKey}},
      {"Alt+!", Chars(U"\x1b!"), {kNoPcKey}},
      {"Alt+F1", {Typed{0x1b}, NamedKey{Base::kFunction, 1}}, {Scan(104)}},
      {"Alt+F12", {Typed{0x1b}, NamedKey{Base::kFunction, 12}}, {Scan(140)}},
      {"Alt+Up", {Typed{0x1b}, NamedKey{Base::kUp}}, {Scan(152)}},
      {"Alt+keypad Enter", {Typed{0x1b}, Keypad{'\r'}}, {Scan(166)}},
      {"Alt+keypad 1", {Typed{0x1b}, Keypad{'1'}}, {kNoPcKey}},
      {"Esc and a key nobody names", {Typed{0x1b}, Unnamed{}}, {kNoPcKey}},
      {"Alt+[", Chars(U"\x1b["), {Scan(26)}},
      {"Alt+Shift+O", Chars(U"\x1bO"), {Scan(24)}},
      {"Shift+F1 the description lacks", Chars(U"\x1b[1;2P"), {Scan(84)}},
      {"Ctrl+Left the description lacks", Chars(U"\x1b[1;5D"), {Scan(115)}},
      {"a sequence of no key",
       Chars(U"\x1b[1;9A"
             U"7"),
       {kNoPcKey, "7"}},
      {"a sequence cut short", Chars(U"\x1b[1;2"), {kNoPcKey}},
      {"a sequence broken by a character", Chars(U"\x1b[1é"), {kNoPcKey, "\x82"}},
      {"a sequence broken by a key",
       {Typed{0x1b}, Typed{U'['}, Typed{U'2'}, NamedKey{Base::kFunction, 2}},
       {kNoPcKey, Scan(60)}},
      {"keys before and after an Esc",
       Join({Chars(U"1\x1b"), {pause}, Chars(U"2")}),
       {"1", "\x1b", "2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.script), c.keys) << c.name;
}

TEST(KeysWithoutACode, AreIgnoredByAnAnswer) {
  // Covers both the marker for no key and the code that a typed zero character gives.
  for (const std::string& key : {kNoPcKey, Scan(3)}) {
    testing_support::ConsoleRig rig;
    // The whole answer is queued before `AskNumber` runs, with the key under test between the
    // digit and Enter.
    rig.keys.Type("2");
    rig.keys.Key(key);
    rig.keys.Key("\r");
    EXPECT_EQ(rig.con.AskNumber(""), 2);
    // The blank after the 2 shows that the ignored key left nothing on the screen.
    EXPECT_EQ(testing_support::Text(rig.con, 1, 1, 2), "2 ");
  }
}

}  // namespace
