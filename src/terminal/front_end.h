// This system's screen and keyboard as the program runs on them: the terminal on POSIX
// systems (front_end_posix.cpp), the Windows console on Windows (front_end_windows.cpp).
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "console/devices.h"

namespace terminal {

// The keys, the tones and the showing of the console's screen.
class FrontEnd : public console::KeySource, public console::ToneSink {
 public:
  // Sets the console whose screen and cursor `Present` shows.
  virtual void Attach(const console::Console& console) = 0;
  // Brings what the user sees up to date with the console's screen and cursor.
  virtual void Present() = 0;
};

// Why standard input and output cannot carry the program, as the line for standard error;
// empty when they can. Sends nothing to them.
std::string FrontEndUnusable();

// Takes the front end over, runs `body` on it and gives it back, also when `body` throws.
void RunOnFrontEnd(const std::function<void(FrontEnd&)>& body);

// After the program ended with `status`: what the front end does for a message left on
// standard error (on Windows, a console window of the program's own waits for a key).
void AfterEnd(int status);

// A front end made of the system's device `Device`, which has the same operations.
template <class Device>
class FrontEndOf final : public FrontEnd {
 public:
  void Attach(const console::Console& console) override { device_.Attach(console); }
  void Present() override { device_.Present(); }
  std::string Poll() override { return device_.Poll(); }
  void Wait() override { device_.Wait(); }
  bool TakeBreak() override { return device_.TakeBreak(); }
  void Flush() override { device_.Flush(); }
  void Queue(const console::Tone& tone) override { device_.Queue(tone); }
  std::size_t Pending() override { return device_.Pending(); }
  void WaitOne() override { device_.WaitOne(); }

 private:
  Device device_;
};

}  // namespace terminal
