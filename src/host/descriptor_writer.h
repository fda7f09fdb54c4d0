// The one loop that writes a printer device's bytes to a non-blocking file descriptor (a file,
// a character device, the pipe to a command): it writes what it may, waits for a busy device in
// short slices, asks the printer channel between writes where the offer ends now, and gives up
// when the device has taken nothing for the stall limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "console/printer_device.h"

namespace host {

// How a write of an offer ended.
struct WriteEnd {
  enum Kind {
    Done,     // every byte up to the end of the offer was written
    Stalled,  // the device took nothing for the stall limit
    Failed,   // a write or a wait failed with `error`
  };
  Kind kind = Done;
  int error = 0;
};

// Writes `bytes[0, size)` to `fd`, setting `accepted` to how many were written, in order. Asks
// `offer_end` (when set) after each write that left bytes over and before each wait of at most
// 100 ms, and stops once the bytes up to the end it gives are written.
WriteEnd WriteOffer(int fd, const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                    const console::PrinterOfferEnd& offer_end, std::chrono::milliseconds stall);

// The milliseconds left until `deadline`, rounded up, never below 0: a timeout for poll().
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace host
