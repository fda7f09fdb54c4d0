// A file opened for reading without waiting (open, fstat, fcntl).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/file_system.h"
#include "host/files.h"
#include "host/open_failure.h"

namespace host {

std::unique_ptr<console::InputFile> DiskFiles::OpenForReading(const std::string& path,
                                                              console::OpenFailure& failure) {
  using console::OpenFailure;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // `errno` is passed by value before the lambda runs, so the `stat` inside
    // `FolderOfPathMissing` cannot change the error being judged.
    failure = OpenFailureOf(errno, [&] { return FolderOfPathMissing(path); });
    return nullptr;
  }
  struct stat st;
  // Stands for a failed `fstat` or `fcntl` below; it stays set on success too, so `failure` means
  // something only when nullptr is returned.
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
    // No `DiskFile` owns the descriptor yet, so it has to be closed here.
    close(fd);
    return nullptr;
  }
  // 0 stands both for an empty regular file and for anything that may wait.
  const std::uint64_t size =
      !may_wait && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return DescriptorFile(fd, may_wait, size);
}

}  // namespace host
