// The temporary files on POSIX systems: O_CREAT | O_EXCL | O_NOFOLLOW under a name made of the
// system's random bytes, removed by the handler of the signals that end the export; and what
// stands where a folder was to be made.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/file_system.h"
#include "host/temporary.h"

namespace host {

namespace {

constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The file a signal removes, and the folder it removes after it, or null; freed only by the
// thread that sets them, which the handler interrupts.
std::atomic<char*> g_removed{nullptr};
std::atomic<char*> g_removed_folder{nullptr};

void OnEndingSignal(int sig) {
  if (const char* path = g_removed.load()) unlink(path);
  if (const char* folder = g_removed_folder.load()) rmdir(folder);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The ending signals held back while it lives: none comes between a file's making and its
// removal by the handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : kRemovingSignals) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// The handler for each signal still at its default: one the program was started with
// ignored stays ignored, and one that another part of the program handles meanwhile is left
// to it (and asked again for the next file).
void CatchRemovingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  for (int sig : kRemovingSignals) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL)
      sigaction(sig, &action, nullptr);
  }
}

void SetRemoved(char* path, char* folder = nullptr) {
  std::free(g_removed_folder.exchange(folder));
  std::free(g_removed.exchange(path));
}

// The parent folder of `path` ("." for a name alone).
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int CreateTemporary(const std::string& folder, const std::string& name, std::string& path,
                    int& error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const EndingSignalsHeld held;
  CatchRemovingSignals();
  int fd = -1;
  error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0 && error == 0; ++attempt) {
    unsigned char random[12];
    if (getentropy(random, sizeof random) != 0) {
      error = errno;
      break;
    }
    std::string part;
    for (unsigned char byte : random) part += kLetters[byte % (sizeof kLetters - 1)];
    path = folder + "/." + name + "." + part + ".tmp";
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) error = errno;
  }
  if (fd >= 0)
    SetRemoved(strdup(path.c_str()));
  else if (error == 0)
    error = EEXIST;
  return fd;
}

void RemoveOnSignal(const std::string&, int) {}

void RemoveOnSignal(const std::string& file, const std::string& folder) {
  const EndingSignalsHeld held;
  CatchRemovingSignals();
  SetRemoved(strdup(file.c_str()), strdup(folder.c_str()));
}

void KeepOnSignal() { SetRemoved(nullptr); }

WriteFailure NoFileIn(const std::string& folder, int error) {
  // A folder of the system's own, such as /proc, that makes no files of its users.
  if (error == ENOENT && IsFolder(folder)) return {error, "la cartella non accetta nuovi file"};
  return {error};
}

WriteFailure NoFolder(const std::string& folder, int error) {
  if (error == ENOENT && IsFolder(Parent(folder)))
    return {error, "la cartella che dovrebbe contenerla non ne accetta di nuove"};
  if (error != EEXIST) return {error};
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return {EEXIST};  // a file, or a link to one
  const int followed = errno;
  if (followed == ENOENT && lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return {ENOENT, "è un collegamento simbolico che porta a qualcosa che non esiste"};
  return {followed};  // ELOOP: a loop of links
}

}  // namespace host
