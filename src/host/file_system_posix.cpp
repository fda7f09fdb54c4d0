// Files and folders through the POSIX calls, the names as the bytes they are.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "console/devices.h"
#include "host/file_system.h"

namespace host {

// `error` is written only on failure, so callers set it to 0 first and test it afterwards, rather
// than testing for an empty result.
std::string CurrentFolderPath(int& error) {
  // However long its path: the system's getcwd gives the longer ones too when it allocates.
  const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  if (path) return path.get();
  error = errno;
  return "";
}

int ChangeFolder(const std::string& folder) { return chdir(folder.c_str()) == 0 ? 0 : errno; }

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

int MakeOneFolder(const std::string& folder) {
  return mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
}

// `stat` follows symbolic links, so a link to a folder counts as one; a path that cannot be
// examined counts as no folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t LastSeparator(std::string_view path) { return path.rfind('/'); }

int CreateForWriting(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) error = errno;
  return fd;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

// Both names must lie on the same file system, or `rename` fails with EXDEV; `PendingFile` meets
// this by creating its temporary file beside the final name.
int RenameReplacing(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

long ReadSome(int fd, char* to, std::size_t size, bool may_wait) {
  for (;;) {
    const ssize_t n = read(fd, to, size);
    if (n >= 0) return static_cast<long>(n);
    // A signal that interrupts the read before any byte came is no failure: the read is simply
    // tried again.
    if (errno == EINTR) continue;
    // Only a non-blocking descriptor gets here with nothing to read; 0 from `read` is the end of
    // the data and has already been returned above.
    if (may_wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return console::InputFile::kNotYet;
    return console::InputFile::kFailed;
  }
}

// The result of `poll` is dropped: time running out, a signal or an error all just return, and the
// next `ReadSome` finds out how things stand.
void WaitToRead(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, milliseconds);
}

int CloseDescriptor(int fd) { return close(fd) == 0 ? 0 : errno; }

}  // namespace host
