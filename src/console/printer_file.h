// The printer device that is a file or a character device (the parallel port, a USB printer,
// a FIFO, a regular file).
#pragma once

#include <memory>
#include <string>

#include "console/printer_device.h"

namespace console {

// The device or file at `path`, opened on first use for writing, non-blocking and appending:
// a device that cannot be opened answers TimeOut and is tried again at the next `Send`; a
// regular file is created (never anything under /dev/); a device that takes no byte for 5
// seconds answers TimeOut.
std::unique_ptr<PrinterDevice> OpenPrinterAt(const std::string& path);

// The status of a failed write, read in order: out of paper, then I/O error, then time-out.
// `write_error` is the write's errno, or 0 when the device just took nothing for too long;
// `port_status` is the lp port status read after the failure, or -1 when none was read.
PrinterStatus PrinterFailure(int write_error, int port_status);

}  // namespace console
