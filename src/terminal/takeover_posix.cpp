// The terminal's part of the way out: what the host's signal handlers call to give the terminal
// back and take it over again. Everything a handler reads lives in fixed buffers written before
// the handlers can run, or swapped in whole.
#include "terminal/takeover.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/signals.h"

namespace terminal {

namespace {

static_assert(std::atomic<int>::is_always_lock_free);

// Whether the terminal is in the program's hands; once given back at the end it stays so,
// but for a stop by Ctrl+Z, after which `OnContinue` takes it over again.
enum State : int { kIdle, kActive, kGivenBack };
std::atomic<int> g_state{kIdle};

termios g_found;  // the modes found at start
bool g_have_found = false;
termios g_program_modes;

// The strings that enter and leave the program's screen; the leave string in two buffers, the
// one in use named by `g_leave_index`.
struct Text {
  char bytes[1024];
  std::size_t size = 0;
  void Set(std::string_view s) {
    size = std::min(s.size(), sizeof bytes);
    std::memcpy(bytes, s.data(), size);
  }
};
Text g_enter;
Text g_leave[2];
std::atomic<int> g_leave_index{0};

std::terminate_handler g_previous_terminate = nullptr;
bool g_hooked = false;

void WriteAll(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Writes the leave string and puts back the modes found at start.
void Leave() {
  const Text& leave = g_leave[g_leave_index.load()];
  WriteAll(leave.bytes, leave.size);
  if (g_have_found) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_found);
}

// Ctrl+Z: give the terminal back before the process stops; on `fg`, take it over again (the
// modes the shell left are the ones to give back next time). The host then records the return,
// for the screen to be drawn anew.
std::atomic<bool> g_stopped_active{false};
void OnStop() {
  int expected = kActive;
  const bool was_active = g_state.compare_exchange_strong(expected, kGivenBack);
  g_stopped_active.store(was_active);
  if (was_active) Leave();
}
void OnContinue() {
  if (!g_stopped_active.exchange(false)) return;
  const int saved_errno = errno;
  if (g_have_found) tcgetattr(STDIN_FILENO, &g_found);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
  WriteAll(g_enter.bytes, g_enter.size);
  g_state.store(kActive);
  errno = saved_errno;
}

void OnTerminate() {
  GiveBack();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

void TakeOver(const termios* found, const termios& program_modes, std::string_view enter,
              std::string_view leave) {
  g_have_found = found != nullptr;
  if (found != nullptr) g_found = *found;
  g_program_modes = program_modes;
  g_enter.Set(enter);
  g_leave[g_leave_index.load()].Set(leave);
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

void SetLeave(std::string_view leave) {
  const int next = 1 - g_leave_index.load();
  g_leave[next].Set(leave);
  g_leave_index.store(next);
}

void GiveBack() {
  int expected = kActive;
  if (!g_state.compare_exchange_strong(expected, kGivenBack)) return;
  Leave();
}

bool TakenOver() { return g_state.load(std::memory_order_relaxed) == kActive; }

}  // namespace terminal
