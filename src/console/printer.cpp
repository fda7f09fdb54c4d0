// The printer channel: the block of collected bytes not yet handed to the device, in a buffer
// that begins on a page, placed so that the block's bytes stand where the device's bytes stand
// in its pages; the places of the end-of-lines and of the texts' starts among them; the column
// before the block and the column as if the block had been sent; how many bytes fill the block;
// and whether a printout is under way.
#include "console/printer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/file_lines.h"
#include "console/page_buffer.h"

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

// Indexes into the block, in increasing order, in a fixed array that holds as many as a block
// can have.
class BlockIndexes {
 public:
  explicit BlockIndexes(std::size_t capacity) : at_(new std::uint32_t[capacity]) {}

  // Adds an index behind the others.
  void Add(std::size_t index) { at_[count_++] = static_cast<std::uint32_t>(index); }
  // Where the next index goes, for a caller that adds many and then says where they end.
  std::uint32_t* Tail() { return at_.get() + count_; }
  void SetTail(std::uint32_t* tail) { count_ = static_cast<std::size_t>(tail - at_.get()); }
  // Forgets every index.
  void Clear() { count_ = 0; }
  // Forgets the indexes below `n` and counts the others from `n`.
  void Shift(std::size_t n) {
    const std::uint32_t* kept = std::lower_bound(begin(), end(), n);
    const std::size_t left = static_cast<std::size_t>(end() - kept);
    for (std::size_t i = 0; i < left; ++i) at_[i] = static_cast<std::uint32_t>(kept[i] - n);
    count_ = left;
  }
  const std::uint32_t* begin() const { return at_.get(); }
  const std::uint32_t* end() const { return at_.get() + count_; }

 private:
  std::unique_ptr<std::uint32_t[]> at_;
  std::size_t count_ = 0;
};

}  // namespace

struct Printer::State {
  std::function<std::unique_ptr<PrinterDevice>()> make_device;
  Console* console = nullptr;
  std::unique_ptr<PrinterDevice> device;

  // Bytes collected and not yet handed to the device: buffer[base, base + size). The block is
  // full once it holds `stretch_left` bytes, those that take the device to the end of its
  // current stretch of kBlock bytes; the first `stretch_left` then go to the device, the rest
  // stay. `base` is the device's place within its page, so the bytes handed over and the
  // device's bytes stand alike in their pages.
  static constexpr std::size_t kCapacity = kPage + kBlock + kSlack;
  PageBuffer<std::uint8_t> buffer = MakePageBuffer<std::uint8_t>(kCapacity);
  std::size_t base = 0;
  std::size_t size = 0;
  std::size_t stretch_left = kBlock;
  // The index in the block of the line feed of each end-of-line, in order; 0 for one whose
  // carriage return was handed over with the block before. Each takes two bytes of the block.
  BlockIndexes line_feeds{kCapacity / 2 + 1};
  // The index in the block where the bytes of each text begin (its own end-of-line first, when
  // it does not fit), in order: the places where a break request is honoured. Each text takes
  // a byte of the block at least.
  BlockIndexes text_starts{kCapacity + 1};
  // The column after the bytes already handed to the device.
  std::uint16_t sent_column = 0;
  // The column as if the block had been handed over too.
  std::uint16_t column = 0;
  // Whether bytes were offered to the device since the printout last ended.
  bool in_printout = false;

  // The first byte of the block.
  std::uint8_t* Bytes() { return buffer.get() + base; }

  // Makes room for `n` more bytes, handing a full block over first when they would not fit.
  void Reserve(std::size_t n) {
    while (base + size + n > kCapacity) Flush(/*everything=*/false);
  }

  // Collects an end-of-line.
  void CollectEndLine() {
    Reserve(2);
    Bytes()[size] = kCarriageReturn;
    Bytes()[size + 1] = kLineFeed;
    line_feeds.Add(size + 1);
    size += 2;
    column = 0;
  }

  // Collects the bytes of a text as counted bytes, ending the line whenever it reaches the
  // width.
  void CollectText(std::string_view text) {
    while (!text.empty()) {
      const std::size_t n = std::min<std::size_t>(text.size(), kWidth - column);
      Reserve(n);
      std::memcpy(Bytes() + size, text.data(), n);
      size += n;
      text.remove_prefix(n);
      column = static_cast<std::uint16_t>(column + n);
      if (column >= kWidth) CollectEndLine();
    }
  }

  // Hands the full block to the device once a text is collected.
  void FlushIfFull() {
    if (size >= stretch_left) Flush(/*everything=*/false);
  }

  // The column after the first `accepted` bytes of the block: counted bytes add one, an
  // end-of-line goes back to 0 only when both its bytes were accepted.
  std::uint16_t Replay(std::size_t accepted) const {
    // The first end-of-line whose line feed did not go; every one before it went whole.
    const std::uint32_t* cut = std::lower_bound(line_feeds.begin(), line_feeds.end(), accepted);
    const std::size_t col = cut == line_feeds.begin() ? sent_column : 0;
    const std::size_t from = cut == line_feeds.begin() ? 0 : cut[-1] + 1;
    if (cut == line_feeds.end()) return static_cast<std::uint16_t>(col + (accepted - from));
    // Its carriage return may have gone: the bytes before it count.
    const std::size_t counted_to = *cut == 0 ? 0 : std::min<std::size_t>(accepted, *cut - 1);
    return static_cast<std::uint16_t>(col + (counted_to > from ? counted_to - from : 0));
  }

  // Places an empty block where the device's next byte stands in its page.
  void Realign() {
    const std::size_t phase = device ? static_cast<std::size_t>(device->Offset() % kBlock) : 0;
    base = phase % kPage;
    stretch_left = kBlock - phase;
  }

  // Forgets the first `n` bytes of the block, which the device took, and moves the rest to the
  // start of the next block.
  void Drop(std::size_t n) {
    const std::size_t rest = size - n;
    const std::uint8_t* from = Bytes() + n;
    Realign();
    std::memmove(Bytes(), from, rest);
    size = rest;
    line_feeds.Shift(n);
    text_starts.Shift(n);
  }

  // Hands the full part of the block, or with `everything` the whole block, to the device; the
  // bytes handed over are forgotten, and after a failure, or a stop, the rest too, with the
  // column the one left by the bytes the device took. Sets `broke` when a break request stopped
  // the hand-over: once one is seen between device writes, the device goes on to the start of
  // the next text and no further, for at most kBreakGrace, even past the part it was given.
  // With `break_seen` the request is known before the start and the whole block is owed,
  // within the same grace.
  PrinterStatus SendBlock(bool everything, bool& broke, bool break_seen = false) {
    using Clock = std::chrono::steady_clock;
    broke = break_seen;
    if (size == 0) return PrinterStatus::Accepted;
    if (!device) device = make_device();
    in_printout = true;
    const std::size_t offered = everything || break_seen ? size : std::min(size, stretch_left);
    std::size_t end = offered;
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
    PrinterStatus status = device->Send(Bytes(), offered, accepted, offer_end);
    accepted = std::min(accepted, offered);
    if (status == PrinterStatus::Accepted && broke && accepted == offered && end > offered &&
        Clock::now() < deadline) {
      // The text being printed goes on past the part handed over: the device prints it out.
      std::size_t more = 0;
      status = device->Send(Bytes() + offered, end - offered, more, [&](std::size_t taken) {
        return offer_end(offered + taken) - offered;
      });
      accepted += std::min(more, end - offered);
    }
    if (status == PrinterStatus::Accepted && !broke && accepted == offered && offered < size) {
      sent_column = Replay(offered);
      Drop(offered);
      return status;
    }
    if (status != PrinterStatus::Accepted || accepted < size) column = Replay(accepted);
    sent_column = column;
    size = 0;
    line_feeds.Clear();
    text_starts.Clear();
    Realign();
    return status;
  }

  // Hands the full part of the block, or with `everything` the whole block, to the device: a
  // break request that stopped it ends the program; a failure of the device is raised at
  // `where`.
  void Flush(bool everything) {
    bool broke = false;
    const PrinterStatus status = SendBlock(everything, broke);
    if (broke) throw console->BreakEnd();
    if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status));
  }

  // Ends the program when a break request is pending, as `PrinterWrite` does first.
  void CheckBreak() {
    if (console->BreakPending()) HonourBreak();
  }

  // Ends the program for the break request found pending, after handing over the texts
  // collected so far, which are owed to the paper as far as the grace allows.
  [[noreturn]] void HonourBreak() {
    bool broke = false;
    SendBlock(/*everything=*/true, broke, /*break_seen=*/true);
    throw console->BreakEnd();
  }

  // Collects `text` as a text of its own, as `PrinterWrite` does after the break check.
  void CollectWrite(std::string_view text) {
    text_starts.Add(size);
    if (column + text.size() > kWidth) CollectEndLine();
    CollectText(text);
  }

  // Collects each line of `lines` as `PrinterWrite` would, one at a time. A line that stands
  // whole on its printed line is copied in one piece of a fixed size, straight after the scan
  // for its end has brought its bytes near; the block's size and column and the ends of its
  // places are kept here meanwhile, and written back before anything else looks at the block.
  void CollectLines(FileLines& lines) {
    std::uint8_t* block = Bytes();
    std::size_t size_here = size;
    std::size_t column_here = column;
    std::uint32_t* starts = text_starts.Tail();
    std::uint32_t* feeds = line_feeds.Tail();
    // Writes the values kept here back.
    auto settle = [&] {
      size = size_here;
      column = static_cast<std::uint16_t>(column_here);
      text_starts.SetTail(starts);
      line_feeds.SetTail(feeds);
    };
    // Takes the values back after the block changed.
    auto resume = [&] {
      block = Bytes();
      size_here = size;
      column_here = column;
      starts = text_starts.Tail();
      feeds = line_feeds.Tail();
    };
    // The lines are taken here, where their place in the buffer can stay in a register.
    FileLines taken = std::exchange(lines, FileLines{});
    std::string_view text;
    std::string_view ending;
    while (taken.Next(text, ending)) {
      if (console->BreakPending()) {
        settle();
        HonourBreak();
      }
      const std::size_t n = text.size();
      if (n == 0) continue;
      const bool own_line = column_here + n > kWidth;  // an end-of-line comes first
      const std::size_t start = own_line ? 0 : column_here;
      if (start + n <= kWidth) {
        std::uint8_t* to = block + size_here;
        *starts++ = static_cast<std::uint32_t>(size_here);
        if (own_line) {
          to[0] = kCarriageReturn;
          to[1] = kLineFeed;
          *feeds++ = static_cast<std::uint32_t>(size_here + 1);
          size_here += 2;
          to += 2;
        }
        // A piece of the width is copied whole when the line and its line end hold it; the
        // block has room behind for what it copies past the line.
        if (n + ending.size() >= kWidth) {
          std::memcpy(to, text.data(), kWidth);
        } else {
          std::memcpy(to, text.data(), n);
        }
        size_here += n;
        column_here = start + n;
        if (column_here == kWidth) {
          to[n] = kCarriageReturn;
          to[n + 1] = kLineFeed;
          *feeds++ = static_cast<std::uint32_t>(size_here + 1);
          size_here += 2;
          column_here = 0;
        }
        if (size_here < stretch_left) continue;
        settle();
      } else {
        settle();
        CollectWrite(text);
      }
      FlushIfFull();
      resume();
    }
    settle();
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
  s.FlushIfFull();
}

void Printer::PrinterWrite(FileLines& lines) { state_->CollectLines(lines); }

void Printer::PrinterEndLine() {
  state_->CollectEndLine();
  state_->Flush(/*everything=*/true);
}

void Printer::PrinterFlush() { state_->Flush(/*everything=*/true); }

void Printer::PrinterEndPrintout() {
  state_->Flush(/*everything=*/true);
  const PrinterStatus status = state_->End();
  if (status != PrinterStatus::Accepted) Raise(PrinterErrorNumber(status));
}

void Printer::PrinterDrain() {
  bool broke = false;
  state_->SendBlock(/*everything=*/true, broke);
  state_->End();
}

std::uint16_t Printer::PrinterColumn() const { return state_->column; }

}  // namespace console
