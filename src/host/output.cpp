// The export's system calls: descriptors written whole, the temporary file and its rename,
// the folder, the current directory and the terminal test.
#include "host/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/messages.h"

namespace host {

namespace {

// Writes all of `bytes` to `fd`; throws `WriteFailure` when it cannot.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteFailure{errno};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string FailureReason(int error) {
  switch (error) {
    case ENOENT:
      return "non esiste";
    case ENOTDIR:
      return "non è una cartella";
    case EEXIST:
      return "esiste già e non è una cartella";
    case EACCES:
    case EPERM:
      return "permesso negato";
    case EROFS:
      return "file system di sola lettura";
    case ENOSPC:
    case EDQUOT:
      return "spazio esaurito";
    default:
      return console::SystemErrorText(error);
  }
}

void StandardOutput::Write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

PendingFile::PendingFile(const std::string& folder, const std::string& name)
    : final_(folder + "/" + name) {
  // Hidden, and apart from any other export running at the same time.
  temporary_ = folder + "/." + name + "." + std::to_string(getpid()) + ".tmp";
  fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw WriteFailure{errno};
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void PendingFile::Write(std::string_view bytes) { WriteAll(fd_, bytes); }

void PendingFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) throw WriteFailure{errno};
  if (rename(temporary_.c_str(), final_.c_str()) != 0) throw WriteFailure{errno};
  temporary_.clear();
}

void MakeFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) == 0) return;
  const int error = errno;
  struct stat st;
  if (error == EEXIST) {
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    throw WriteFailure{EEXIST};
  }
  throw WriteFailure{error};
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  return CurrentFolder() + "/" + path;
}

std::string CurrentFolder() {
  // However long its path: the system's getcwd gives the longer ones too when it allocates.
  const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  return path ? std::string(path.get()) : std::string(".");
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteStandardError(std::string_view text) {
  try {
    WriteAll(STDERR_FILENO, text);
  } catch (const WriteFailure&) {
    // Nowhere left to tell it.
  }
}

}  // namespace host
