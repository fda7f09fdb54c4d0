// A file opened for reading by its wide name, in binary mode, so that every CR, LF and Ctrl-Z
// reaches the reading rules as it is stored; its reads block.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/file_system.h"
#include "host/files.h"
#include "host/open_failure.h"
#include "host/text_windows.h"

namespace host {

std::unique_ptr<console::InputFile> DiskFiles::OpenForReading(const std::string& path,
                                                              console::OpenFailure& failure) {
  using console::OpenFailure;
  const int fd = _wopen(FileName(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    // A folder cannot be opened at all: Windows says "access denied", which is what it is here.
    failure = OpenFailureOf(errno, [&] { return FolderOfPathMissing(path); });
    return nullptr;
  }
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFDIR) != 0) {
    failure = (st.st_mode & _S_IFDIR) != 0 ? OpenFailure::Refused : OpenFailure::Other;
    _close(fd);
    return nullptr;
  }
  const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return DescriptorFile(fd, false, size);
}

}  // namespace host
