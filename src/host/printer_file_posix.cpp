// The file or character-device printer: one file descriptor on the path it was given, opened
// on first use for writing, without waiting, appending; the lp port status read after a failed
// write.
#include "host/printer_file.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "host/descriptor_writer.h"
#include "host/signals.h"

namespace host {

namespace {

// Whether `path` names something under /dev/, where nothing is ever created.
bool UnderDev(const std::string& path) {
  namespace fs = std::filesystem;
  auto in_dev = [](const fs::path& p) {
    const std::string s = p.lexically_normal().string();
    return s == "/dev" || s == "/dev/" || s.starts_with("/dev/");
  };
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return in_dev(path);
  if (in_dev(absolute)) return true;
  const fs::path parent = fs::weakly_canonical(absolute.parent_path(), ec);
  return !ec && in_dev(parent);
}

class FilePrinter final : public PrinterDevice {
 public:
  FilePrinter(std::string path, std::chrono::milliseconds stall)
      : path_(std::move(path)), stall_(stall) {}
  ~FilePrinter() override {
    if (fd_ >= 0) close(fd_);
  }

  // Writes the bytes, waiting for a device that is busy until it takes nothing for the stall
  // limit; asks `offer_end` after each write that left bytes over and before each wait.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const console::PrinterOfferEnd& offer_end) override;

 private:
  // Opens the device; false when it cannot be opened now.
  bool Open();
  // The lp port status of the device, or -1 when it is no lp port or the status is unreadable.
  int PortStatus() const;

  std::string path_;
  std::chrono::milliseconds stall_;
  int fd_ = -1;
  bool lp_port_ = false;
};

bool FilePrinter::Open() {
  int flags = O_WRONLY | O_NONBLOCK | O_APPEND | O_CLOEXEC | O_NOCTTY;
  if (!UnderDev(path_)) flags |= O_CREAT;
  int fd;
  do {
    fd = open(path_.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  lp_port_ = known && S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_MAJOR;
  fd_ = fd;
  return true;
}

int FilePrinter::PortStatus() const {
  if (!lp_port_) return -1;
  int status = 0;
  if (ioctl(fd_, LPGETSTATUS, &status) != 0) return -1;
  return status & 0xFF;
}

PrinterStatus FilePrinter::Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                                const console::PrinterOfferEnd& offer_end) {
  accepted = 0;
  if (fd_ < 0 && !Open()) return PrinterStatus::TimeOut;
  const WriteEnd end = WriteOffer(fd_, bytes, size, accepted, offer_end, stall_);
  switch (end.kind) {
    case WriteEnd::Done:
      return PrinterStatus::Accepted;
    case WriteEnd::Stalled:
      return PrinterFailure(0, PortStatus());
    case WriteEnd::Failed:
      break;
  }
  return PrinterFailure(end.error, PortStatus());
}

}  // namespace

PrinterStatus PrinterFailure(int write_error, int port_status) {
  const bool port_read = port_status >= 0;
  if (write_error == ENOSPC || write_error == EFBIG || write_error == EDQUOT ||
      (port_read && (port_status & LP_POUTPA))) {
    return PrinterStatus::OutOfPaper;
  }
  // The port's error line is active low.
  if (write_error != 0 || (port_read && !(port_status & LP_PERRORP))) {
    return PrinterStatus::IoError;
  }
  return PrinterStatus::TimeOut;
}

std::unique_ptr<PrinterDevice> OpenPrinterAt(const std::string& path,
                                             std::chrono::milliseconds stall) {
  IgnoreBrokenPipes();
  return std::make_unique<FilePrinter>(path, stall);
}

}  // namespace host
