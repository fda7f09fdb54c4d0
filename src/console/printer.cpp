// The printer channel: the block of collected bytes not yet handed to the device, the places of
// the end-of-lines among them, the column before the block and the column as if the block had
// been sent.
#include "console/printer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace console {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

}  // namespace

struct Printer::State {
  std::function<std::unique_ptr<PrinterDevice>()> make_device;
  std::function<void()> check_break;
  std::unique_ptr<PrinterDevice> device;

  // Bytes collected and not yet handed to the device: block[0, size). It is handed over as soon
  // as it holds kPrinterBlock bytes, and no single step adds more than a text's room on the
  // line and one end-of-line, so it never needs more than kCapacity.
  static constexpr std::size_t kCapacity = kPrinterBlock + 2 * kPrinterWidth;
  std::unique_ptr<std::uint8_t[]> block{new std::uint8_t[kCapacity]};
  std::size_t size = 0;
  // The index in `block` of the carriage return of each end-of-line, in order.
  std::vector<std::size_t> line_ends;
  // The column after the bytes already handed to the device.
  std::uint16_t sent_column = 0;
  // The column as if `block` had been handed over too.
  std::uint16_t column = 0;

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

  // Hands the whole block to the device and forgets it; on a failure the column is the one
  // left by the bytes the device took.
  PrinterStatus Hand() {
    if (size == 0) return PrinterStatus::Accepted;
    if (!device) device = make_device();
    std::size_t accepted = 0;
    const PrinterStatus status = device->Send(block.get(), size, accepted);
    if (status != PrinterStatus::Accepted) column = Replay(std::min(accepted, size));
    sent_column = column;
    size = 0;
    line_ends.clear();
    return status;
  }

  // Hands the whole block to the device, raising the device's failure at `where`.
  void Flush(const Where& where) {
    const PrinterStatus status = Hand();
    if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status), where);
  }
};

Printer::Printer(std::function<std::unique_ptr<PrinterDevice>()> device,
                 std::function<void()> check_break)
    : state_(std::make_unique<State>()) {
  state_->make_device = std::move(device);
  state_->check_break = std::move(check_break);
}

Printer::~Printer() { PrinterDrain(); }

void Printer::PrinterWrite(std::string_view text, const Where& where) {
  State& s = *state_;
  if (s.check_break) s.check_break();
  if (text.empty()) return;
  if (s.column + text.size() > static_cast<std::size_t>(kPrinterWidth)) s.CollectEndLine(where);
  s.CollectText(text, where);
}

void Printer::PrinterEndLine(const Where& where) {
  state_->CollectEndLine(where);
  state_->Flush(where);
}

void Printer::PrinterFlush(const Where& where) { state_->Flush(where); }

void Printer::PrinterDrain() { state_->Hand(); }

std::uint16_t Printer::PrinterColumn() const { return state_->column; }

}  // namespace console
