// What the console model needs from the machine it runs on: a keyboard to take keys from, a
// tone generator to queue tones on (the terminal front end provides the real ones, tests
// scripted ones), and files to read (the host layer's). None of them ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace console {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Takes the first waiting key: one byte, or two (0 and the scan code) for keys without a
  // character code. Empty when no key is waiting. Never blocks.
  virtual std::string Poll() = 0;
  // Blocks until a key may be waiting. The program calls it only when `Poll` came back empty;
  // it is where the front end shows the screen and sleeps.
  virtual void Wait() = 0;
  // Whether a break request (Ctrl+C) came in since the last call; clears it.
  virtual bool TakeBreak() = 0;
  // Drops every key that is waiting.
  virtual void Flush() = 0;
};

struct Tone {
  double hertz;
  double seconds;
};

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Puts a tone at the end of the queue and returns at once.
  virtual void Queue(const Tone& tone) = 0;
  // How many tones are queued and not yet played out.
  virtual std::size_t Pending() = 0;
  // Blocks until at least one queued tone has played out.
  virtual void WaitOne() = 0;
};

// Why a file could not be opened for reading.
enum class OpenFailure {
  NotFound,      // the file does not exist
  NoSuchFolder,  // a folder of its path does not exist
  TooManyFiles,  // too many files are open
  Refused,       // access is refused, or the name is a folder
  Other,         // any other failure
};

// A file opened for reading, closed when the object goes.
class InputFile {
 public:
  // `Read` results besides a count of bytes: a failure, and nothing to send yet.
  static constexpr long kFailed = -1;
  static constexpr long kNotYet = -2;

  virtual ~InputFile() = default;
  // Reads at most `size` bytes into `to`: how many, 0 at the end of the file, kFailed, or
  // kNotYet for a file that may have nothing to send for a while (`MayWait`).
  virtual long Read(char* to, std::size_t size) = 0;
  // Sleeps until the file may have something to send, for at most `milliseconds`; a signal
  // ends the sleep sooner.
  virtual void WaitForData(int milliseconds) = 0;
  // Whether a read may have to wait for data: the file is no regular file (a FIFO, a device).
  virtual bool MayWait() const = 0;
  // The size of a regular file, at the open.
  virtual std::uint64_t Size() const = 0;
};

// The files of the machine.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `path` for reading; nothing, with `failure` set, when it cannot be.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                                    OpenFailure& failure) = 0;
  // The current folder as a message names it: its path, made harmless to the terminal, or,
  // when it has no path to give, why.
  virtual std::string CurrentFolder() const = 0;
};

}  // namespace console
