// The printer channel: the block of collected bytes not yet handed to the device, the places of
// the end-of-lines and of the texts' starts among them, the column before the block and the
// column as if the block had been sent, and whether a printout is under way.
#include "console/printer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::size_t kWidth = Printer::kPrinterWidth;
constexpr std::size_t kBlock = Printer::kPrinterBlock;
// Room behind a full block for the text that filled it; only a longer text is handed over in
// the middle.
constexpr std::size_t kSlack = 4096;
// How much longer the device may print once a break request has been seen.
constexpr std::chrono::milliseconds kBreakGrace{500};

}  // namespace

struct Printer::State {
  std::function<std::unique_ptr<PrinterDevice>()> make_device;
  Console* console = nullptr;
  std::unique_ptr<PrinterDevice> device;

  // Bytes collected and not yet handed to the device: block[0, size). The block is handed over
  // once a text brings it to kBlock bytes or more.
  static constexpr std::size_t kCapacity = kBlock + kSlack;
  std::unique_ptr<std::uint8_t[]> block{new std::uint8_t[kCapacity]};
  std::size_t size = 0;
  // The index in the block of the line feed of each end-of-line, in order.
  std::vector<std::size_t> line_feeds;
  // The index in the block where the bytes of each text begin (its own end-of-line first, when
  // it does not fit), in order: the places where a break request is honoured.
  std::vector<std::size_t> text_starts;
  // The column after the bytes already handed to the device.
  std::uint16_t sent_column = 0;
  // The column as if the block had been handed over too.
  std::uint16_t column = 0;
  // Whether bytes were offered to the device since the printout last ended.
  bool in_printout = false;

  // Makes room for `n` more bytes, handing the block over first when they would not fit.
  void Reserve(std::size_t n) {
    if (size + n > kCapacity) Flush();
  }

  // Collects an end-of-line.
  void CollectEndLine() {
    Reserve(2);
    block[size] = kCarriageReturn;
    block[size + 1] = kLineFeed;
    line_feeds.push_back(size + 1);
    size += 2;
    column = 0;
  }

  // Collects the bytes of a text as counted bytes, ending the line whenever it reaches the
  // width.
  void CollectText(std::string_view text) {
    while (!text.empty()) {
      const std::size_t n = std::min<std::size_t>(text.size(), kWidth - column);
      Reserve(n);
      std::memcpy(block.get() + size, text.data(), n);
      size += n;
      text.remove_prefix(n);
      column = static_cast<std::uint16_t>(column + n);
      if (column >= kWidth) CollectEndLine();
    }
  }

  // Collects `text` as a text of its own, as `PrinterWrite` does after the break check.
  void CollectWrite(std::string_view text) {
    text_starts.push_back(size);
    if (column + text.size() > kWidth) CollectEndLine();
    CollectText(text);
  }

  // The column after the first `accepted` bytes of the block: counted bytes add one, an
  // end-of-line goes back to 0 only when both its bytes were accepted.
  std::uint16_t Replay(std::size_t accepted) const {
    // The first end-of-line whose line feed did not go; every one before it went whole.
    const auto cut = std::lower_bound(line_feeds.begin(), line_feeds.end(), accepted);
    const std::size_t col = cut == line_feeds.begin() ? sent_column : 0;
    const std::size_t from = cut == line_feeds.begin() ? 0 : cut[-1] + 1;
    if (cut == line_feeds.end()) return static_cast<std::uint16_t>(col + (accepted - from));
    // Its carriage return may have gone: the bytes before it count.
    const std::size_t counted_to = std::min(accepted, *cut - 1);
    return static_cast<std::uint16_t>(col + (counted_to > from ? counted_to - from : 0));
  }

  // Hands the block to the device and forgets it; after a failure, or a stop, the column is
  // the one left by the bytes the device took. Sets `broke` when a break request stopped the
  // hand-over: once one is seen between device writes, the device goes on to the start of the
  // next text and no further, for at most kBreakGrace. With `break_seen` the request is known
  // before the start and the whole block is owed, within the same grace.
  PrinterStatus SendBlock(bool& broke, bool break_seen = false) {
    using Clock = std::chrono::steady_clock;
    broke = break_seen;
    if (size == 0) return PrinterStatus::Accepted;
    if (!device) device = make_device();
    in_printout = true;
    std::size_t end = size;
    Clock::time_point deadline = Clock::now() + kBreakGrace;
    auto offer_end = [&](std::size_t accepted) {
      if (!broke && console->BreakPending()) {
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
    line_feeds.clear();
    text_starts.clear();
    return status;
  }

  // Hands the block to the device: a break request that stopped it ends the program; a
  // failure of the device is raised.
  void Flush() {
    bool broke = false;
    const PrinterStatus status = SendBlock(broke);
    if (broke) throw console->BreakEnd();
    if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status));
  }

  // Ends the program for a pending break request, after handing over the texts collected so
  // far, which are owed to the paper as far as the grace allows.
  void CheckBreak() {
    if (!console->BreakPending()) return;
    bool broke = false;
    SendBlock(broke, /*break_seen=*/true);
    throw console->BreakEnd();
  }

  // Tells the device that the printout has ended, once, when bytes were offered since the
  // last end.
  PrinterStatus End() {
    if (!in_printout) return PrinterStatus::Accepted;
    in_printout = false;
    return device->EndPrintout();
  }
};

Printer::Printer(std::function<std::unique_ptr<PrinterDevice>()> device, Console& console)
    : state_(std::make_unique<State>()) {
  state_->make_device = std::move(device);
  state_->console = &console;
}

Printer::~Printer() { PrinterDrain(); }

void Printer::PrinterWrite(std::string_view text) {
  State& s = *state_;
  s.CheckBreak();
  if (text.empty()) return;
  s.CollectWrite(text);
  if (s.size >= kBlock) s.Flush();
}

void Printer::PrinterEndLine() {
  state_->CollectEndLine();
  state_->Flush();
}

void Printer::PrinterFlush() { state_->Flush(); }

void Printer::PrinterEndPrintout() {
  state_->Flush();
  const PrinterStatus status = state_->End();
  if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status));
}

void Printer::PrinterDrain() {
  bool broke = false;
  state_->SendBlock(broke);
  state_->End();
}

std::uint16_t Printer::PrinterColumn() const { return state_->column; }

}  // namespace console
