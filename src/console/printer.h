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
  virtual PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted) = 0;
};

// The device named by ANNUARIO_PRINTER (by default /dev/lp0): opened on first use for writing,
// non-blocking and appending.
std::unique_ptr<PrinterDevice> OpenSystemPrinter();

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

  // The bytes counted on the current printed line.
  std::uint16_t PrinterColumn() const;
  static constexpr int kPrinterWidth = 80;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
