// The diocese list of the command line, built from the diocese name table.
#include "frame/listing.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "console/cp437.h"
#include "console/messages.h"
#include "scopes/names.h"

namespace frame {

namespace {

// The code that `word` names when it is made of digits alone (0 for one out of every range).
std::optional<int> CodeOf(std::string_view word) {
  // `all_of` is true of an empty range, so without the first test an empty word would count as
  // code 0 instead of as a text.
  if (word.empty() ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int code = 0;
  // "007" gives 7. A number too large for an int gives 0 rather than no value, so the word still
  // counts as a code and is not searched for as a name.
  if (std::from_chars(word.data(), word.data() + word.size(), code).ec != std::errc()) code = 0;
  return code;
}

// "a", "a e b", "a, b e c".
std::string Enumeration(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " e " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string DiocesiLine(int code) {
  return scopes::ListedCode(code) + console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(code));
}

std::vector<int> FindDiocesi(std::span<const std::string> words) {
  std::vector<int> named;
  // Starts from the full list, which the words only narrow; erasing keeps the order, so the result
  // needs no sorting.
  std::vector<int> codes = scopes::FindDiocesi("");
  for (const std::string& word : words) {
    if (const std::optional<int> code = CodeOf(word)) {
      named.push_back(*code);
      continue;
    }
    const std::vector<int> holding = scopes::FindDiocesi(word);
    // Each text narrows the list in turn, so a name must hold them all. The binary search relies
    // on `holding` being in increasing order.
    std::erase_if(codes,
                  [&](int c) { return !std::binary_search(holding.begin(), holding.end(), c); });
  }
  // Codes are applied after the loop because they are alternatives: "1 5" keeps both dioceses,
  // where filtering word by word would keep neither. Repeated codes change nothing, and an unknown
  // one only matches no diocese.
  if (!named.empty())
    std::erase_if(codes,
                  [&](int c) { return std::find(named.begin(), named.end(), c) == named.end(); });
  return codes;
}

int ListDiocesi(std::span<const std::string> words, std::ostream& out) {
  const auto codes = FindDiocesi(words);
  for (int code : codes) out << DiocesiLine(code) << '\n';
  return codes.empty() ? 1 : 0;
}

std::string NoDiocesiFound(std::span<const std::string> words) {
  std::vector<std::string> codes;
  std::vector<std::string> texts;
  for (const std::string& word : words) {
    // Sorts the words by the same test as the search, so the message describes what was looked
    // for; codes are shown as typed.
    if (CodeOf(word))
      codes.push_back(word);
    else
      texts.push_back("\"" + console::Printable(word) + "\"");
  }
  std::string line = "annuario: nessuna diocesi";
  // Built even without codes, but used only when there are some, provided that `words` is not
  // empty.
  const std::string code_words =
      (codes.size() == 1 ? "il codice " : "i codici ") + Enumeration(codes);
  // "300" and "400" end here with "ha i codici 300 e 400"; "300" and "roma" go on to "con il
  // codice 300 ha un nome che contiene "roma"".
  if (texts.empty()) return line + " ha " + code_words;
  if (!codes.empty()) line += " con " + code_words;
  return line + " ha un nome che contiene " + Enumeration(texts);
}

}  // namespace frame
