// The printer device that is a file or a character device (the parallel port, a USB printer,
// a FIFO, a regular file).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "console/printer_device.h"

namespace host {

using console::PrinterDevice;
using console::PrinterStatus;

// How long a device may take no byte before it counts as a time-out.
inline constexpr std::chrono::milliseconds kFileStallLimit{5000};

// The device or file at `path`, opened on first use for writing, non-blocking and appending:
// a device that cannot be opened answers TimeOut and is tried again at the next `Send`; a
// regular file is created (never anything under /dev/); a device that takes no byte for
// `stall` answers TimeOut.
std::unique_ptr<PrinterDevice> OpenPrinterAt(const std::string& path,
                                             std::chrono::milliseconds stall = kFileStallLimit);

// The status of a failed write, read in order: out of paper, then I/O error, then time-out.
// `write_error` is the write's errno, or 0 when the device just took nothing for too long;
// `port_status` is the lp port status read after the failure, or -1 when none was read.
PrinterStatus PrinterFailure(int write_error, int port_status);

}  // namespace host
