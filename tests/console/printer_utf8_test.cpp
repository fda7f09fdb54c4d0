// The UTF-8 printer in front of a device that keeps what it was given and takes only a chosen
// number of bytes, and behind the printer channel, whose columns stay those of the code page
// 437 bytes.
#include "console/printer_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "console/printer.h"
#include "support/fake_printer.h"
#include "support/fakes.h"

namespace {

using console::PrinterStatus;

// The fake printer with room for `room` bytes over the whole run, taking them one by one (so
// that the channel is asked where the offer ends after each); it answers TimeOut when full.
std::unique_ptr<testing_support::PaperPrinter> Tape(testing_support::Paper& paper,
                                                    std::size_t room) {
  paper.fail_at = room;
  paper.write_size = 1;
  return std::make_unique<testing_support::PaperPrinter>(paper);
}

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// Sends `bytes` through a UTF-8 printer to a tape with `room`; returns what reached the tape.
std::string Converted(const std::string& bytes, std::size_t room, std::size_t& accepted,
                      PrinterStatus& status) {
  testing_support::Paper paper;
  console::Utf8Printer printer(Tape(paper, room));
  status =
      printer.Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), accepted, {});
  return paper.bytes;
}

TEST(Utf8Printer, EachByteBecomesItsCharacterAndControlBytesStay) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ASCII", "Nota 1, \"a\" ~", "Nota 1, \"a\" ~"},
      {"line end and control bytes", std::string("\r\n\x00\x01\x0c\x1b\x1f\x7f", 8),
       std::string("\r\n\x00\x01\x0c\x1b\x1f\x7f", 8)},
      {"box drawing", "\xda\xc4\xc2\xb3\xd9", "┌─┬│┘"},
      {"accented letters", "\x85\x8a\x95\x97\x8d\x80", "àèòùìÇ"},
      {"the upper half's edges", "\xe1\xe6\xf9\xfa\xfe\xff", "ßµ∙·■\u00a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t accepted = 0;
    PrinterStatus status{};
    EXPECT_EQ(Converted(c.in, kAll, accepted, status), c.out);
    EXPECT_EQ(status, PrinterStatus::Accepted);
    EXPECT_EQ(accepted, c.in.size());
  }
}

TEST(Utf8Printer, AByteCountsAsTakenOnlyWithItsWholeCharacter) {
  // "a│b" goes out as a, E2 94 82, b.
  const std::string in =
      "a\xb3"
      "b";
  const std::size_t accepted_after[] = {0, 1, 1, 1, 2};
  for (std::size_t room = 0; room < 5; ++room) {
    SCOPED_TRACE(room);
    std::size_t accepted = 9;
    PrinterStatus status{};
    EXPECT_EQ(Converted(in, room, accepted, status), std::string("a\xe2\x94\x82"
                                                                 "b",
                                                                 5)
                                                         .substr(0, room));
    EXPECT_EQ(status, PrinterStatus::TimeOut);
    EXPECT_EQ(accepted, accepted_after[room]);
  }
}

// The channel ends the offer in code page bytes, asked after each UTF-8 byte the device takes:
// a character begun is finished, and the count accepted is that of whole characters.
TEST(Utf8Printer, AnOfferEndedEarlyFinishesTheCharacterBegun) {
  // "a│b" goes out as a, E2 94 82, b.
  const std::string in =
      "a\xb3"
      "b";
  struct Case {
    int stop_at;  // the question after which the channel ends the offer where it stands
    std::string paper;
    std::size_t accepted;
  };
  for (const Case& c : {Case{1, "a", 1}, Case{2, "a│", 2}, Case{4, "a│", 2}, Case{5, "a│b", 3}}) {
    SCOPED_TRACE(c.stop_at);
    testing_support::Paper paper;
    console::Utf8Printer printer(Tape(paper, kAll));
    int asked = 0;
    std::size_t accepted = 0;
    const PrinterStatus status =
        printer.Send(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), accepted,
                     [&](std::size_t done) { return ++asked >= c.stop_at ? done : in.size(); });
    EXPECT_EQ(status, PrinterStatus::Accepted);
    EXPECT_EQ(paper.bytes, c.paper);
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST(Utf8Printer, TheChannelCountsColumnsInCodePageBytes) {
  testing_support::Paper paper;
  testing_support::ConsoleRig rig;
  console::Printer printer(
      [&] { return std::make_unique<console::Utf8Printer>(Tape(paper, kAll)); }, rig.con);
  // 80 box-drawing bytes fill one printed line of 240 UTF-8 bytes.
  printer.PrinterWrite(std::string(79, '\xc4'));
  printer.PrinterWrite("\xb4");
  printer.PrinterWrite("\xb3");
  printer.PrinterFlush();
  std::string line;
  for (int i = 0; i < 79; ++i) line += "─";
  EXPECT_EQ(paper.bytes, line + "┤\r\n│");
  EXPECT_EQ(printer.PrinterColumn(), 1);
}

}  // namespace
