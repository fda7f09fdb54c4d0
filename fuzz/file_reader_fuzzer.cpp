// Fuzzes the sequential file reader. An input is a two-byte header, some operation bytes and the
// bytes of a data file:
//   byte 0   its low 5 bits: how many operation bytes follow (none means lines only); its top
//            bit: whether the padded run below is made;
//   byte 1   one less than the size of the pieces in the piecewise run, and half the distance
//            from the data to the first block boundary of the reader in the padded run;
//   then     the operation bytes, used in turn and over again: the low 2 bits of each pick a
//            line read, a number read, a string read or an end test;
//   the rest the data file.
// The data is read through files in a private folder that becomes the current directory at
// start: the regular file "INPUT" and the FIFO "PIPE". Each run must read as the first does:
//   plain      "INPUT" holds the data;
//   cut        "INPUT" holds the data cut before its first Ctrl-Z (when it has one);
//   piecewise  "PIPE" hands the data over in pieces, each read by the reader before the next is
//              written, so that every piece boundary is where the reader refills;
// and, when asked for, two more runs that must agree with each other:
//   CR         "INPUT" holds a CR and the data;
//   padded     "INPUT" holds filler lines that end at a CR just before the data, which begins a
//              little before the first block boundary of the reader.
// Every read is also checked against what holds for any file: only error 62 comes out of a
// read, results hold at most 255 bytes and never a Ctrl-Z, every read that succeeds takes at
// least one byte, an end test of -1 means every read fails with 62, a failed read leaves the
// file at its end, and the texts read are runs of the data in their order.
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "console/trap.h"
#include "host/files.h"

namespace {

constexpr char kFileName[] = "INPUT";
constexpr char kPipeName[] = "PIPE";
constexpr int kFileNumber = 1;
constexpr std::size_t kMaxText = 255;
constexpr std::size_t kBlock = console::Files::kBufferSize;

enum Op : std::uint8_t { kLine = 0, kNumber = 1, kString = 2, kAtEnd = 3 };

// One observed outcome: what ran, and its text, its number's bits, its end flag or its error.
struct Outcome {
  Op op;
  int error = 0;
  std::string text;
  std::uint64_t bits = 0;
  int at_end = 0;
  bool operator==(const Outcome&) const = default;
};

// Stops the process with a message, so that libFuzzer records the input.
[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "file_reader: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// Fails with `what` unless `ok`; the detail is worked out only on a failure.
#define CHECK(ok, ...)            \
  do {                            \
    if (!(ok)) Fail(__VA_ARGS__); \
  } while (false)

// The bytes of `s` in hexadecimal, for messages.
std::string Hex(std::string_view s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// Replaces the file "INPUT" in the current directory by `bytes`.
void WriteInput(std::string_view bytes) {
  unlink(kFileName);  // a fresh file each time: rewriting one in place can wait on the disk
  const int fd = open(kFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot write the input file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// Checks what every result of a line read must be: short, no Ctrl-Z, and a CR only behind an
// LF.
void CheckLine(const std::string& line) {
  CHECK(line.size() <= kMaxText, "line longer than 255 bytes", std::to_string(line.size()));
  CHECK(line.find('\x1A') == std::string::npos, "line holds a Ctrl-Z", Hex(line));
  for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', cr + 1)) {
    CHECK(cr > 0 && line[cr - 1] == '\n', "line holds an ending CR", Hex(line));
  }
}

// Checks what every result of a string read must be: short and no Ctrl-Z; a field holding a
// double quote was not quoted, so it holds no comma, CR or LF and begins neither with a blank
// nor with a quote.
void CheckString(const std::string& field) {
  CHECK(field.size() <= kMaxText, "string longer than 255 bytes", std::to_string(field.size()));
  CHECK(field.find('\x1A') == std::string::npos, "string holds a Ctrl-Z", Hex(field));
  if (field.find('"') != std::string::npos) {
    CHECK(field.find_first_of(",\r\n") == std::string::npos && field[0] != '"' && field[0] != ' ',
          "string field is neither quoted nor unquoted", Hex(field));
  }
}

// The files as the program builds them, on a console without keys or tones.
struct FuzzReader {
  struct NoKeys : console::KeySource {
    std::string Poll() override { return {}; }
    void Wait() override {}
    bool TakeBreak() override { return false; }
    void Flush() override {}
  } keys;
  struct NoTones : console::ToneSink {
    void Queue(const console::Tone&) override {}
    std::size_t Pending() override { return 0; }
    void WaitOne() override {}
  } tones;
  console::Console con{keys, tones};
  host::DiskFiles disk;
  console::Files files{disk, con};
};

// Runs one read or end test on the open file and records it, checking the results' rules.
Outcome Step(console::Files& files, Op op) {
  Outcome out;
  out.op = op;
  try {
    switch (op) {
      case kLine:
        out.text = files.FileReadLine(kFileNumber);
        CheckLine(out.text);
        break;
      case kNumber: {
        const float x = files.FileReadNumber(kFileNumber);
        CHECK(!std::isnan(x), "number read gave NaN");
        std::memcpy(&out.bits, &x, sizeof x);
        break;
      }
      case kString:
        out.text = files.FileReadString(kFileNumber);
        CheckString(out.text);
        break;
      case kAtEnd:
        out.at_end = files.FileAtEnd(kFileNumber);
        CHECK(out.at_end == 0 || out.at_end == -1, "end test gave neither 0 nor -1");
        break;
    }
  } catch (const console::TrapError& e) {
    CHECK(op != kAtEnd, "end test on an open file raised", std::to_string(e.number));
    CHECK(e.number == 62, "read on an open file raised an error other than 62",
          std::to_string(e.number));
    out.error = e.number;
  }
  return out;
}

// Opens `name` as the file under test.
void Open(console::Files& files, const char* name = kFileName) {
  try {
    files.FileOpenInput(kFileNumber, name);
  } catch (const console::TrapError& e) {
    Fail("cannot open the input file", std::to_string(e.number));
  }
}

// Reads the open file with `ops` until a read fails with 62, checking the rules that join
// one step to the next, and returns every outcome. `data_bytes` is how many bytes the file
// holds before its end of data.
std::vector<Outcome> ReadAll(console::Files& files, const std::vector<Op>& ops,
                             std::size_t data_bytes) {
  std::vector<Outcome> outcomes;
  std::size_t successful_reads = 0;
  bool more_data = false;  // an end test of 0 came after the last read
  for (std::size_t i = 0;; ++i) {
    const Op op = ops[i % ops.size()];
    Outcome out = Step(files, op);
    outcomes.push_back(out);
    if (op == kAtEnd) {
      more_data = out.at_end == 0;
      if (more_data) continue;
      // At the end every read fails with 62, and the file stays at its end.
      for (Op read : {kLine, kNumber, kString, kLine}) {
        Outcome after = Step(files, read);
        CHECK(after.error == 62, "read after an end test of -1 did not fail with 62");
        outcomes.push_back(after);
      }
      CHECK(files.FileAtEnd(kFileNumber) == -1, "end of data did not last");
      return outcomes;
    }
    if (out.error == 62) {
      CHECK(op != kLine || !more_data, "line read failed after an end test of 0");
      CHECK(files.FileAtEnd(kFileNumber) == -1, "failed read did not leave the file at its end");
      for (Op read : {kLine, kNumber, kString}) {
        Outcome after = Step(files, read);
        CHECK(after.error == 62, "read after a failed read did not fail with 62");
        outcomes.push_back(after);
      }
      return outcomes;
    }
    more_data = false;
    ++successful_reads;
    CHECK(
        successful_reads <= data_bytes, "a read succeeded without taking a byte",
        std::to_string(successful_reads) + " reads from " + std::to_string(data_bytes) + " bytes");
  }
}

// Writes `prefix` and `data` as "INPUT", takes `prefix_lines` line reads, which must give those
// lines, then reads the rest with `ops` and returns those outcomes.
std::vector<Outcome> ReadFile(const std::string& prefix,
                              const std::vector<std::string>& prefix_lines, const std::string& data,
                              const std::vector<Op>& ops) {
  const std::string file = prefix + data;
  WriteInput(file);
  FuzzReader reader;
  console::Files& files = reader.files;
  Open(files);
  for (const std::string& expected : prefix_lines) {
    Outcome out = Step(files, kLine);
    CHECK(out.error == 0 && out.text == expected, "a leading line read wrongly", Hex(out.text));
  }
  const std::size_t mark = data.find('\x1A');
  const std::size_t data_bytes = mark == std::string::npos ? data.size() : mark;
  std::vector<Outcome> outcomes = ReadAll(files, ops, data_bytes);
  files.FileClose(kFileNumber);
  CHECK(!files.IsOpen(kFileNumber), "file still open after FileClose");
  return outcomes;
}

// Writes `data` into the pipe `fd` in pieces of `piece` bytes, each once the one before has been
// taken from the pipe, then closes `fd`, which ends the data. Stops early once `reader_done`.
void Feed(int fd, std::string_view data, std::size_t piece, const std::atomic<bool>& reader_done) {
  for (std::size_t at = 0; at < data.size() && !reader_done; at += piece) {
    const std::string_view part = data.substr(at, piece);
    if (write(fd, part.data(), part.size()) != static_cast<ssize_t>(part.size())) {
      Fail("cannot write the pipe");
    }
    for (;;) {
      int waiting = 0;
      if (ioctl(fd, FIONREAD, &waiting) != 0) Fail("cannot look into the pipe");
      if (waiting == 0 || reader_done) break;
      sched_yield();
    }
  }
  close(fd);
}

// The writing side of the piecewise run: one thread for the life of the process, which feeds
// one run's data at a time.
class Feeder {
 public:
  Feeder() {
    std::thread([this] { Loop(); }).detach();
  }

  // Starts feeding `data` into `fd` in pieces of `piece` bytes; `fd` is closed at the end.
  void Start(int fd, std::string_view data, std::size_t piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    data_ = data;
    piece_ = piece;
    reader_done_ = false;
    busy_ = true;
    changed_.notify_all();
  }

  // Tells the feeder that the reader has stopped and waits until the run's `fd` is closed.
  void Finish() {
    reader_done_ = true;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
  }

 private:
  // Feeds each run's data as it is started.
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_; });
      const int fd = fd_;
      const std::string_view data = data_;
      const std::size_t piece = piece_;
      lock.unlock();
      Feed(fd, data, piece, reader_done_);
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  int fd_ = -1;
  std::string_view data_;
  std::size_t piece_ = 1;
  std::atomic<bool> reader_done_{false};
};

// Reads `data` with `ops` as the pipe hands it over in pieces of `piece` bytes, and returns the
// outcomes.
std::vector<Outcome> ReadPiecewise(const std::string& data, const std::vector<Op>& ops,
                                   std::size_t piece) {
  static Feeder* const feeder = new Feeder;  // lives as long as its thread
  // Opened for reading and writing, so the pipe has a writer before the reader opens it.
  const int fd = open(kPipeName, O_RDWR | O_CLOEXEC);
  if (fd < 0) Fail("cannot open the pipe");
  feeder->Start(fd, data, piece);
  std::vector<Outcome> outcomes;
  {
    FuzzReader reader;
    console::Files& files = reader.files;
    Open(files, kPipeName);
    const std::size_t mark = data.find('\x1A');
    outcomes = ReadAll(files, ops, mark == std::string::npos ? data.size() : mark);
  }
  feeder->Finish();
  return outcomes;
}

// Fails unless the texts of the line and string reads among `outcomes` are runs of `data`
// in the order they were read and without overlapping: reads only move forward.
void CheckTaken(const std::vector<Outcome>& outcomes, std::string_view data) {
  std::size_t from = 0;
  for (const Outcome& out : outcomes) {
    if (out.error != 0 || (out.op != kLine && out.op != kString)) continue;
    const std::size_t at = data.find(out.text, from);
    CHECK(at != std::string_view::npos, "a result is no run of the data's bytes", Hex(out.text));
    from = at + out.text.size();
  }
}

// Fails unless two runs gave the same outcomes, naming the first difference.
void CheckSame(const std::vector<Outcome>& a, const std::vector<Outcome>& b, const char* what) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!(a[i] == b[i])) {
      Fail(what, "step " + std::to_string(i) + ": \"" + Hex(a[i].text) + "\" error " +
                     std::to_string(a[i].error) + " against \"" + Hex(b[i].text) + "\" error " +
                     std::to_string(b[i].error));
    }
  }
  CHECK(a.size() == b.size(), what, "the runs have different lengths");
}

// Makes a private folder the current directory, so that "INPUT" and "PIPE" name the fuzzer's
// own files (names are upper-cased on open, so the path itself must hold no lower-case letters).
void EnterPrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/annuario-file-reader-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    Fail("cannot make a private folder", pattern);
  }
  if (mkfifo(kPipeName, 0600) != 0) Fail("cannot make the pipe");
  static const std::string folder = pattern;
  std::atexit([] {
    unlink((folder + "/" + kFileName).c_str());
    unlink((folder + "/" + kPipeName).c_str());
    rmdir(folder.c_str());
  });
}

}  // namespace

// Moves into the private folder once, before the first input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  EnterPrivateFolder();
  return 0;
}

// Reads one input's data file in the ways described at the top and compares them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t op_count = std::min<std::size_t>(bytes[0] & 0x1F, size - 2);
  const bool padded_run = (bytes[0] & 0x80) != 0;
  std::vector<Op> ops;
  for (std::size_t i = 0; i < op_count; ++i) ops.push_back(static_cast<Op>(bytes[2 + i] & 3));
  bool any_read = false;
  for (Op op : ops) any_read = any_read || op != kAtEnd;
  if (!any_read) ops.push_back(kLine);
  const std::string data(reinterpret_cast<const char*>(bytes) + 2 + op_count, size - 2 - op_count);

  // The data as it is, and cut before its first Ctrl-Z: bytes behind the mark are never read.
  const std::vector<Outcome> plain = ReadFile("", {}, data, ops);
  CheckTaken(plain, data);
  const std::size_t mark = data.find('\x1A');
  if (mark != std::string::npos) {
    CheckSame(plain, ReadFile("", {}, data.substr(0, mark), ops),
              "the bytes behind a Ctrl-Z were read");
  }

  // Piece by piece; at most 64 pieces, so that a long input does not take long.
  const std::size_t piece = std::max<std::size_t>(bytes[1] + 1, data.size() / 64);
  CheckSame(plain, ReadPiecewise(data, ops, piece), "the data read differently in pieces");
  if (!padded_run) return 0;

  // A CR in front: one empty line, which also takes any LFs the data begins with.
  const std::vector<Outcome> after_cr = ReadFile("\r", {""}, data, ops);

  // Filler lines ending at a CR `lead` bytes before the reader's first block boundary, so that the
  // data meets the end of the first block; the filler's last CR takes the LFs as above.
  const std::size_t lead = 2 * static_cast<std::size_t>(bytes[1]);
  const std::size_t filler = kBlock - lead;
  const std::size_t full_lines = (filler - 1) / kMaxText;
  const std::size_t first_line = filler - full_lines * kMaxText;  // 1 to 255 bytes with its CR
  std::string padding(first_line - 1, 'A');
  padding += '\r';
  std::vector<std::string> filler_lines{std::string(first_line - 1, 'A')};
  for (std::size_t i = 0; i < full_lines; ++i) {
    padding.append(kMaxText - 1, 'A');
    padding += '\r';
    filler_lines.emplace_back(kMaxText - 1, 'A');
  }
  CheckSame(after_cr, ReadFile(padding, filler_lines, data, ops),
            "the data read differently across a block boundary");
  return 0;
}
