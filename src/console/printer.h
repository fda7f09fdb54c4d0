// The printer channel: text goes to a printer device with `PrinterColumn` counting the bytes of
// the current printed line and an automatic end-of-line at `PrinterWidth` (80) columns. Bytes
// are collected and handed to the device in blocks; the result on paper and in `PrinterColumn`
// is the same as if they were sent one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "console/printer_device.h"
#include "console/trap.h"

namespace console {

class Printer {
 public:
  // `device` is made when first needed; `check_break` is called before each text and ends the
  // program when a break request is pending.
  Printer(std::function<std::unique_ptr<PrinterDevice>()> device,
          std::function<void()> check_break);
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
