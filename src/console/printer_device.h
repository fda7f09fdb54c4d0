// What a printer device is to the printer channel: something that takes bytes in order and
// answers, for what it was offered, how many it took and why it stopped, and that is told when
// a printout ends (a command printer hands it on as one job then). Also the three causes
// of a failed printout, each with the error number it raises and the words the failed-printing
// message gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/trap.h"

namespace console {

// What the device answers for the bytes it was given.
enum class PrinterStatus { Accepted, TimeOut, IoError, OutOfPaper };

// Why a printout failed: the status, the error number raised for it and the cause as the
// failed-printing message names it.
struct PrinterCause {
  PrinterStatus status;
  int number;
  std::string_view text;
};

inline constexpr PrinterCause kPrinterCauses[] = {
    {PrinterStatus::OutOfPaper, kOutOfPaper, "CARTA ESAURITA"},
    {PrinterStatus::IoError, kDeviceIoError, "ERRORE DELLA STAMPANTE"},
    {PrinterStatus::TimeOut, kDeviceTimeOut, "STAMPANTE NON PRONTA"},
};

// The cause of a failed status.
const PrinterCause& CauseOf(PrinterStatus status);

// The cause whose error number is `number`, or nullptr when `number` is no printer error.
const PrinterCause* PrinterCauseOf(int number);

// The error number of a failed status.
inline int PrinterErrorNumber(PrinterStatus status) { return CauseOf(status).number; }

// Asked by a device while it takes an offer, with the count of bytes taken so far: where the
// offer ends now, at or after that count. Past the end the device takes nothing more.
using PrinterOfferEnd = std::function<std::size_t(std::size_t accepted)>;

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Offers `size` bytes. Sets `accepted` to how many were taken, in order, and returns
  // Accepted when all were, or the failure that stopped the rest. A device that takes the
  // bytes in several writes asks `offer_end` (when set) between them and at least every 100 ms
  // while it waits, and stops with Accepted once it has taken the bytes up to the end given.
  virtual PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                             const PrinterOfferEnd& offer_end) = 0;
  // Ends the printout that the bytes sent since the last end belong to. Accepted, or the
  // failure known only now. Files and character devices have nothing to do.
  virtual PrinterStatus EndPrintout() { return PrinterStatus::Accepted; }
};

}  // namespace console
