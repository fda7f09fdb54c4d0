// The write loop of the printer devices, on write(2) and poll(2).
#include "host/descriptor_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait for a busy device before the channel is asked again where the offer ends.
constexpr std::chrono::milliseconds kWaitSlice{100};
// The pause before writing again to a device that said it was ready and then took nothing.
constexpr std::chrono::milliseconds kRetryPause{10};

}  // namespace

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

WriteEnd WriteOffer(int fd, const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                    const console::PrinterOfferEnd& offer_end, std::chrono::milliseconds stall) {
  accepted = 0;
  // Where the offer ends now, as the channel says between writes.
  auto offer = [&] { return offer_end ? std::min(offer_end(accepted), size) : size; };
  std::size_t end = size;
  Clock::time_point last_taken = Clock::now();
  bool said_ready = false;
  while (accepted < end) {
    const ssize_t n = write(fd, bytes + accepted, end - accepted);
    if (n > 0) {
      accepted += static_cast<std::size_t>(n);
      last_taken = Clock::now();
      said_ready = false;
      if (accepted < end) end = offer();
      continue;
    }
    if (n < 0 && errno == EINTR) {
      end = offer();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {WriteEnd::Failed, errno};
    // Busy: wait until the device can take more, for at most the rest of the stall limit, in
    // slices after each of which the channel is asked again where the offer ends.
    const Clock::time_point deadline = last_taken + stall;
    if (Clock::now() >= deadline) return {WriteEnd::Stalled, 0};
    end = offer();
    if (accepted >= end) break;
    if (said_ready) {
      std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), kRetryPause));
      said_ready = false;
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, MillisecondsUntil(std::min(deadline, Clock::now() + kWaitSlice)));
    if (r > 0) said_ready = true;
    if (r < 0 && errno != EINTR) return {WriteEnd::Failed, errno};
  }
  return {WriteEnd::Done, 0};
}

}  // namespace host
