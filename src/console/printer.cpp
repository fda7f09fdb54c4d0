// The printer channel: the block of collected bytes not yet handed to the device, the places of
// the end-of-lines among them, the column before the block and the column as if the block had
// been sent. Below it, the system printer: one file descriptor, opened on first use.
#include "console/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

// How long a device may take no byte before it counts as a time-out.
constexpr std::chrono::milliseconds kStallLimit{5000};
// The pause before asking again a device that says it is ready but takes nothing.
constexpr std::chrono::milliseconds kRetryPause{10};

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

// Makes a write to a pipe whose reader went away fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

class SystemPrinter final : public PrinterDevice {
 public:
  explicit SystemPrinter(std::string path) : path_(std::move(path)) {}
  ~SystemPrinter() override {
    if (fd_ >= 0) close(fd_);
  }

  // Writes the bytes, waiting for a device that is busy until it takes nothing for 5 seconds.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted) override;

 private:
  // Opens the device; false when it cannot be opened now.
  bool Open();
  // The lp port status of the device, or -1 when it is no lp port or the status is unreadable.
  int PortStatus() const;

  std::string path_;
  int fd_ = -1;
  bool lp_port_ = false;
};

bool SystemPrinter::Open() {
  int flags = O_WRONLY | O_NONBLOCK | O_APPEND | O_CLOEXEC | O_NOCTTY;
  if (!UnderDev(path_)) flags |= O_CREAT;
  int fd;
  do {
    fd = open(path_.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st {};
  lp_port_ = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_MAJOR;
  fd_ = fd;
  return true;
}

int SystemPrinter::PortStatus() const {
  if (!lp_port_) return -1;
  int status = 0;
  if (ioctl(fd_, LPGETSTATUS, &status) != 0) return -1;
  return status & 0xFF;
}

PrinterStatus SystemPrinter::Send(const std::uint8_t* bytes, std::size_t size,
                                  std::size_t& accepted) {
  using Clock = std::chrono::steady_clock;
  accepted = 0;
  if (fd_ < 0 && !Open()) return PrinterStatus::TimeOut;
  Clock::time_point last_taken = Clock::now();
  bool said_ready = false;
  while (accepted < size) {
    const ssize_t n = write(fd_, bytes + accepted, size - accepted);
    if (n > 0) {
      accepted += static_cast<std::size_t>(n);
      last_taken = Clock::now();
      said_ready = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return PrinterFailure(errno, PortStatus());
    }
    // Busy: wait until the device can take more, for at most the rest of the stall limit.
    auto left = kStallLimit -
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_taken);
    if (left <= std::chrono::milliseconds::zero()) return PrinterFailure(0, PortStatus());
    if (said_ready) {
      std::this_thread::sleep_for(std::min(left, kRetryPause));
      said_ready = false;
      continue;
    }
    pollfd p{fd_, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (r > 0) said_ready = true;
    if (r < 0 && errno != EINTR) return PrinterFailure(errno, PortStatus());
  }
  return PrinterStatus::Accepted;
}

}  // namespace

int PrinterErrorNumber(PrinterStatus status) {
  switch (status) {
    case PrinterStatus::OutOfPaper:
      return 27;
    case PrinterStatus::IoError:
      return 57;
    case PrinterStatus::TimeOut:
      return 24;
    case PrinterStatus::Accepted:
      break;
  }
  return 0;
}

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
  return std::make_unique<SystemPrinter>(path);
}

std::unique_ptr<PrinterDevice> OpenSystemPrinter() {
  const char* name = std::getenv("ANNUARIO_PRINTER");
  return OpenPrinterAt(name != nullptr && *name != '\0' ? name : "/dev/lp0");
}

struct Printer::State {
  std::function<std::unique_ptr<PrinterDevice>()> make_device;
  std::function<bool()> break_check;
  std::function<void()> end_program;
  std::unique_ptr<PrinterDevice> device;

  // Bytes collected and not yet handed to the device: block[0, size). It is handed over as soon
  // as it holds kPrinterBlock bytes, and no single step adds more than a text's room on the
  // line and one end-of-line, so it never needs more than kCapacity.
  static constexpr std::size_t kCapacity = kPrinterBlock + 2 * kPrinterWidth;
  std::unique_ptr<std::uint8_t[]> block{new std::uint8_t[kCapacity]};
  std::size_t size = 0;
  // The index in `block` of the carriage return of each end-of-line, in order.
  std::vector<std::size_t> line_ends;
  // The column after the bytes already handed to the device.
  std::uint16_t sent_column = 0;
  // The column as if `block` had been handed over too.
  std::uint16_t column = 0;

  // Hands the block to the device when it is full.
  void FlushIfFull(const Where& where) {
    if (size >= kPrinterBlock) Flush(where);
  }

  // Collects an end-of-line.
  void CollectEndLine(const Where& where) {
    line_ends.push_back(size);
    block[size++] = kCarriageReturn;
    block[size++] = kLineFeed;
    column = 0;
    FlushIfFull(where);
  }

  // Collects the bytes of a text as counted bytes, ending the line whenever it reaches the
  // width.
  void CollectText(std::string_view text, const Where& where) {
    while (!text.empty()) {
      const std::size_t n = std::min<std::size_t>(text.size(), kPrinterWidth - column);
      std::memcpy(block.get() + size, text.data(), n);
      size += n;
      text.remove_prefix(n);
      column = static_cast<std::uint16_t>(column + n);
      if (column >= kPrinterWidth) {
        CollectEndLine(where);
      } else {
        FlushIfFull(where);
      }
    }
  }

  // The column after the first `accepted` bytes of the block: counted bytes add one, an
  // end-of-line goes back to 0 only when both its bytes were accepted.
  std::uint16_t Replay(std::size_t accepted) const {
    std::uint16_t col = sent_column;
    std::size_t from = 0;
    for (std::size_t cr : line_ends) {
      if (cr >= accepted) break;
      col = static_cast<std::uint16_t>(col + (cr - from));
      from = cr + 2;
      if (from > accepted) return col;  // the carriage return went, the line feed did not
      col = 0;
    }
    return static_cast<std::uint16_t>(col + (accepted - from));
  }

  // Hands the whole block to the device and forgets it; on a failure the column is the one
  // left by the bytes the device took.
  PrinterStatus Hand() {
    if (size == 0) return PrinterStatus::Accepted;
    if (!device) device = make_device();
    std::size_t accepted = 0;
    const PrinterStatus status = device->Send(block.get(), size, accepted);
    if (status != PrinterStatus::Accepted) column = Replay(std::min(accepted, size));
    sent_column = column;
    size = 0;
    line_ends.clear();
    return status;
  }

  // Hands the whole block to the device, raising the device's failure at `where`.
  void Flush(const Where& where) {
    const PrinterStatus status = Hand();
    if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status), where);
  }
};

Printer::Printer(std::function<std::unique_ptr<PrinterDevice>()> device,
                 std::function<bool()> break_check, std::function<void()> end_program)
    : state_(std::make_unique<State>()) {
  state_->make_device = std::move(device);
  state_->break_check = std::move(break_check);
  state_->end_program = std::move(end_program);
}

Printer::~Printer() { PrinterDrain(); }

void Printer::PrinterWrite(std::string_view text, const Where& where) {
  State& s = *state_;
  if (s.break_check && s.break_check()) {
    PrinterDrain();
    if (s.end_program) s.end_program();
    return;
  }
  if (text.empty()) return;
  if (s.column + text.size() > static_cast<std::size_t>(kPrinterWidth)) s.CollectEndLine(where);
  s.CollectText(text, where);
}

void Printer::PrinterEndLine(const Where& where) {
  state_->CollectEndLine(where);
  state_->Flush(where);
}

void Printer::PrinterFlush(const Where& where) { state_->Flush(where); }

void Printer::PrinterDrain() { state_->Hand(); }

std::uint16_t Printer::PrinterColumn() const { return state_->column; }

}  // namespace console
