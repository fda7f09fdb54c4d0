// The scratch folder on POSIX systems: mkdtemp's folder (mode 0700) and the file made in it with
// O_CREAT|O_EXCL|O_NOFOLLOW, both handed to the export's removal on SIGINT, SIGTERM and SIGHUP
// (host/temporary.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/scratch.h"
#include "host/temporary.h"

namespace host {

namespace {

// The file goes first, because rmdir removes only an empty folder. An empty name is skipped, and
// failures are ignored, so the destructor can call this without throwing.
void Remove(const std::string& file, const std::string& folder) {
  if (!file.empty()) unlink(file.c_str());
  if (!folder.empty()) rmdir(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& parent, const std::string& name) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  }
  // mkdtemp overwrites the six X in place, so `pattern` holds the real folder name afterwards.
  std::string pattern = base + "/.annuario-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw WriteFailure{errno};
  folder_ = pattern;
  file_ = folder_ + "/" + name;
  // Mode 0666 less the umask stays with the file after MoveTo; until then the folder's 0700 keeps
  // other users out.
  const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A constructor that throws gets no destructor call, so the folder is removed here, with errno
    // saved before rmdir can change it.
    const int error = errno;
    rmdir(folder_.c_str());
    throw WriteFailure{error};
  }
  close(fd);
  RemoveOnSignal(file_, folder_);
}

ScratchFolder::~ScratchFolder() {
  Remove(file_, folder_);
  KeepOnSignal();
}

void ScratchFolder::MoveTo(const std::string& target) {
  // rename cannot cross file systems, so `parent` has to be on the one that holds `target`.
  if (rename(file_.c_str(), target.c_str()) != 0) throw WriteFailure{errno};
  // With no name left the destructor skips the unlink and removes only the folder.
  file_.clear();
}

void ScratchFolder::CopyTo(Output& out) {
  const int fd = open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw WriteFailure{errno};
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw WriteFailure{error};
    }
    if (n == 0) break;
    try {
      out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } catch (...) {
      // The descriptor has no owner object, so it is closed by hand before the exception goes on.
      close(fd);
      throw;
    }
  }
  close(fd);
}

}  // namespace host
