// The handlers of the signals around the terminal and the one way it is given back. Everything a
// handler reads lives in fixed buffers written before the handlers can run, or swapped in whole.
#include "terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <vector>

#include "console/printer_command.h"

namespace terminal {

std::atomic<int> g_events{0};

namespace {

static_assert(std::atomic<int>::is_always_lock_free);

// Whether the terminal is in the program's hands; once given back at the end it stays so,
// but for a stop by Ctrl+Z, after which the handler takes it over again.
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

alignas(16) char g_signal_stack[64 * 1024];
std::terminate_handler g_previous_terminate = nullptr;
bool g_installed = false;

// The signals whose default action ends the process, but for SIGINT (the break request),
// SIGPIPE and SIGXFSZ (ignored, so that a write fails instead), SIGKILL and SIGSTOP; and the
// real-time signals.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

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

// SIGINT: remember the break request. SIGWINCH: remember the change of size.
void OnBreak(int) { g_events.fetch_or(kBreakEvent); }
void OnResize(int) { g_events.fetch_or(kResizeEvent); }

// Fatal signals and crashes: stop a print command in progress (so that no partial printout
// goes on to be printed), give the terminal back, then die of the signal as usual.
void OnFatalSignal(int sig) {
  console::StopRunningCommand();
  GiveBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl+Z: give the terminal back and stop; on `fg`, take it over again (the modes the shell
// left are the ones to give back next time) and have the screen drawn anew.
void OnStop(int sig) {
  const int saved_errno = errno;
  int expected = kActive;
  const bool was_active = g_state.compare_exchange_strong(expected, kGivenBack);
  if (was_active) Leave();
  signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);
  // Continued.
  struct sigaction again {};
  again.sa_handler = OnStop;
  sigfillset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(sig, &again, nullptr);
  if (was_active) {
    if (g_have_found) tcgetattr(STDIN_FILENO, &g_found);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
    WriteAll(g_enter.bytes, g_enter.size);
    g_state.store(kActive);
    g_events.fetch_or(kResumeEvent | kResizeEvent);
  }
  errno = saved_errno;
}

void OnExit() { GiveBack(); }
void OnTerminate() {
  GiveBack();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

// The signals ignored when the program started, bit n - 1 for signal n, as the kernel tells
// them in the SigIgn line of /proc/self/status: one read for all of them instead of a query
// each. Nothing when it cannot be read.
std::optional<std::uint64_t> IgnoredSignals() {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[8192];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const char* line = std::strstr(text, "\nSigIgn:");
  if (line == nullptr) return std::nullopt;
  const char* digits = line + std::strlen("\nSigIgn:");
  char* end = nullptr;
  const unsigned long long mask = std::strtoull(digits, &end, 16);
  if (end == digits) return std::nullopt;
  return mask;
}

// Whether `sig` was ignored when the program started.
bool Ignored(int sig, const std::optional<std::uint64_t>& ignored) {
  if (ignored && sig <= 64) return ((*ignored >> (sig - 1)) & 1) != 0;
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) != 0 ||
         (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN);
}

// Installs the handlers: SIGINT, SIGWINCH, SIGTSTP (unless ignored at start), and every signal
// that ends the process and was not ignored at start; SIGPIPE and SIGXFSZ are ignored.
void Install() {
  std::vector<int> ending(std::begin(kEndingSignals), std::end(kEndingSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ending.push_back(sig);
  const std::optional<std::uint64_t> ignored = IgnoredSignals();
  std::erase_if(ending, [&ignored](int sig) { return Ignored(sig, ignored); });
  const bool catch_stop = !Ignored(SIGTSTP, ignored);

  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnBreak;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  if (catch_stop) {
    sigfillset(&action.sa_mask);
    action.sa_handler = OnStop;
    sigaction(SIGTSTP, &action, nullptr);
  }

  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  fatal.sa_flags = SA_ONSTACK;
  for (int sig : ending) sigaction(sig, &fatal, nullptr);

  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG

  std::atexit(OnExit);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

}  // namespace

void TakeOver(const termios* found, const termios& program_modes, std::string_view enter,
              std::string_view leave) {
  g_have_found = found != nullptr;
  if (found != nullptr) g_found = *found;
  g_program_modes = program_modes;
  g_enter.Set(enter);
  g_leave[g_leave_index.load()].Set(leave);
  if (!g_installed) {
    Install();
    g_installed = true;
  }
  if (g_have_found) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_program_modes);
  g_events.store(0);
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
