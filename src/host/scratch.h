// A folder of the program's own for one file that a library writes by its name (the
// workbook): made anew under an unpredictable name, open to its owner only, with the file
// made in it before the library opens it, so that no name planted beforehand, a symbolic link
// or another file, is ever followed or overwritten. The file then takes its final name by a
// rename, or is copied to an output. The folder and what is in it go when the object goes,
// and also when SIGINT, SIGTERM or SIGHUP ends the process meanwhile (on Windows: Ctrl+C,
// Ctrl+Break or the console window closed).
#pragma once

#include <string>

#include "host/output.h"

namespace host {

class ScratchFolder {
 public:
  // Makes the folder in `parent`, or in the system's folder for temporary files when `parent`
  // is empty, and the file `name` in it, empty; throws `WriteFailure` when it cannot.
  ScratchFolder(const std::string& parent, const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder and the file, as the library's calls take their names (on Windows in the
  // code page of the C runtime's narrow calls).
  const std::string& Folder() const { return folder_; }
  const std::string& File() const { return file_; }

  // Gives the file the name `target` (UTF-8), replacing a file of that name; the folder is
  // then removed. Throws `WriteFailure` when it cannot.
  void MoveTo(const std::string& target);

  // Copies the file to `out`; throws `WriteFailure` when it cannot read it or `out` fails.
  void CopyTo(Output& out);

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace host
