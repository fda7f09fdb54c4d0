// The scratch folder on POSIX systems: mkdtemp's folder (mode 0700), the file made in it with
// O_CREAT|O_EXCL|O_NOFOLLOW, and handlers for SIGINT, SIGTERM and SIGHUP that take both away
// before the signal ends the process as it would have.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/scratch.h"

namespace host {

namespace {

constexpr std::array kEnding = {SIGINT, SIGTERM, SIGHUP};

// What the handlers remove: copies of the two names, made before the handlers are set, and
// the handlers that were set before them, given back afterwards.
char g_folder[4096];
char g_file[4096];
struct sigaction g_before[kEnding.size()];

void RemoveAndEnd(int sig) {
  unlink(g_file);
  rmdir(g_folder);
  signal(sig, SIG_DFL);
  raise(sig);
}

void Copy(char (&to)[4096], const std::string& from) {
  std::memcpy(to, from.c_str(), std::min(from.size() + 1, sizeof to));
  to[sizeof to - 1] = '\0';
}

void Remove(const std::string& file, const std::string& folder) {
  if (!file.empty()) unlink(file.c_str());
  if (!folder.empty()) rmdir(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& parent, const std::string& name) {
  std::string base = parent;
  if (base.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  }
  std::string pattern = base + "/.annuario-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw WriteFailure{errno};
  folder_ = pattern;
  file_ = folder_ + "/" + name;
  const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    rmdir(folder_.c_str());
    throw WriteFailure{error};
  }
  close(fd);
  Copy(g_folder, folder_);
  Copy(g_file, file_);
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  for (int sig : kEnding) sigaddset(&action.sa_mask, sig);
  for (std::size_t i = 0; i < kEnding.size(); ++i) {
    sigaction(kEnding[i], nullptr, &g_before[i]);
    // A signal the program was started with ignored stays ignored.
    if (!(g_before[i].sa_flags & SA_SIGINFO) && g_before[i].sa_handler == SIG_IGN) continue;
    sigaction(kEnding[i], &action, nullptr);
  }
}

ScratchFolder::~ScratchFolder() {
  for (std::size_t i = 0; i < kEnding.size(); ++i) sigaction(kEnding[i], &g_before[i], nullptr);
  Remove(file_, folder_);
}

void ScratchFolder::MoveTo(const std::string& target) {
  if (rename(file_.c_str(), target.c_str()) != 0) throw WriteFailure{errno};
  file_.clear();
}

void ScratchFolder::CopyTo(Output& out) {
  const int fd = open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw WriteFailure{errno};
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw WriteFailure{error};
    }
    if (n == 0) break;
    try {
      out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } catch (...) {
      close(fd);
      throw;
    }
  }
  close(fd);
}

}  // namespace host
