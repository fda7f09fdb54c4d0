// The look-ups between printer statuses, error numbers and causes.
#include "console/printer_device.h"

namespace console {

const PrinterCause& CauseOf(PrinterStatus status) {
  for (const PrinterCause& cause : kPrinterCauses)
    if (cause.status == status) return cause;
  return kPrinterCauses[2];  // Accepted is no failure; it is never asked for
}

const PrinterCause* PrinterCauseOf(int number) {
  for (const PrinterCause& cause : kPrinterCauses)
    if (cause.number == number) return &cause;
  return nullptr;
}

}  // namespace console
