// The signal handlers and what they share with the program: the break request, the last word
// run before a signal ends the process, and the stack the handlers run on.
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "host/printer_command.h"

namespace host {

namespace {

std::atomic<bool> g_break{false};
std::atomic<void (*)()> g_on_fatal{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free &&
              std::atomic<void (*)()>::is_always_lock_free);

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

// SIGINT: remember the break request.
void OnBreak(int) { g_break.store(true); }

// Signals that end the process: stop a print command in progress (so that no partial printout
// goes on to be printed), the last word, then die of the signal as usual.
void OnFatalSignal(int sig) {
  StopRunningCommand();
  if (void (*on_fatal)() = g_on_fatal.load()) on_fatal();
  signal(sig, SIG_DFL);
  raise(sig);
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

// The signals that end the process and were not ignored when the program started.
std::vector<int> SignalsToCatch() {
  std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  const std::optional<std::uint64_t> ignored = IgnoredSignals();
  std::erase_if(signals, [&ignored](int sig) {
    if (ignored && sig <= 64) return ((*ignored >> (sig - 1)) & 1) != 0;
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) != 0 ||
           (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN);
  });
  return signals;
}

}  // namespace

void CatchSignals(void (*on_fatal)()) {
  const std::vector<int> ending = SignalsToCatch();
  g_on_fatal.store(on_fatal);

  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction on_break {};
  on_break.sa_handler = OnBreak;
  sigemptyset(&on_break.sa_mask);
  on_break.sa_flags = SA_RESTART;
  sigaction(SIGINT, &on_break, nullptr);

  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  fatal.sa_flags = SA_ONSTACK;
  for (int sig : ending) sigaction(sig, &fatal, nullptr);

  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG
}

bool TakeBreak() { return g_break.load(std::memory_order_relaxed) && g_break.exchange(false); }

void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

}  // namespace host
