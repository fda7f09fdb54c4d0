// The compiled terminfo description, read and checked part by part.
#include "terminal/terminfo_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace terminal {

namespace {

// The two magic numbers: 16-bit numbers, and 32-bit numbers (ncurses 6.1 on).
constexpr int kLegacyMagic = 0432;
constexpr int kWideMagic = 01036;
// No compiled description is larger: the offsets into its string tables are 16-bit.
constexpr std::size_t kMaxFileSize = 32768;
// Where the search ends: the folders the system keeps its descriptions in.
constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
constexpr const char* kDefaultFolder = "/usr/share/terminfo";

// Reads the parts of a file one after the other, failing once anything is out of range.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  std::size_t left() const { return bytes_.size() - at_; }

  // `size` bytes from here on.
  std::string_view Take(std::size_t size) {
    if (!ok_ || size > left()) {
      ok_ = false;
      return {};
    }
    const std::string_view part = bytes_.substr(at_, size);
    at_ += size;
    return part;
  }
  // A little-endian signed number of `width` bytes (2 or 4).
  std::int32_t Number(int width) {
    const std::string_view b = Take(static_cast<std::size_t>(width));
    if (!ok_) return 0;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[i]);
    if (width == 2) return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
  }
  // A count or a size: not negative.
  std::size_t Count() {
    const std::int32_t n = Number(2);
    if (n < 0) ok_ = false;
    return ok_ ? static_cast<std::size_t>(n) : 0;
  }
  // To an even offset, where there is a byte to skip.
  void Align() {
    if (at_ % 2 != 0 && left() > 0) ++at_;
  }
  void Fail() { ok_ = false; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The string at `offset` of `table`, which must end with a NUL inside the table.
std::optional<std::string_view> StringAt(std::string_view table, std::size_t offset) {
  if (offset >= table.size()) return std::nullopt;
  const std::size_t end = table.find('\0', offset);
  if (end == std::string_view::npos) return std::nullopt;
  return table.substr(offset, end - offset);
}

// The names of a table ended by a null pointer, each looked up by its place.
class NameTable {
 public:
  explicit NameTable(const char* const* names) : names_(names) {
    while (names_[size_] != nullptr) ++size_;
  }
  // The name of capability `i`, or null past the end.
  const char* At(std::size_t i) const { return i < size_ ? names_[i] : nullptr; }

 private:
  const char* const* names_;
  std::size_t size_ = 0;
};

// Whether the value of a string offset is one a sound file holds: an offset, or -1 (absent)
// or -2 (cancelled).
bool SoundOffset(std::int32_t offset) { return offset >= -2; }

// Reads the file `path` whole, when it is a plain file no larger than a description can be;
// sets `error` to the errno of a failed open. Nothing else is waited for (a FIFO, a device).
std::optional<std::string> ReadFile(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  struct stat file {};
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxFileSize) break;
  }
  close(fd);
  if (bytes.size() > kMaxFileSize) return std::nullopt;
  return bytes;
}

}  // namespace

int Description::Number(std::string_view name) const {
  const auto found = numbers_.find(name);
  return found == numbers_.end() ? -1 : found->second;
}

const std::string* Description::String(std::string_view name) const {
  const auto found = strings_.find(name);
  return found == strings_.end() ? nullptr : &found->second;
}

std::optional<Description> ParseDescription(std::string_view bytes, const CapabilityNames& names) {
  Reader in(bytes);
  const std::int32_t magic = in.Number(2);
  if (!in.ok() || (magic != kLegacyMagic && magic != kWideMagic)) return std::nullopt;
  const int number_width = magic == kWideMagic ? 4 : 2;
  const std::size_t name_size = in.Count(), flag_count = in.Count(), number_count = in.Count(),
                    string_count = in.Count(), table_size = in.Count();
  const std::string_view terminal_names = in.Take(name_size);
  if (!in.ok() || terminal_names.find('\0') == std::string_view::npos) return std::nullopt;

  const NameTable flag_names(names.flags), number_names(names.numbers), string_names(names.strings);
  Description d;
  const std::string_view flags = in.Take(flag_count);
  for (std::size_t i = 0; in.ok() && i < flags.size(); ++i) {
    const char* name = flag_names.At(i);
    if (name != nullptr && flags[i] == 1) d.flags_.emplace(name);
  }
  in.Align();
  for (std::size_t i = 0; in.ok() && i < number_count; ++i) {
    const std::int32_t value = in.Number(number_width);
    const char* name = number_names.At(i);
    if (in.ok() && name != nullptr && value >= 0) d.numbers_.emplace(name, value);
  }
  std::vector<std::int32_t> offsets(in.ok() ? string_count : 0);
  for (std::int32_t& offset : offsets) offset = in.Number(2);
  const std::string_view table = in.Take(table_size);
  if (!in.ok()) return std::nullopt;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (!SoundOffset(offsets[i])) return std::nullopt;
    if (offsets[i] < 0) continue;
    const std::optional<std::string_view> value =
        StringAt(table, static_cast<std::size_t>(offsets[i]));
    if (!value) return std::nullopt;
    if (const char* name = string_names.At(i)) d.strings_.emplace(name, *value);
  }

  // The extended capabilities, where the file goes on.
  in.Align();
  if (in.left() == 0) return d;
  const std::size_t ext_flags = in.Count(), ext_numbers = in.Count(), ext_strings = in.Count(),
                    ext_items = in.Count(), ext_table_size = in.Count();
  const std::size_t ext_names = ext_flags + ext_numbers + ext_strings;
  if (!in.ok() || ext_items != ext_strings + ext_names) return std::nullopt;
  const std::string_view ext_flag_values = in.Take(ext_flags);
  in.Align();
  std::vector<std::int32_t> ext_number_values(in.ok() ? ext_numbers : 0);
  for (std::int32_t& value : ext_number_values) value = in.Number(number_width);
  std::vector<std::int32_t> ext_offsets(in.ok() ? ext_strings : 0);
  for (std::int32_t& offset : ext_offsets) offset = in.Number(2);
  std::vector<std::int32_t> name_offsets(in.ok() ? ext_names : 0);
  for (std::int32_t& offset : name_offsets) offset = in.Number(2);
  const std::string_view ext_table = in.Take(ext_table_size);
  if (!in.ok()) return std::nullopt;
  // The values first, then the names, each name's offset counted from the end of the values.
  std::vector<std::optional<std::string_view>> ext_values(ext_strings);
  std::size_t names_start = 0;
  for (std::size_t i = 0; i < ext_strings; ++i) {
    if (!SoundOffset(ext_offsets[i])) return std::nullopt;
    if (ext_offsets[i] < 0) continue;
    ext_values[i] = StringAt(ext_table, static_cast<std::size_t>(ext_offsets[i]));
    if (!ext_values[i]) return std::nullopt;
    names_start =
        std::max(names_start, static_cast<std::size_t>(ext_offsets[i]) + ext_values[i]->size() + 1);
  }
  std::vector<std::string_view> ext_name_list(ext_names);
  for (std::size_t i = 0; i < ext_names; ++i) {
    if (name_offsets[i] < 0) return std::nullopt;
    const std::optional<std::string_view> name =
        StringAt(ext_table, names_start + static_cast<std::size_t>(name_offsets[i]));
    if (!name || name->empty()) return std::nullopt;
    ext_name_list[i] = *name;
  }
  for (std::size_t i = 0; i < ext_flags; ++i)
    if (ext_flag_values[i] == 1) d.flags_.emplace(ext_name_list[i]);
  for (std::size_t i = 0; i < ext_numbers; ++i)
    if (ext_number_values[i] >= 0)
      d.numbers_.emplace(std::string(ext_name_list[ext_flags + i]), ext_number_values[i]);
  for (std::size_t i = 0; i < ext_strings; ++i)
    if (ext_values[i])
      d.strings_.emplace(std::string(ext_name_list[ext_flags + ext_numbers + i]), *ext_values[i]);
  return d;
}

TerminfoLookup FindDescription(const std::string& name, const CapabilityNames& names) {
  TerminfoLookup found;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return found;
  std::vector<std::string> folders;
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr && *terminfo != '\0')
    folders.emplace_back(terminfo);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(std::string(home) + "/.terminfo");
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && *dirs != '\0') {
    std::string_view rest = dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      folders.emplace_back(folder.empty() ? std::string_view(kDefaultFolder) : folder);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* folder : kSystemFolders) folders.emplace_back(folder);

  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  bool no_descriptor = false;
  for (const std::string& folder : folders) {
    for (const std::string& leaf : {std::string(1, name[0]), std::string(hex)}) {
      int error = 0;
      const std::optional<std::string> bytes = ReadFile(folder + "/" + leaf + "/" + name, error);
      if (!bytes) {
        no_descriptor = no_descriptor || error == EMFILE || error == ENFILE;
        continue;
      }
      found.description = ParseDescription(*bytes, names);
      if (found.description) return found;
    }
  }
  found.no_descriptor = no_descriptor;
  return found;
}

}  // namespace terminal
