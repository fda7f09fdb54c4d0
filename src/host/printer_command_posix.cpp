// The command printer: the argument list of the command, and for the run in progress its
// process id and the write end of the pipe to its standard input (non-blocking, closed on exec).
// The run gets its own process group, so that the terminal's Ctrl+C and Ctrl+\ reach the
// program alone, and the program's ignored or caught signals are back to their defaults in it.
#include "host/printer_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "host/descriptor_writer.h"
#include "host/signals.h"

extern char** environ;

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// The process group of the run in progress, -1 when there is none: what a signal that ends the
// program stops (StopRunningCommand). It is cleared before the run is collected, so that it
// never names a group whose number the system may give again.
std::atomic<pid_t> g_running_group{-1};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Collects the ended process `pid` into `status` (-1 when it leaves none), once it is no
// longer the running group.
void Collect(pid_t pid, int& status) {
  g_running_group.store(-1);
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // A child already collected elsewhere leaves no status: it counts as a failed run.
  if (r < 0) status = -1;
}

// Waits for the process `pid` to end until `deadline`; true with its status when it did.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status) {
  // A descriptor that becomes readable when the process ends; without one, a short pause.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    // Whether it has ended, without collecting it yet.
    siginfo_t info{};
    int r;
    do {
      r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0 || info.si_pid == pid) {
      if (pidfd >= 0) close(pidfd);
      Collect(pid, status);
      return true;
    }
    if (Clock::now() >= deadline) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, MillisecondsUntil(deadline));
    } else {
      std::this_thread::sleep_for(
          std::min<Clock::duration>(std::chrono::milliseconds(10), deadline - Clock::now()));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

// Whether a collected wait status is an exit with status 0.
bool Succeeded(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A file without a name in TMPDIR (or /tmp), read and written by this process alone, or -1.
int ScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = std::string(folder) + "/annuario-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

// The last line of the scratch file `fd`.
std::string LastLineOf(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return "";
  const off_t size = st.st_size;
  const off_t from = size > static_cast<off_t>(kLastLineWindow) ? size - kLastLineWindow : 0;
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  const ssize_t got = pread(fd, tail.data(), tail.size(), from);
  tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return LastLine(tail);
}

}  // namespace

CommandPrinter::CommandPrinter(std::vector<std::string> argv, CommandLimits limits,
                               PrintoutReport report)
    : argv_(std::move(argv)), limits_(limits), report_(std::move(report)) {
  IgnoreBrokenPipes();
}

CommandPrinter::~CommandPrinter() { EndPrintout(); }

bool CommandPrinter::Start() {
  table_ = report_.Table();
  int fds[2];
  if (argv_.empty() || pipe2(fds, O_CLOEXEC) != 0) {
    NotStarted();
    return false;
  }
  const int read_end = fds[0];
  const int write_end = fds[1];
  fcntl(write_end, F_SETFL, fcntl(write_end, F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  errors_ = ScratchFile();
  if (errors_ >= 0)
    posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> args;
  for (std::string& a : argv_) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(read_end);
  if (error != 0) {
    close(write_end);
    if (errors_ >= 0) close(errors_);
    errors_ = -1;
    NotStarted();
    return false;
  }
  pid_ = pid;
  input_ = write_end;
  g_running_group.store(pid);
  return true;
}

PrinterStatus CommandPrinter::Finish() {
  // A reader of the pipe of the program's own, which tells once the run has ended whether it
  // left bytes unread; it changes nothing for the run, which sees the end of its input when
  // the last writer is closed.
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", input_);
  const int unread_counter = open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  close(input_);
  input_ = -1;
  int status = -1;
  bool ended = WaitUntil(pid_, Clock::now() + limits_.finish, status);
  if (!ended) {
    if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
    Collect(pid_, status);
  }
  pid_ = -1;
  int unread = 0;
  if (unread_counter >= 0) {
    if (ioctl(unread_counter, FIONREAD, &unread) != 0) unread = 0;
    close(unread_counter);
  }
  PrinterStatus result = PrinterStatus::Accepted;
  if (!ended) {
    Report(CommandStillRunning());
    result = PrinterStatus::TimeOut;
  } else if (!Succeeded(status)) {
    Report(status == -1          ? CommandEndUnknown()
           : WIFSIGNALED(status) ? CommandStoppedBySignal(WTERMSIG(status))
                                 : CommandExitedWith(WEXITSTATUS(status)));
    result = PrinterStatus::TimeOut;
  } else if (unread > 0) {
    // Status 0 before the whole printout was taken: the printout is lost all the same.
    Report(CommandLeftPrintoutUnread());
    result = PrinterStatus::IoError;
  }
  if (errors_ >= 0) close(errors_);
  errors_ = -1;
  return result;
}

void CommandPrinter::NotStarted() {
  // Tried again at each Send of the printout, told once.
  if (!start_failed_) Report(CommandNotStarted());
  start_failed_ = true;
}

void CommandPrinter::Report(const std::string& otherwise) {
  const std::string said = LastLineOf(errors_);
  report_.Failed(table_, said.empty() ? otherwise : said);
}

PrinterStatus CommandPrinter::WriteFailed(int error) {
  const PrinterStatus end = Finish();
  early_status_ = error == EPIPE && end == PrinterStatus::TimeOut ? PrinterStatus::TimeOut
                                                                  : PrinterStatus::IoError;
  ended_early_ = true;
  return early_status_;
}

PrinterStatus CommandPrinter::Send(const std::uint8_t* bytes, std::size_t size,
                                   std::size_t& accepted,
                                   const console::PrinterOfferEnd& offer_end) {
  accepted = 0;
  if (ended_early_) return early_status_;
  if (pid_ < 0 && !Start()) return PrinterStatus::TimeOut;
  const WriteEnd end = WriteOffer(input_, bytes, size, accepted, offer_end, limits_.stall);
  switch (end.kind) {
    case WriteEnd::Done:
      return PrinterStatus::Accepted;
    case WriteEnd::Stalled:
      return PrinterStatus::TimeOut;
    case WriteEnd::Failed:
      break;
  }
  return WriteFailed(end.error);
}

PrinterStatus CommandPrinter::EndPrintout() {
  start_failed_ = false;
  if (ended_early_) {
    ended_early_ = false;
    return PrinterStatus::Accepted;
  }
  if (pid_ < 0) return PrinterStatus::Accepted;
  return Finish();
}

void StopRunningCommand() {
  const pid_t group = g_running_group.load();
  if (group > 0) kill(-group, SIGKILL);
}

std::unique_ptr<CommandPrinter> OpenShellPrinter(const std::string& command, CommandLimits limits,
                                                 PrintoutReport report) {
  std::vector<std::string> argv;
  if (command.find_first_not_of(" \t") != std::string::npos) argv = {"/bin/sh", "-c", command};
  return std::make_unique<CommandPrinter>(std::move(argv), limits, std::move(report));
}

}  // namespace host
