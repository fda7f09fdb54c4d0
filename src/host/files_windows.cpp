// Files on Windows: opened by their wide names in binary mode, so that every CR, LF and Ctrl-Z
// reaches the reading rules as it is stored (the C runtime's text mode would turn CR LF into LF
// and end the data at a Ctrl-Z); reads block. The current folder by its wide name, in UTF-8.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "console/cp437.h"
#include "console/messages.h"
#include "host/files.h"
#include "host/open_failure.h"

namespace host {

namespace {

using console::InputFile;
using console::OpenFailure;

class DiskFile final : public InputFile {
 public:
  DiskFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~DiskFile() override { _close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  long Read(char* to, std::size_t size) override {
    const int n = _read(fd_, to, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    return n >= 0 ? static_cast<long>(n) : kFailed;
  }
  void WaitForData(int) override {}
  bool MayWait() const override { return false; }
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

// The wide name of `path`: UTF-8, or, when it is none, code page 437 text, the program's own.
std::filesystem::path WideName(const std::string& path) {
  auto wide = [](const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  };
  try {
    return wide(path);
  } catch (const std::exception&) {
    return wide(console::Cp437ToUtf8(path));
  }
}

// Whether the folder of `path` is missing: Windows says "not found" for a missing folder of the
// path too.
bool FolderMissing(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::path folder = path.parent_path();
  return !folder.empty() && !std::filesystem::is_directory(folder, ignored);
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::OpenForReading(const std::string& path,
                                                     OpenFailure& failure) {
  const std::filesystem::path name = WideName(path);
  const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    // A folder cannot be opened at all: Windows says "access denied", which is what it is here.
    failure = OpenFailureOf(errno, [&] { return FolderMissing(name); });
    return nullptr;
  }
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFDIR) != 0) {
    failure = (st.st_mode & _S_IFDIR) != 0 ? OpenFailure::Refused : OpenFailure::Other;
    _close(fd);
    return nullptr;
  }
  const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<DiskFile>(fd, size);
}

std::string DiskFiles::CurrentFolder() const {
  std::error_code failure;
  const std::u8string path = std::filesystem::current_path(failure).u8string();
  if (!failure) return console::Printable(std::string(path.begin(), path.end()));
  return "corrente, di cui non si può avere il nome (" + console::SystemErrorText(failure.value()) +
         ")";
}

std::string EnterFolder(const std::string& folder) {
  if (_wchdir(WideName(folder).c_str()) == 0) return "";
  return console::SystemErrorText(errno);
}

bool IsFolder(const std::string& path) {
  std::error_code failure;
  return std::filesystem::is_directory(WideName(path), failure);
}

}  // namespace host
