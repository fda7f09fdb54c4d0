// The sequential input files. Each open file keeps a descriptor opened read-only and one fixed
// buffer that begins on a page, of kBufferSize bytes (less for a regular file that is smaller):
// the bytes buffer[pos, len) are the next ones to take. A refill reads the next block behind
// them; the first Ctrl-Z found in a block cuts the block there and ends the data for good, so
// the byte loops never look for it. Memory does not grow with the size of a file or of a line:
// no result holds more than 255 bytes. A file that is no regular file (a FIFO, a device) may
// have nothing to send for a while: the refill then waits for it in slices and runs the owner's
// `while_waiting` before each, so that a break still counts. The line feeds that may follow a
// line end are skipped as far as the buffer holds them, and the rest when the next byte is
// needed: a reader never waits for more after a line end, so that a register sent through a
// FIFO whose writer stays open is complete at its last CR LF.
#include "console/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "console/file_lines.h"
#include "console/number.h"

namespace console {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kMaxText = 255;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndMark = 0x1A;
// The longest slice of a wait for a file that has nothing to send; a signal ends it sooner.
constexpr int kWaitSliceMs = 200;

// Whether the directory part of `path` (everything before its last slash) is missing.
bool DirectoryMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// The error number for a failed open of `path` that set `error`.
int OpenErrorNumber(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return DirectoryMissing(path) ? 76 : 53;
    case ENOTDIR:
      return 76;
    case EMFILE:
    case ENFILE:
      return 67;
    case EACCES:
    case EPERM:
      return 75;
    default:
      return 51;
  }
}

// Frees a buffer made by `PageBuffer`.
struct FreePageBuffer {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
};
using Buffer = std::unique_ptr<char[], FreePageBuffer>;

// A buffer of `size` bytes that begins on a page, so that the reads into it copy whole pages.
Buffer PageBuffer(size_t size) {
  return Buffer(static_cast<char*>(::operator new[](size, std::align_val_t{kPage})));
}

}  // namespace

struct Files::OpenFile {
  int fd = -1;
  Buffer buffer;
  size_t capacity = 0;
  size_t pos = 0;
  size_t len = 0;
  bool ended = false;     // no more blocks: the file is used up or a Ctrl-Z was met
  bool may_wait = false;  // not a regular file: a read may have to wait for data
  // What is still to be skipped behind a line end once bytes are there: the LFs after a CR,
  // or, after a lone LF that ended a field, a CR or an LF and then the LFs after it.
  enum class Skip { kNothing, kLineFeeds, kAfterLineFeed } skip = Skip::kNothing;
  std::string assembled;  // the first line of `FileReadLines`, when it had to be put together
  const std::function<void()>* while_waiting = nullptr;

  ~OpenFile() {
    if (fd >= 0) close(fd);
  }

  // Reads the next block into the buffer: its size, 0 at the end of the file, -1 on a failure.
  // A file that may wait is read without waiting; while it has nothing to send, the wait for
  // it goes in slices with `while_waiting` run before each: at the start, after every signal
  // and after every slice that brought nothing.
  ssize_t ReadBlock() {
    for (;;) {
      const ssize_t n = read(fd, buffer.get(), capacity);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (!may_wait || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
      if (while_waiting != nullptr && *while_waiting) (*while_waiting)();
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, kWaitSliceMs);  // whatever it says, the read above tells what came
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
  bool Fill(const Where& where) {
    for (;;) {
      SkipBuffered();
      if (pos < len) return true;
      if (ended) return false;
      pos = len = 0;
      const ssize_t n = ReadBlock();
      if (n < 0) Raise(51, where);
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
  bool Take(char& c, const Where& where) {
    if (!Fill(where)) return false;
    c = buffer[pos++];
    return true;
  }

  // Takes the next byte if it is `c`.
  bool TakeIf(char c, const Where& where) {
    if (!Fill(where) || buffer[pos] != c) return false;
    ++pos;
    return true;
  }

  // Skips the blanks at the read position; false when the end of data comes first.
  bool SkipBlanks(const Where& where) {
    while (Fill(where)) {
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
  void SkipSeparators(char ender, const Where& where) {
    if (ender == kCr) return SkipLineFeeds();
    if (ender == kLf) return AfterLineFeed();
    if (ender == ',') return;
    // A blank, a tab or a closing double quote.
    while (Fill(where) && (buffer[pos] == ' ' || buffer[pos] == '\t')) ++pos;
    if (!Fill(where)) return;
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

Files::Files(std::function<void()> while_waiting) : while_waiting_(std::move(while_waiting)) {}
Files::~Files() = default;

void Files::FileOpenInput(int number, const std::string& name, const Where& where) {
  std::string path = name.substr(0, kMaxText);
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (path.empty()) Raise(64, where);
  if (IsOpen(number)) Raise(55, where);

  auto file = std::make_unique<OpenFile>();
  // Opened without waiting, so that a FIFO in place of a data file cannot hold the program in
  // the open.
  file->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file->fd < 0) Raise(OpenErrorNumber(errno, path), where);
  struct stat st;
  if (fstat(file->fd, &st) != 0) Raise(51, where);
  if (S_ISDIR(st.st_mode)) Raise(75, where);
  // A regular file is read as usual; anything else stays non-blocking, so that the reads can
  // wait for it in slices.
  file->may_wait = !S_ISREG(st.st_mode);
  // A small regular file gets a buffer that holds it whole, rounded up to a page.
  file->capacity = kBufferSize;
  if (!file->may_wait && st.st_size >= 0 && static_cast<size_t>(st.st_size) < kBufferSize) {
    file->capacity = (static_cast<size_t>(st.st_size) / kPage + 1) * kPage;
  }
  file->buffer = PageBuffer(file->capacity);
  file->while_waiting = &while_waiting_;
  const int flags = fcntl(file->fd, F_GETFL);
  if (flags < 0) Raise(51, where);
  if (!file->may_wait && fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK) < 0) Raise(51, where);
  open_[number] = std::move(file);
}

std::string Files::FileReadLine(int number, const Where& where) {
  std::string line;
  FileReadLine(number, line, where);
  return line;
}

void Files::FileReadLine(int number, std::string& line, const Where& where) {
  OpenFile& f = Get(number, where);
  if (!f.Fill(where)) Raise(62, where);
  line.clear();
  for (;;) {
    const char* start = f.buffer.get() + f.pos;
    size_t room = std::min(f.len - f.pos, kMaxText - line.size());
    const char* cr = static_cast<const char*>(std::memchr(start, kCr, room));
    size_t before = cr != nullptr ? static_cast<size_t>(cr - start) : room;
    char previous = before > 0 ? start[before - 1] : (line.empty() ? '\0' : line.back());
    if (cr != nullptr && previous != kLf) {
      // The usual case: the rest of the line lies in the buffer.
      line.append(start, before);
      f.pos += before + 1;
      f.SkipLineFeeds();
      return;
    }
    if (cr != nullptr) ++before;  // LF CR does not end a line: the CR is part of it
    line.append(start, before);
    f.pos += before;
    if (line.size() == kMaxText || !f.Fill(where)) return;
  }
}

void Files::FileReadLines(int number, FileLines& lines, const Where& where) {
  OpenFile& f = Get(number, where);
  if (!f.Fill(where)) Raise(62, where);
  lines.first_left_ = true;
  if (!FileLines::TakeWhole(f.buffer.get(), f.pos, f.len, f.ended, lines.first_text_,
                            lines.first_ending_)) {
    FileReadLine(number, f.assembled, where);
    lines.first_text_ = f.assembled;
    lines.first_ending_ = {};
  }
  lines.data_ = f.buffer.get();
  lines.pos_ = f.pos;
  lines.len_ = f.len;
  lines.ended_ = f.ended;
  lines.file_pos_ = &f.pos;
}

float Files::FileReadNumber(int number, const Where& where) {
  OpenFile& f = Get(number, where);
  if (!f.SkipBlanks(where)) Raise(62, where);
  char field[kMaxText];
  size_t size = 0;
  char c;
  while (size < kMaxText && f.Fill(where)) {
    c = f.buffer[f.pos++];
    if (c == ',' || c == ' ' || c == kCr || c == kLf) {
      f.SkipSeparators(c, where);
      break;
    }
    field[size++] = c;
  }
  return ParseNumber(std::string_view(field, size));
}

std::string Files::FileReadString(int number, const Where& where) {
  OpenFile& f = Get(number, where);
  if (!f.SkipBlanks(where)) Raise(62, where);
  std::string field;
  char c;
  if (f.TakeIf('"', where)) {
    // An end of data before the closing quote ends the field with what it holds.
    while (field.size() < kMaxText && f.Take(c, where)) {
      if (c == '"') {
        f.SkipSeparators(c, where);
        break;
      }
      field += c;
    }
    return field;
  }
  while (field.size() < kMaxText && f.Take(c, where)) {
    if (c == ',' || c == kCr || c == kLf) {
      f.SkipSeparators(c, where);
      break;
    }
    field += c;
  }
  return field;
}

int Files::FileAtEnd(int number, const Where& where) {
  return Get(number, where).Fill(where) ? 0 : -1;
}

int Files::FileAtEndOfFields(int number, const Where& where) {
  return Get(number, where).SkipBlanks(where) ? 0 : -1;
}

void Files::FileClose(int number) {
  open_.erase(number);
  last_ = nullptr;
}

void Files::FileCloseAll() {
  open_.clear();
  last_ = nullptr;
}

bool Files::IsOpen(int number) const { return open_.count(number) != 0; }

Files::OpenFile& Files::Get(int number, const Where& where) {
  if (last_ != nullptr && last_number_ == number) return *last_;
  auto it = open_.find(number);
  if (it == open_.end()) Raise(54, where);
  last_number_ = number;
  last_ = it->second.get();
  return *last_;
}

}  // namespace console
