// The one fake printer of the tests: it keeps the paper it was given on a `Paper` that outlives
// it, takes bytes in writes of a chosen size while asking where the offer ends between them,
// fails from a chosen byte on (once, or for good), runs a hook once the paper reaches a length
// (a break request that comes while printing), and notes where each printout ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/printer_device.h"

namespace testing_support {

inline constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// What the fake printer has printed and how it behaves.
struct Paper {
  std::string bytes;
  int sends = 0;
  // The index of the first byte refused (counted over the whole run), and the answer then;
  // with `fail_once` the printer takes bytes again after that one failure.
  std::size_t fail_at = kNever;
  console::PrinterStatus failure = console::PrinterStatus::TimeOut;
  bool fail_once = false;
  // How many bytes one device write takes.
  std::size_t write_size = kNever;
  // Once the paper holds this many bytes, `on_paper` runs once.
  std::size_t event_at = kNever;
  std::function<void()> on_paper;
  // How many bytes stood on the paper at each end of a printout, and the answer to an end.
  std::vector<std::size_t> ends_at;
  console::PrinterStatus end_answer = console::PrinterStatus::Accepted;
};

class PaperPrinter : public console::PrinterDevice {
 public:
  explicit PaperPrinter(Paper& paper) : paper_(paper) {}

  console::PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                              const console::PrinterOfferEnd& offer_end) override {
    ++paper_.sends;
    accepted = 0;
    std::size_t end = size;
    while (accepted < end) {
      const std::size_t on_paper = paper_.bytes.size();
      if (on_paper >= paper_.fail_at) {
        if (paper_.fail_once) paper_.fail_at = kNever;
        return paper_.failure;
      }
      const std::size_t n =
          std::min({end - accepted, paper_.fail_at - on_paper, paper_.write_size});
      paper_.bytes.append(reinterpret_cast<const char*>(bytes) + accepted, n);
      accepted += n;
      if (paper_.bytes.size() >= paper_.event_at && paper_.on_paper) {
        paper_.event_at = kNever;
        paper_.on_paper();
      }
      if (accepted < end && offer_end) end = std::min(size, offer_end(accepted));
    }
    return console::PrinterStatus::Accepted;
  }

  console::PrinterStatus EndPrintout() override {
    paper_.ends_at.push_back(paper_.bytes.size());
    return paper_.end_answer;
  }

 private:
  Paper& paper_;
};

}  // namespace testing_support
