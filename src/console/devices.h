// What the console model needs from the machine it runs on: a keyboard to take keys from, a
// tone generator to queue tones on, and a way to end the process. The terminal front end
// provides the real ones; tests provide scripted ones.
#pragma once

#include <cstddef>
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

class Host {
 public:
  virtual ~Host() = default;
  // Gives the display back as it was found and ends the process with `status`; `note`, when
  // not empty, is written on standard error once the terminal is restored.
  [[noreturn]] virtual void Exit(int status, const std::string& note) = 0;
};

}  // namespace console
