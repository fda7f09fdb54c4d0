// Files read through one descriptor each (open, read, poll, fcntl), and the current folder.
#include "host/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "console/messages.h"
#include "host/open_failure.h"

namespace host {

namespace {

using console::InputFile;
using console::OpenFailure;

class DiskFile final : public InputFile {
 public:
  DiskFile(int fd, bool may_wait, std::uint64_t size) : fd_(fd), may_wait_(may_wait), size_(size) {}
  ~DiskFile() override { close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  long Read(char* to, std::size_t size) override {
    for (;;) {
      const ssize_t n = read(fd_, to, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      if (may_wait_ && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNotYet;
      return kFailed;
    }
  }
  void WaitForData(int milliseconds) override {
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, milliseconds);
  }
  bool MayWait() const override { return may_wait_; }
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  bool may_wait_;
  std::uint64_t size_;
};

// Whether the folder of `path` (everything before its last slash) is missing.
bool FolderMissing(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::OpenForReading(const std::string& path,
                                                     OpenFailure& failure) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failure = OpenFailureOf(errno, [&] { return FolderMissing(path); });
    return nullptr;
  }
  struct stat st;
  failure = OpenFailure::Other;
  bool usable = fstat(fd, &st) == 0;
  if (usable && S_ISDIR(st.st_mode)) {
    failure = OpenFailure::Refused;
    usable = false;
  }
  const bool may_wait = usable && !S_ISREG(st.st_mode);
  if (usable && !may_wait) {
    const int flags = fcntl(fd, F_GETFL);
    usable = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) >= 0;
  }
  if (!usable) {
    close(fd);
    return nullptr;
  }
  const std::uint64_t size =
      !may_wait && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<DiskFile>(fd, may_wait, size);
}

std::string DiskFiles::CurrentFolder() const {
  // However long its path: the system's getcwd gives the longer ones too when it allocates.
  const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  if (path) return console::Printable(path.get());
  const int error = errno;
  return "corrente, di cui non si può avere il nome (" + console::SystemErrorText(error) + ")";
}

std::string EnterFolder(const std::string& folder) {
  if (chdir(folder.c_str()) == 0) return "";
  return console::SystemErrorText(errno);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace host
