// The terminal's part of the way out: what the host's signal handlers call to give the terminal
// back and take it over again. Everything a handler reads is written before the handlers can
// run, or swapped in whole.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/signals.h"
#include "terminal/takeover.h"

namespace terminal {

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Whether the terminal is in the program's hands. `kStopped`: given back for Ctrl+Z; `kAway`:
// left as it was to the process group in the foreground (the program was stopped by a signal
// it could not see, then continued in the background). From both the program takes it over
// again once it is continued in the foreground. Once given back at the end it stays so.
enum State : int { kIdle, kActive, kStopped, kAway, kGivenBack };
std::atomic<int> g_state{kIdle};
// Whether the enter string has gone out since the terminal was taken over.
std::atomic<bool> g_entered{false};

termios g_found;  // the modes found at start
bool g_have_found = false;
termios g_program_modes;

// The strings that enter and leave the program's screen, whole; the leave string in two
// copies, the one in use named by `g_leave_index`. Only the main thread writes them, and never
// the one a handler may be reading.
std::string g_enter;
std::string g_leave[2];
std::atomic<int> g_leave_index{0};

std::terminate_handler g_previous_terminate = nullptr;
bool g_hooked = false;

// Writes the leave string, if the terminal was entered, and puts back the modes found at
// start.
void Leave() {
  if (g_entered.load()) {
    const std::string& leave = g_leave[g_leave_index.load()];
    WriteToTerminal(leave.data(), leave.size());
  }
  if (g_have_found) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_found);
}

// Ctrl+Z: give the terminal back before the process stops.
void OnStop() {
  int expected = kActive;
  if (g_state.compare_exchange_strong(expected, kStopped)) Leave();
}

// Takes the terminal over again after a stop, the program being in the foreground: its modes
// set (after Ctrl+Z the modes the shell left are the ones to give back next time), the screen
// entered anew, and the return recorded for the screen to be drawn again.
void Reenter(int state) {
  if (state == kStopped && g_have_found) tcgetattr(STDIN_FILENO, &g_found);
  if (g_have_found) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
  WriteToTerminal(g_enter.data(), g_enter.size());
  g_entered.store(true);
  g_state.store(kActive);
  host::g_events.fetch_or(host::kResumeEvent | host::kResizeEvent);
}

// Continued, after whatever stopped the process: in the foreground the terminal is taken over
// again; in the background it is left to the group in front, and nothing is written.
void OnContinue() {
  const int saved_errno = errno;
  int state = g_state.load();
  if (state == kActive || state == kStopped || state == kAway) {
    if (InForeground())
      Reenter(state);
    else if (state == kActive)
      g_state.compare_exchange_strong(state, kAway);
  }
  errno = saved_errno;
}

void OnTerminate() {
  GiveBack();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

bool InForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

bool TakeBack() {
  if (TakenOver()) return true;
  const int seen = g_state.load();
  if ((seen != kStopped && seen != kAway) || !InForeground()) return false;
  // Not while a handler could do the same.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const int state = g_state.load();
  if (state == kStopped || state == kAway) Reenter(state);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return TakenOver();
}

void WriteToTerminal(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal that does not block: wait until it takes more.
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      const int ready = poll(&out, 1, -1);
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
    } else {
      return;  // gone: the next read tells
    }
  }
}

void TakeOver(const termios* found, const termios& program_modes, std::string_view enter,
              std::string_view leave) {
  g_have_found = found != nullptr;
  if (found != nullptr) g_found = *found;
  g_program_modes = program_modes;
  g_enter.assign(enter);
  g_leave[g_leave_index.load()].assign(leave);
  g_entered.store(false);
  host::SignalHooks hooks;
  hooks.on_fatal = GiveBack;
  hooks.on_stop = OnStop;
  hooks.on_continue = OnContinue;
  host::CatchSignals(hooks);
  if (!g_hooked) {
    g_previous_terminate = std::set_terminate(OnTerminate);
    g_hooked = true;
  }
  if (g_have_found) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
  host::TakeEvents(~0);
  g_state.store(kActive);
}

void Entered() { g_entered.store(true); }

void SetLeave(std::string_view leave) {
  const int next = 1 - g_leave_index.load();
  g_leave[next].assign(leave);
  g_leave_index.store(next);
}

void GiveBack() {
  int state = g_state.load();
  while (state != kIdle && state != kGivenBack) {
    if (g_state.compare_exchange_weak(state, kGivenBack)) {
      // Stopped by Ctrl+Z it was given back already; left to another group in the foreground
      // it is theirs, unless the program is in front again.
      if (state == kActive || (state == kAway && InForeground())) Leave();
      return;
    }
  }
}

bool TakenOver() { return g_state.load(std::memory_order_relaxed) == kActive; }

}  // namespace terminal
