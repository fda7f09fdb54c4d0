// The printer channel: text goes to a printer device with `PrinterColumn` counting the bytes of
// the current printed line and an automatic end-of-line at `PrinterWidth` (80) columns. Bytes
// are collected and handed to the device in blocks; the result on paper and in `PrinterColumn`
// is the same as if they were sent one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/trap.h"

namespace console {

// What the device answers for the bytes it was given.
enum class PrinterStatus { Accepted, TimeOut, IoError, OutOfPaper };

// The error number of a failed status: 27 out of paper, 57 I/O error, 24 time-out.
int PrinterErrorNumber(PrinterStatus status);

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Offers `size` bytes. Sets `accepted` to how many were taken, in order, and returns
  // Accepted when all were, or the failure that stopped the rest.
  virtual PrinterStatus Send(const std::uint8_t* bytes, std::size_t size,
                             std::size_t& accepted) = 0;
};

// The device named by ANNUARIO_PRINTER (by default /dev/lp0): opened on first use for writing,
// non-blocking and appending.
std::unique_ptr<PrinterDevice> OpenSystemPrinter();

// The device or file at `path`, opened and driven as the system printer is: a device that
// cannot be opened answers TimeOut and is tried again at the next `Send`; a regular file is
// created (never anything under /dev/); a device that takes no byte for 5 seconds answers
// TimeOut.
std::unique_ptr<PrinterDevice> OpenPrinterAt(const std::string& path);

// The status of a failed write, read in order: out of paper, then I/O error, then time-out.
// `write_error` is the write's errno, or 0 when the device just took nothing for too long;
// `port_status` is the lp port status read after the failure, or -1 when none was read.
PrinterStatus PrinterFailure(int write_error, int port_status);

class Printer {
 public:
  // `device` is made when first needed; `break_check` tells whether a break request is pending
  // (and clears it); `end_program` ends the program.
  Printer(std::function<std::unique_ptr<PrinterDevice>()> device, std::function<bool()> break_check,
          std::function<void()> end_program);
  ~Printer();

  // Sends `text` without an end-of-line.
  void PrinterWrite(std::string_view text, const Where& where = Where::current());
  // Sends an end-of-line.
  void PrinterEndLine(const Where& where = Where::current());
  // Hands every collected byte to the device now.
  void PrinterFlush(const Where& where = Where::current());
  // Hands every collected byte to the device, ignoring a failure (the program is ending).
  void PrinterDrain();

  // The bytes counted on the current printed line.
  std::uint16_t PrinterColumn() const;
  static constexpr int kPrinterWidth = 80;
  // Collected bytes are handed to the device once there are this many.
  static constexpr std::size_t kPrinterBlock = 64 * 1024;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
