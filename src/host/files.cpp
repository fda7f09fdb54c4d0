// A file read through its descriptor, the current folder as messages name it, and the entry
// into the yearbook's folder.
#include "host/files.h"

#include "console/messages.h"
#include "host/file_system.h"

namespace host {

namespace {

// Owns the descriptor from construction on and closes it when destroyed; a copy would close the
// same number twice, perhaps after it had been given to another file, so copying is deleted.
class DiskFile final : public console::InputFile {
 public:
  DiskFile(int fd, bool may_wait, std::uint64_t size) : fd_(fd), may_wait_(may_wait), size_(size) {}
  ~DiskFile() override { CloseDescriptor(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  long Read(char* to, std::size_t size) override { return ReadSome(fd_, to, size, may_wait_); }
  void WaitForData(int milliseconds) override { WaitToRead(fd_, milliseconds); }
  bool MayWait() const override { return may_wait_; }
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  bool may_wait_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<console::InputFile> DescriptorFile(int fd, bool may_wait, std::uint64_t size) {
  return std::make_unique<DiskFile>(fd, may_wait, size);
}

// For "a/b.txt" the slash is at 1 and "a" is tested; "b.txt" has no slash and "/b.txt" has it at
// 0, so neither counts as lacking its folder. A file standing in place of the folder counts as
// missing too.
bool FolderOfPathMissing(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash != std::string::npos && slash != 0 && !IsFolder(path.substr(0, slash));
}

std::string DiskFiles::CurrentFolder() const {
  int error = 0;
  const std::string path = CurrentFolderPath(error);
  if (error == 0) return console::Printable(path);
  // On failure the result is wording for a message and no path, so it must not be used to open
  // anything.
  return "corrente, di cui non si può avere il nome (" + console::SystemErrorText(error) + ")";
}

std::string EnterFolder(const std::string& folder) {
  const int error = ChangeFolder(folder);
  return error == 0 ? "" : console::SystemErrorText(error);
}

}  // namespace host
