// The signal handlers and what they share with the program: the events, the front end's hooks
// run before a signal ends or stops the process and after it continues, and the stack the
// handlers run on.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "host/printer_command.h"
#include "host/signals.h"

namespace host {

std::atomic<int> g_events{0};

namespace {

using Hook = void (*)();
std::atomic<Hook> g_on_fatal{nullptr};
std::atomic<Hook> g_on_stop{nullptr};
std::atomic<Hook> g_on_continue{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Hook>::is_always_lock_free);

alignas(16) char g_signal_stack[64 * 1024];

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

void Run(const std::atomic<Hook>& hook) {
  if (const Hook h = hook.load()) h();
}

// SIGINT: remember the break request. SIGWINCH: remember the change of size.
void OnBreak(int) { g_events.fetch_or(kBreakEvent); }
void OnResize(int) { g_events.fetch_or(kResizeEvent); }

// Signals that end the process: stop a print command in progress (so that no partial printout
// goes on to be printed), the last word, then die of the signal as usual.
void OnFatalSignal(int sig) {
  StopRunningCommand();
  Run(g_on_fatal);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl+Z: the front end's word, then stop as usual; once continued, catch it again.
void OnStop(int sig) {
  const int saved_errno = errno;
  Run(g_on_stop);
  signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);
  // Continued (SIGCONT, blocked meanwhile, is handled once this handler returns).
  struct sigaction again {};
  again.sa_handler = OnStop;
  sigfillset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(sig, &again, nullptr);
  errno = saved_errno;
}

// Continued, whatever stopped the process (Ctrl+Z, or a SIGSTOP, which cannot be caught): the
// front end's word, and the return recorded.
void OnContinue(int) {
  Run(g_on_continue);
  g_events.fetch_or(kResumeEvent | kResizeEvent);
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

// Whether `sig` was ignored when the program started (or is still, before the handlers are
// set).
bool Ignored(int sig, const std::optional<std::uint64_t>& ignored) {
  if (ignored && sig <= 64) return ((*ignored >> (sig - 1)) & 1) != 0;
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) != 0 ||
         (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN);
}

// The signals that end the process and were not ignored when the program started, and whether
// SIGTSTP was not; found by the first call, before any handler is set.
struct ToCatch {
  std::vector<int> ending;
  bool stop = false;
};
const ToCatch& SignalsToCatch() {
  static const ToCatch found = [] {
    ToCatch to_catch;
    to_catch.ending.assign(std::begin(kEndingSignals), std::end(kEndingSignals));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) to_catch.ending.push_back(sig);
    const std::optional<std::uint64_t> ignored = IgnoredSignals();
    std::erase_if(to_catch.ending, [&ignored](int sig) { return Ignored(sig, ignored); });
    to_catch.stop = !Ignored(SIGTSTP, ignored);
    return to_catch;
  }();
  return found;
}

}  // namespace

void CatchSignals(const SignalHooks& hooks) {
  const ToCatch& to_catch = SignalsToCatch();
  g_on_fatal.store(hooks.on_fatal);
  g_on_stop.store(hooks.on_stop);
  g_on_continue.store(hooks.on_continue);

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
  sigfillset(&action.sa_mask);
  if (to_catch.stop && hooks.on_stop != nullptr) {
    action.sa_handler = OnStop;
    sigaction(SIGTSTP, &action, nullptr);
  }
  if (hooks.on_continue != nullptr) {
    action.sa_handler = OnContinue;
    sigaction(SIGCONT, &action, nullptr);
  }

  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  fatal.sa_flags = SA_ONSTACK;
  for (int sig : to_catch.ending) sigaction(sig, &fatal, nullptr);

  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG
}

void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

}  // namespace host
