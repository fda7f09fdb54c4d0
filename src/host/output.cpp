// The export's writes: descriptors written whole, the temporary file and its rename, the
// folder, the absolute path of a folder named on the command line, and the terminal test.
#include "host/output.h"

#include <unistd.h>

#include <cerrno>

#include "host/file_system.h"
#include "host/standard_text.h"
#include "host/temporary.h"

namespace host {

namespace {

// Writes all of `bytes` to `fd`; throws `WriteFailure` when it cannot.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteFailure{errno};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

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
  if (fd_ >= 0) CloseDescriptor(fd_);
  if (!temporary_.empty()) {
    RemoveFile(temporary_);
    KeepOnSignal();
  }
}

void PendingFile::Write(std::string_view bytes) { WriteAll(fd_, bytes); }

void PendingFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  RemoveOnSignal(temporary_, -1);
  if (const int error = CloseDescriptor(fd)) throw WriteFailure{error};
  if (const int error = RenameReplacing(temporary_, final_)) throw WriteFailure{error};
  temporary_.clear();
  KeepOnSignal();
}

void MakeFolder(const std::string& folder) {
  const int error = MakeOneFolder(folder);
  if (error == 0 || (error == EEXIST && IsFolder(folder))) return;
  throw NoFolder(folder, error);
}

std::string AbsolutePath(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  int error = 0;
  const std::string folder = CurrentFolderPath(error);
  return error == 0 ? folder + "/" + path : std::string();
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardError(std::string_view text) {
  WriteText(kStandardError, text);  // nowhere left to tell it when that fails
}

}  // namespace host
