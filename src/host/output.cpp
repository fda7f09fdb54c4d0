// The export's system calls: descriptors written whole, the temporary file and its rename,
// the folder, the current directory and the terminal test.
// On Windows the files are written in binary mode (the bytes as the export makes them) and the
// names, UTF-8 inside, are wide.
#include "host/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <filesystem>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/messages.h"
#include "host/temporary.h"

namespace host {

namespace {

#ifdef _WIN32
// The wide form of the UTF-8 path `path`.
std::wstring Wide(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
}
#endif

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
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "spazio esaurito";
    default:
      return console::SystemErrorText(error);
  }
}

std::string FailureReason(const WriteFailure& failure) {
  return failure.words.empty() ? FailureReason(failure.error) : std::string(failure.words);
}

void StandardOutput::Write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

PendingFile::PendingFile(const std::string& folder, const std::string& name)
    : final_(folder + "/" + name) {
  int error = 0;
  fd_ = CreateTemporary(folder, name, temporary_, error);
  if (fd_ < 0) throw NoFileIn(folder, error);
}

PendingFile::~PendingFile() {
  // No signal closes the descriptor once it is closed here.
  if (fd_ >= 0 && !temporary_.empty()) RemoveOnSignal(temporary_, -1);
  if (fd_ >= 0) close(fd_);
#ifdef _WIN32
  if (!temporary_.empty()) _wunlink(Wide(temporary_).c_str());
#else
  if (!temporary_.empty()) unlink(temporary_.c_str());
#endif
  if (!temporary_.empty()) KeepOnSignal();
}

void PendingFile::Write(std::string_view bytes) { WriteAll(fd_, bytes); }

void PendingFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  RemoveOnSignal(temporary_, -1);
  if (close(fd) != 0) throw WriteFailure{errno};
#ifdef _WIN32
  // The C runtime's rename keeps a file that is there already; this one replaces it.
  std::error_code error;
  std::filesystem::rename(Wide(temporary_), Wide(final_), error);
  if (error) throw WriteFailure{error.value()};
#else
  if (rename(temporary_.c_str(), final_.c_str()) != 0) throw WriteFailure{errno};
#endif
  temporary_.clear();
  KeepOnSignal();
}

void MakeFolder(const std::string& folder) {
#ifdef _WIN32
  if (_wmkdir(Wide(folder).c_str()) == 0) return;
  int error = errno;
  // Windows says "not found" where a file stands in place of a folder of the path.
  std::error_code ignored;
  const auto parent = std::filesystem::path(Wide(folder)).parent_path();
  if (error == ENOENT && std::filesystem::exists(parent, ignored) &&
      !std::filesystem::is_directory(parent, ignored))
    error = ENOTDIR;
#else
  if (mkdir(folder.c_str(), 0777) == 0) return;
  const int error = errno;
#endif
  struct stat st;
  if (error == EEXIST && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw NoFolder(folder, error);
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
#ifdef _WIN32
  // A drive (C:...) or a share (\\server\...).
  if ((path.size() >= 2 && path[1] == ':') || path.starts_with('\\')) return path;
#endif
  const std::string current = CurrentFolder();
  return current == "." ? std::string() : current + "/" + path;
}

std::string CurrentFolder() {
#ifdef _WIN32
  // Its wide name in UTF-8 (the C runtime's getcwd gives the ANSI code page's bytes).
  std::error_code failure;
  const std::u8string path = std::filesystem::current_path(failure).u8string();
  return failure ? std::string(".") : std::string(path.begin(), path.end());
#else
  // However long its path: the system's getcwd gives the longer ones too when it allocates.
  const std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  return path ? std::string(path.get()) : std::string(".");
#endif
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardError(std::string_view text) {
  try {
    WriteAll(STDERR_FILENO, text);
  } catch (const WriteFailure&) {
    // Nowhere left to tell it.
  }
}

}  // namespace host
