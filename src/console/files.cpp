// The sequential input files. Each open file keeps the host's file opened for reading and one fixed
// buffer that begins on a page, of kBufferSize bytes (less for a regular file that is smaller):
// the bytes buffer[pos, len) are the next ones to take. A refill reads the next block behind
// them; the first Ctrl-Z found in a block cuts the block there and ends the data for good, so
// the byte loops never look for it. Memory does not grow with the size of a file or of a line:
// no result holds more than 255 bytes. A file that is no regular file (a FIFO, a device) may
// have nothing to send for a while: the refill then waits for it in slices and looks at the
// console's break request before each, so that a break still counts. The line feeds that may
// follow a line end are skipped as far as the buffer holds them, and the rest when the next
// byte is needed: a reader never waits for more after a line end, so that a register sent
// through a FIFO whose writer stays open is complete at its last CR LF.
#include "console/files.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/number.h"
#include "console/page_buffer.h"
#include "console/strings.h"

namespace console {

namespace {

constexpr size_t kMaxText = kMaxStringBytes;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndMark = 0x1A;
// The longest slice of a wait for a file that has nothing to send; a signal ends it sooner.
constexpr int kWaitSliceMs = 200;

// The error number of a failed open.
int OpenErrorNumber(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::NotFound:
      return kFileNotFound;
    case OpenFailure::NoSuchFolder:
      return kPathNotFound;
    case OpenFailure::TooManyFiles:
      return kTooManyFiles;
    case OpenFailure::Refused:
      return kPathAccessError;
    case OpenFailure::Other:
      break;
  }
  return kFileSystemError;
}

// The CR among from[0, n) that ends the line they belong to, or null. A CR ends a line unless
// the byte before it on the line is an LF (`before` is the byte before from[0] on the line, 0
// at the line's start), and then it is a byte of the line.
const char* EndingCr(const char* from, size_t n, char before) {
  const char* const end = from + n;
  for (;;) {
    const auto* cr =
        static_cast<const char*>(std::memchr(from, kCr, static_cast<size_t>(end - from)));
    if (cr == nullptr) return nullptr;
    if ((cr == from ? before : cr[-1]) != kLf) return cr;
    before = kCr;
    from = cr + 1;
  }
}

}  // namespace

struct Files::OpenFile {
  std::unique_ptr<InputFile> file;
  Console* console = nullptr;
  PageBuffer<char> buffer;
  size_t capacity = 0;
  size_t pos = 0;
  size_t len = 0;
  bool ended = false;     // no more blocks: the file is used up or a Ctrl-Z was met
  bool may_wait = false;  // not a regular file: a read may have to wait for data
  // What is still to be skipped behind a line end once bytes are there: the LFs after a CR,
  // or, after a lone LF that ended a field, a CR or an LF and then the LFs after it.
  enum class Skip { kNothing, kLineFeeds, kAfterLineFeed } skip = Skip::kNothing;

  // Reads the next block into the buffer: its size, 0 at the end of the file, kFailed on a
  // failure. While a file that may wait has nothing to send, the wait for it goes in slices,
  // the break request looked at before each: at the start, after every signal and after every
  // slice that brought nothing.
  long ReadBlock() {
    for (;;) {
      const long n = file->Read(buffer.get(), capacity);
      if (n != InputFile::kNotYet) return n;
      if (console != nullptr && console->BreakPending()) throw console->BreakEnd();
      file->WaitForData(kWaitSliceMs);  // whatever it says, the read above tells what came
    }
  }

  // Skips what `skip` says among the bytes the buffer holds, without reading.
  void SkipBuffered() {
    while (skip != Skip::kNothing && pos < len) {
      const char c = buffer[pos];
      if (skip == Skip::kAfterLineFeed) {
        skip = c == kCr || c == kLf ? Skip::kLineFeeds : Skip::kNothing;
        if (skip == Skip::kLineFeeds) ++pos;
      } else if (c == kLf) {
        ++pos;
      } else {
        skip = Skip::kNothing;
      }
    }
  }

  // Makes at least one byte available at `pos`, the bytes still to be skipped behind a line
  // end skipped first; false at the end of data.
  bool Fill() {
    for (;;) {
      SkipBuffered();
      if (pos < len) return true;
      if (ended) return false;
      pos = len = 0;
      const long n = ReadBlock();
      if (n < 0) Raise(kFileSystemError);
      if (n == 0) {
        ended = true;
        return false;
      }
      len = static_cast<size_t>(n);
      if (const void* mark = std::memchr(buffer.get(), kEndMark, len)) {
        len = static_cast<const char*>(mark) - buffer.get();
        ended = true;
      }
    }
  }

  // Takes the next byte into `c`; false at the end of data.
  bool NextByte(char& c) {
    if (!Fill()) return false;
    c = buffer[pos++];
    return true;
  }

  // Takes the next byte if it is `c`.
  bool TakeIf(char c) {
    if (!Fill() || buffer[pos] != c) return false;
    ++pos;
    return true;
  }

  // Skips the blanks at the read position; false when the end of data comes first.
  bool SkipBlanks() {
    while (Fill()) {
      if (buffer[pos] != ' ') return true;
      ++pos;
    }
    return false;
  }

  // Skips every LF at the read position: those in the buffer now, the others when the next
  // byte is needed.
  void SkipLineFeeds() {
    skip = Skip::kLineFeeds;
    SkipBuffered();
  }

  // The skipping after a lone LF that ended a field, done in the same way.
  void AfterLineFeed() {
    skip = Skip::kAfterLineFeed;
    SkipBuffered();
  }

  // Skips the separators behind a field that was ended by the byte `ender`, already taken.
  void SkipSeparators(char ender) {
    if (ender == kCr) return SkipLineFeeds();
    if (ender == kLf) return AfterLineFeed();
    if (ender == ',') return;
    // A blank, a tab or a closing double quote.
    while (Fill() && (buffer[pos] == ' ' || buffer[pos] == '\t')) ++pos;
    if (!Fill()) return;
    char c = buffer[pos];
    if (c == ',') {
      ++pos;
    } else if (c == kCr) {
      ++pos;
      SkipLineFeeds();
    } else if (c == kLf) {
      ++pos;
      AfterLineFeed();
    }
  }
};

Files::Files(FileSystem& system, Console& console) : system_(system), console_(&console) {}
Files::Files(FileSystem& system) : system_(system), console_(nullptr) {}
Files::~Files() = default;

void Files::FileOpenInput(int number, const std::string& name) {
  std::string path = name.substr(0, kMaxText);
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (path.empty()) Raise(kBadFileName);
  if (IsOpen(number)) Raise(kFileAlreadyOpen);

  auto file = std::make_unique<OpenFile>();
  OpenFailure failure = OpenFailure::Other;
  file->file = system_.OpenForReading(path, failure);
  if (!file->file) Raise(OpenErrorNumber(failure));
  file->console = console_;
  file->may_wait = file->file->MayWait();
  // A small regular file gets a buffer that holds it whole, rounded up to a page.
  file->capacity = kBufferSize;
  if (!file->may_wait && file->file->Size() < kBufferSize) {
    file->capacity = (static_cast<size_t>(file->file->Size()) / kPage + 1) * kPage;
  }
  file->buffer = MakePageBuffer<char>(file->capacity);
  open_[number] = std::move(file);
}

std::string Files::FileReadLine(int number) {
  std::string line;
  FileReadLine(number, line);
  return line;
}

void Files::FileReadLine(int number, std::string& line) {
  OpenFile& f = Get(number);
  if (!f.Fill()) Raise(kInputPastEnd);
  line.clear();
  for (;;) {
    const char* start = f.buffer.get() + f.pos;
    const size_t room = std::min(f.len - f.pos, kMaxText - line.size());
    const char* cr = EndingCr(start, room, line.empty() ? '\0' : line.back());
    if (cr != nullptr) {
      line.append(start, static_cast<size_t>(cr - start));
      f.pos += static_cast<size_t>(cr - start) + 1;
      f.SkipLineFeeds();
      return;
    }
    line.append(start, room);
    f.pos += room;
    if (line.size() == kMaxText || !f.Fill()) return;
  }
}

float Files::FileReadNumber(int number) {
  OpenFile& f = Get(number);
  if (!f.SkipBlanks()) Raise(kInputPastEnd);
  char field[kMaxText];
  size_t size = 0;
  char c;
  while (size < kMaxText && f.Fill()) {
    c = f.buffer[f.pos++];
    if (c == ',' || c == ' ' || c == kCr || c == kLf) {
      f.SkipSeparators(c);
      break;
    }
    field[size++] = c;
  }
  return ParseNumber(std::string_view(field, size));
}

std::string Files::FileReadString(int number) {
  OpenFile& f = Get(number);
  if (!f.SkipBlanks()) Raise(kInputPastEnd);
  std::string field;
  char c;
  if (f.TakeIf('"')) {
    // An end of data before the closing quote ends the field with what it holds.
    while (field.size() < kMaxText && f.NextByte(c)) {
      if (c == '"') {
        f.SkipSeparators(c);
        break;
      }
      field += c;
    }
    return field;
  }
  while (field.size() < kMaxText && f.NextByte(c)) {
    if (c == ',' || c == kCr || c == kLf) {
      f.SkipSeparators(c);
      break;
    }
    field += c;
  }
  return field;
}

int Files::FileAtEnd(int number) { return Get(number).Fill() ? 0 : -1; }

int Files::FileAtEndOfFields(int number) { return Get(number).SkipBlanks() ? 0 : -1; }

void Files::FileClose(int number) {
  open_.erase(number);
  last_ = nullptr;
}

void Files::FileCloseAll() {
  open_.clear();
  last_ = nullptr;
}

bool Files::IsOpen(int number) const { return open_.count(number) != 0; }

Files::OpenFile& Files::Get(int number) {
  if (last_ != nullptr && last_number_ == number) return *last_;
  auto it = open_.find(number);
  if (it == open_.end()) Raise(kFileNotOpen);
  last_number_ = number;
  last_ = it->second.get();
  return *last_;
}

}  // namespace console
