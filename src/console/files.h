// The sequential input files: an open-file table of small file numbers, each open for reading
// with its own buffer and read position. Lines end at CR (LFs after it are skipped), fields at
// commas, the data at the end of the file or at the first Ctrl-Z; strings hold at most 255
// bytes. Every failure raises its numbered error through the trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/devices.h"
#include "console/trap.h"

namespace console {

class Files {
 public:
  // Files are opened on `system`. A read that waits for a file that has nothing to send yet (a
  // FIFO, a device) looks at `console`'s break request when the wait begins, after every signal
  // that interrupts it and at least every 200 ms, and ends the program on one.
  Files(FileSystem& system, Console& console);
  // Files without a console, where no break request can come (the export, which runs without
  // a terminal: Ctrl+C ends it as it ends any command).
  explicit Files(FileSystem& system);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Opens `name` (upper-cased, cut at 255 bytes) for input as file `number`.
  void FileOpenInput(int number, const std::string& name);
  // Reads the next line, without its ending CR and the LFs after it.
  std::string FileReadLine(int number);
  // Reads the next line into `line`, reusing its storage.
  void FileReadLine(int number, std::string& line);
  // Reads the next numeric field, as the nearest single-precision number.
  float FileReadNumber(int number);
  // Reads the next string field, without its enclosing double quotes.
  std::string FileReadString(int number);
  // -1 when no data is left in file `number`, 0 otherwise.
  int FileAtEnd(int number);
  // Skips the blanks that a field read of file `number` would skip first; -1 when the end of
  // data follows them, so that no field is left to read, 0 otherwise.
  int FileAtEndOfFields(int number);
  // Closes file `number`; a number that is not open is ignored.
  void FileClose(int number);
  // Closes every open file.
  void FileCloseAll();

  // Whether file `number` is open.
  bool IsOpen(int number) const;
  // The folder that names are looked up in, for messages.
  std::string Folder() const { return system_.CurrentFolder(); }

  // The most bytes one read of a file takes; a regular file is read in blocks of this size at
  // offsets that are multiples of it, into a buffer that begins on a page.
  static constexpr std::size_t kBufferSize = 256 * 1024;

 private:
  struct OpenFile;
  OpenFile& Get(int number);
  FileSystem& system_;
  Console* console_;
  std::map<int, std::unique_ptr<OpenFile>> open_;
  // The file the last operation used, found again without a look-up.
  int last_number_ = 0;
  OpenFile* last_ = nullptr;
};

}  // namespace console
