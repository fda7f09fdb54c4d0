// The printer channel: the block of collected bytes not yet handed to the device, the places of
// the end-of-lines and of the texts' starts among them, the column before the block and the
// column as if the block had been sent, and whether a printout is under way.
#include "console/printer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
// How much longer the device may print once a break request has been seen.
constexpr std::chrono::milliseconds kBreakGrace{500};

}  // namespace

struct Printer::State {
  std::function<std::unique_ptr<PrinterDevice>()> make_device;
  std::function<void()> check_break;
  std::function<bool()> break_pending;
  std::unique_ptr<PrinterDevice> device;

  // Bytes collected and not yet handed to the device: block[0, size). It is handed over as soon
  // as it holds kPrinterBlock bytes, and no single step adds more than a text's room on the
  // line and one end-of-line, so it never needs more than kCapacity.
  static constexpr std::size_t kCapacity = kPrinterBlock + 2 * kPrinterWidth;
  std::unique_ptr<std::uint8_t[]> block{new std::uint8_t[kCapacity]};
  std::size_t size = 0;
  // The index in `block` of the carriage return of each end-of-line, in order.
  std::vector<std::size_t> line_ends;
  // The index in `block` where the bytes of each text begin (its own end-of-line first, when
  // it does not fit), in order: the places where a break request is honoured.
  std::vector<std::size_t> text_starts;
  // The column after the bytes already handed to the device.
  std::uint16_t sent_column = 0;
  // The column as if `block` had been handed over too.
  std::uint16_t column = 0;
  // Whether bytes were offered to the device since the printout last ended.
  bool in_printout = false;

  // Hands the block to the device when it is full.
  void FlushIfFull(const Where& where) {
    if (size >= kPrinterBlock) Flush(where);
  }

  // Collects an end-of-line.
  void CollectEndLine(const Where& where) {
    line_ends.push_back(size);
    block[size++] = kCarriageReturn;
    block[size++] = kLineFeed;
    column = 0;
    FlushIfFull(where);
  }

  // Collects the bytes of a text as counted bytes, ending the line whenever it reaches the
  // width.
  void CollectText(std::string_view text, const Where& where) {
    while (!text.empty()) {
      const std::size_t n = std::min<std::size_t>(text.size(), kPrinterWidth - column);
      std::memcpy(block.get() + size, text.data(), n);
      size += n;
      text.remove_prefix(n);
      column = static_cast<std::uint16_t>(column + n);
      if (column >= kPrinterWidth) {
        CollectEndLine(where);
      } else {
        FlushIfFull(where);
      }
    }
  }

  // The column after the first `accepted` bytes of the block: counted bytes add one, an
  // end-of-line goes back to 0 only when both its bytes were accepted.
  std::uint16_t Replay(std::size_t accepted) const {
    std::uint16_t col = sent_column;
    std::size_t from = 0;
    for (std::size_t cr : line_ends) {
      if (cr >= accepted) break;
      col = static_cast<std::uint16_t>(col + (cr - from));
      from = cr + 2;
      if (from > accepted) return col;  // the carriage return went, the line feed did not
      col = 0;
    }
    return static_cast<std::uint16_t>(col + (accepted - from));
  }

  // Hands the block to the device and forgets it; after a failure, or a stop, the column is
  // the one left by the bytes the device took. Sets `broke` when a break request stopped the
  // hand-over: once one is seen between device writes, the device goes on to the start of the
  // next text and no further, for at most kBreakGrace. With `break_seen` the request is known
  // before the start and the whole block is owed, within the same grace.
  PrinterStatus Hand(bool& broke, bool break_seen = false) {
    using Clock = std::chrono::steady_clock;
    broke = break_seen;
    if (size == 0) return PrinterStatus::Accepted;
    if (!device) device = make_device();
    in_printout = true;
    std::size_t end = size;
    Clock::time_point deadline = Clock::now() + kBreakGrace;
    auto offer_end = [&](std::size_t accepted) {
      if (!broke && break_pending && break_pending()) {
        broke = true;
        const auto next = std::lower_bound(text_starts.begin(), text_starts.end(), accepted);
        end = next != text_starts.end() ? *next : size;
        deadline = Clock::now() + kBreakGrace;
      }
      return broke && Clock::now() >= deadline ? accepted : end;
    };
    std::size_t accepted = 0;
    const PrinterStatus status = device->Send(block.get(), size, accepted, offer_end);
    accepted = std::min(accepted, size);
    if (status != PrinterStatus::Accepted || accepted < size) column = Replay(accepted);
    sent_column = column;
    size = 0;
    line_ends.clear();
    text_starts.clear();
    return status;
  }

  // Hands the block to the device: a break request that stopped it ends the program; a
  // failure of the device is raised at `where`.
  void Flush(const Where& where) {
    bool broke = false;
    const PrinterStatus status = Hand(broke);
    if (broke && check_break) check_break();
    if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status), where);
  }

  // Tells the device that the printout has ended, once, when bytes were offered since the
  // last end.
  PrinterStatus End() {
    if (!in_printout) return PrinterStatus::Accepted;
    in_printout = false;
    return device->EndPrintout();
  }
};

Printer::Printer(std::function<std::unique_ptr<PrinterDevice>()> device,
                 std::function<void()> check_break, std::function<bool()> break_pending)
    : state_(std::make_unique<State>()) {
  state_->make_device = std::move(device);
  state_->check_break = std::move(check_break);
  state_->break_pending = std::move(break_pending);
}

Printer::~Printer() { PrinterDrain(); }

void Printer::PrinterWrite(std::string_view text, const Where& where) {
  State& s = *state_;
  if (s.break_pending && s.break_pending()) {
    // The texts collected so far are owed to the paper, as far as the grace allows.
    bool broke = false;
    s.Hand(broke, /*break_seen=*/true);
  }
  if (s.check_break) s.check_break();
  if (text.empty()) return;
  s.text_starts.push_back(s.size);
  if (s.column + text.size() > static_cast<std::size_t>(kPrinterWidth)) s.CollectEndLine(where);
  s.CollectText(text, where);
}

void Printer::PrinterEndLine(const Where& where) {
  state_->CollectEndLine(where);
  state_->Flush(where);
}

void Printer::PrinterFlush(const Where& where) { state_->Flush(where); }

void Printer::PrinterEndPrintout(const Where& where) {
  state_->Flush(where);
  const PrinterStatus status = state_->End();
  if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status), where);
}

void Printer::PrinterDrain() {
  bool broke = false;
  state_->Hand(broke);
  state_->End();
}

std::uint16_t Printer::PrinterColumn() const { return state_->column; }

}  // namespace console
