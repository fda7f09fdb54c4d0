// What a printer device is to the printer channel: something that takes bytes in order and
// answers, for what it was offered, how many it took and why it stopped. Also the three causes
// of a failed printout, each with the error number it raises and the words the failed-printing
// message gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    {PrinterStatus::OutOfPaper, 27, "CARTA ESAURITA"},
    {PrinterStatus::IoError, 57, "ERRORE DELLA STAMPANTE"},
    {PrinterStatus::TimeOut, 24, "STAMPANTE NON PRONTA"},
};

// The cause of a failed status.
const PrinterCause& CauseOf(PrinterStatus status);

// The cause whose error number is `number`, or nullptr when `number` is no printer error.
const PrinterCause* PrinterCauseOf(int number);

// The error number of a failed status: 27 out of paper, 57 I/O error, 24 time-out.
inline int PrinterErrorNumber(PrinterStatus status) { return CauseOf(status).number; }

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Offers `size` bytes. Sets `accepted` to how many were taken, in order, and returns
  // Accepted when all were, or the failure that stopped the rest.
  virtual PrinterStatus Send(const std::uint8_t* bytes, std::size_t size,
                             std::size_t& accepted) = 0;
};

}  // namespace console
