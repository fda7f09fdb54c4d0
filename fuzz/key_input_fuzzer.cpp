// Fuzzes the reading of keys from what a terminal sends: the input is the bytes as they come
// from the terminal, decoded as the front end decodes them (a sequence of an xterm-like
// description or of the keypad, an Esc, a UTF-8 character, a stray byte; the beginning of a
// longer sequence is decoded again as complete, as after the front end's short wait), and read
// key after key with `ReadKey`. Each decoding must take at least one byte and no more than are
// left, a given-back input must be taken before another is given back, every key must be in
// the program's form (one byte, or 0 and a scan code), and the whole input must be used up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key_input: %s\n", what);
  std::abort();
}

// The key strings of an xterm-like description.
std::string Xterm(const char* name) {
  const std::string n = name;
  if (n == "kf1") return "\x1bOP";
  if (n == "kf5") return "\x1b[15~";
  if (n == "kf13") return "\x1b[1;2P";
  if (n == "kcuu1") return "\x1bOA";
  if (n == "kcub1") return "\x1bOD";
  if (n == "kLFT5") return "\x1b[1;5D";
  if (n == "knp") return "\x1b[6~";
  if (n == "kdch1") return "\x1b[3~";
  if (n == "kent") return "\x1bOM";
  if (n == "kbs") return "\x7f";
  return "";
}

class Bytes : public terminal::InputSource {
 public:
  Bytes(std::string_view bytes, const std::vector<terminal::KeySequence>& sequences)
      : rest_(bytes), sequences_(sequences) {}

  std::optional<terminal::Input> Next() override {
    if (back_) {
      const terminal::Input input = *back_;
      back_.reset();
      return input;
    }
    if (rest_.empty()) return std::nullopt;
    std::optional<terminal::Decoded> decoded = terminal::DecodeInput(rest_, sequences_, false);
    if (!decoded) decoded = terminal::DecodeInput(rest_, sequences_, true);
    if (!decoded) Fail("nothing decoded from a complete input");
    if (decoded->size == 0 || decoded->size > rest_.size())
      Fail("a decoding took no bytes or too many");
    rest_.remove_prefix(decoded->size);
    return decoded->input;
  }

  void PutBack(const terminal::Input& input) override {
    if (back_) Fail("two inputs given back");
    back_ = input;
  }

  bool Done() const { return rest_.empty() && !back_; }

 private:
  std::string_view rest_;
  const std::vector<terminal::KeySequence>& sequences_;
  std::optional<terminal::Input> back_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<terminal::KeySequence> sequences = terminal::KeySequences(Xterm);
  Bytes input(std::string_view(reinterpret_cast<const char*>(data), size), sequences);
  while (!input.Done()) {
    const std::optional<terminal::Input> first = input.Next();
    if (!first) Fail("input left but nothing to read");
    const std::string key = terminal::ReadKey(*first, input);
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '\0'))
      Fail("a key not in the program's form");
  }
  return 0;
}
