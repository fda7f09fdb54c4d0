// The printer channel: text goes to a printer device with `PrinterColumn` counting the bytes of
// the current printed line and an automatic end-of-line at `PrinterWidth` (80) columns. Bytes
// are collected and handed to the device in blocks; the result on paper and in `PrinterColumn`
// is the same as if they were sent one by one. A break request counts while a block goes out:
// the device then prints on to the start of the next text, for at most half a second more, and
// the rest of the block is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/printer_device.h"
#include "console/trap.h"

namespace console {

class Printer {
 public:
  // `device` is made when first needed. `console`'s break request is looked at before each text
  // and while a block goes out; the program ends on one.
  Printer(std::function<std::unique_ptr<PrinterDevice>()> device, Console& console);
  // Drains: what the channel still holds goes out, and the printout ends.
  ~Printer();

  // Sends `text` without an end-of-line.
  void PrinterWrite(std::string_view text);
  // Sends an end-of-line.
  void PrinterEndLine();
  // Hands every collected byte to the device now.
  void PrinterFlush();
  // Hands every collected byte to the device and ends the printout (a command printer's job
  // goes out now), raising the first failure of either.
  void PrinterEndPrintout();
  // Hands every collected byte to the device and ends the printout, ignoring a failure (the
  // printout was left by an error, or the program is ending); a break request stops it as it
  // stops any hand-over, and stays pending.
  void PrinterDrain();

  // The bytes counted on the current printed line.
  std::uint16_t PrinterColumn() const;
  static constexpr int kPrinterWidth = 80;
  // Collected bytes are handed to the device once a text brings them to this many or more.
  static constexpr std::size_t kPrinterBlock = 256 * 1024;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
