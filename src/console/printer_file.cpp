// The file or character-device printer: one file descriptor on the path it was given, opened
// on first use for writing, without waiting, appending; for a regular file, where its end
// stands; the lp port status read after a failed write.
#include "console/printer_file.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace console {

namespace {

// How long a device may take no byte before it counts as a time-out.
constexpr std::chrono::milliseconds kStallLimit{5000};
// The pause before asking again a device that says it is ready but takes nothing.
constexpr std::chrono::milliseconds kRetryPause{10};
// The longest wait for a busy device before the channel is asked again where the offer ends.
constexpr std::chrono::milliseconds kWaitSlice{100};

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
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (fd_ >= 0) close(fd_);
  }

  // Writes the bytes, waiting for a device that is busy until it takes nothing for 5 seconds;
  // asks `offer_end` after each write that left bytes over and before each wait.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const PrinterOfferEnd& offer_end) override;
  // The size of a regular file, as far as this printer has written it; 0 for anything else.
  std::uint64_t Offset() const override { return offset_; }

 private:
  // Opens the device; false when it cannot be opened now.
  bool Open();
  // The lp port status of the device, or -1 when it is no lp port or the status is unreadable.
  int PortStatus() const;

  std::string path_;
  int fd_ = -1;
  bool lp_port_ = false;
  bool regular_ = false;
  std::uint64_t offset_ = 0;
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
  regular_ = known && S_ISREG(st.st_mode);
  offset_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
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
                                const PrinterOfferEnd& offer_end) {
  using Clock = std::chrono::steady_clock;
  accepted = 0;
  if (fd_ < 0 && !Open()) return PrinterStatus::TimeOut;
  // Where the offer ends now, as the channel says between writes.
  auto offer = [&] { return offer_end ? std::min(offer_end(accepted), size) : size; };
  std::size_t end = size;
  Clock::time_point last_taken = Clock::now();
  bool said_ready = false;
  while (accepted < end) {
    const ssize_t n = write(fd_, bytes + accepted, end - accepted);
    if (n > 0) {
      accepted += static_cast<std::size_t>(n);
      if (regular_) offset_ += static_cast<std::uint64_t>(n);
      last_taken = Clock::now();
      said_ready = false;
      if (accepted < end) end = offer();
      continue;
    }
    if (n < 0 && errno == EINTR) {
      end = offer();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return PrinterFailure(errno, PortStatus());
    }
    // Busy: wait until the device can take more, for at most the rest of the stall limit, in
    // slices after each of which the channel is asked again where the offer ends.
    auto left = kStallLimit -
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_taken);
    if (left <= std::chrono::milliseconds::zero()) return PrinterFailure(0, PortStatus());
    end = offer();
    if (accepted >= end) break;
    if (said_ready) {
      std::this_thread::sleep_for(std::min(left, kRetryPause));
      said_ready = false;
      continue;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(std::min(left, kWaitSlice).count()) + 1);
    if (r > 0) said_ready = true;
    if (r < 0 && errno != EINTR) return PrinterFailure(errno, PortStatus());
  }
  return PrinterStatus::Accepted;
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

std::unique_ptr<PrinterDevice> OpenPrinterAt(const std::string& path) {
  IgnoreBrokenPipes();
  return std::make_unique<FilePrinter>(path);
}

}  // namespace console
