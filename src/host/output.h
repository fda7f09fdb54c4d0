// Where the export's bytes go, and the few things it asks of the operating system: standard
// output, a file that takes its final name only once it is whole, the folder of the files, and
// whether standard error is a terminal.
#pragma once

#include <string>
#include <string_view>

namespace host {

// A write that failed, with the system's error number (`console::SystemErrorText` words it),
// and the cause in words where the number alone would mislead (a symbolic link to nothing, a
// folder that takes no new files).
struct WriteFailure {
  int error;
  std::string_view words = {};
};

class Output {
 public:
  virtual ~Output() = default;
  // Writes all of `bytes`; throws `WriteFailure` when it cannot.
  virtual void Write(std::string_view bytes) = 0;
};

// Standard output.
class StandardOutput : public Output {
 public:
  void Write(std::string_view bytes) override;
};

// A file being written in `folder` under a temporary name, beside the final `name`: `Commit`
// gives it its name; a file that is not committed is removed when the object goes, or when a
// Ctrl+C, SIGTERM or SIGHUP ends the program meanwhile, so that no part of a file ever stands
// under its final name nor stays behind. The temporary name cannot be guessed and is made
// anew, so that nothing planted in the folder (a symbolic link above all) is ever written.
class PendingFile : public Output {
 public:
  // Creates the temporary file; throws `WriteFailure` when it cannot.
  PendingFile(const std::string& folder, const std::string& name);
  ~PendingFile() override;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  void Write(std::string_view bytes) override;
  // Closes the file and renames it to its final name; throws `WriteFailure` when it cannot.
  void Commit();

 private:
  int fd_ = -1;
  std::string temporary_;
  std::string final_;
};

// Makes `folder` when it does not exist yet (its parent must); throws `WriteFailure` when it
// cannot, or when `folder` is there but is no folder.
void MakeFolder(const std::string& folder);

// `path` as an absolute path: relative ones are taken from the current directory now; empty
// for a relative one when the current directory cannot be named (it was removed).
std::string AbsolutePath(const std::string& path);

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();
// Whether standard output is a terminal.
bool StandardOutputIsTerminal();

// Writes `text` on standard error as it is.
void WriteStandardError(std::string_view text);

}  // namespace host
