// Usage: TerminfoLookup found = FindDescription(term, names); found.description->String("cup");
//
// The terminal's compiled terminfo description, found and read here and checked in every part
// before anything of it is used: the header's counts against the file's size, every offset
// against its table, every string to its NUL, the extended capabilities (tic -x) and their
// names likewise. A file that fails any check counts as absent and the search goes on, as for
// an unreadable one. The terminfo library is handed nothing to read, only the names of the
// standard capabilities in the order the compiled files keep them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace terminal {

// The standard capabilities' names in the order of a compiled description, each table ended by
// a null pointer.
struct CapabilityNames {
  const char* const* flags;
  const char* const* numbers;
  const char* const* strings;
};

// The capabilities of one description, standard and extended, by name.
class Description {
 public:
  bool Flag(std::string_view name) const { return flags_.find(name) != flags_.end(); }
  // The number, or -1 when the description has none.
  int Number(std::string_view name) const;
  // The string as it is stored (padding marks and parameters unexpanded), or null.
  const std::string* String(std::string_view name) const;

 private:
  friend std::optional<Description> ParseDescription(std::string_view, const CapabilityNames&);
  std::set<std::string, std::less<>> flags_;
  std::map<std::string, int, std::less<>> numbers_;
  std::map<std::string, std::string, std::less<>> strings_;
};

// The description in the compiled file `bytes` (term(5): the legacy or the 32-bit number
// format, with or without extended capabilities); nothing when any part of it is unsound.
std::optional<Description> ParseDescription(std::string_view bytes, const CapabilityNames& names);

struct TerminfoLookup {
  std::optional<Description> description;
  // No description was found and a file could not be opened for want of a file descriptor.
  bool no_descriptor = false;
};

// Looks for the sound description of terminal `name` where the terminfo library would: the
// folder in TERMINFO, ~/.terminfo, the folders in TERMINFO_DIRS (an empty one standing for
// /usr/share/terminfo), then the system's folders; in each under the name's first letter, or
// its two hexadecimal digits. A name holding a slash, or "." or "..", names nothing.
TerminfoLookup FindDescription(const std::string& name, const CapabilityNames& names);

}  // namespace terminal
