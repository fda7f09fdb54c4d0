// The temporary files on Windows: _O_CREAT | _O_EXCL under a name made of the system's random
// numbers (rand_s), removed by the console's control handler when Ctrl+C, Ctrl+Break or the
// closing of the console ends the export.
// rand_s is declared only where this is defined before the C library's headers.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "host/temporary.h"
#include "host/text_windows.h"

namespace host {

namespace {

// The file a control event removes, its descriptor, and the folder it removes after it; set
// and cleared by the export's thread while the handler (on a thread of its own) takes them.
std::atomic<wchar_t*> g_removed{nullptr};
std::atomic<int> g_removed_fd{-1};
std::atomic<wchar_t*> g_removed_folder{nullptr};

BOOL WINAPI OnControl(DWORD) {
  if (wchar_t* path = g_removed.exchange(nullptr)) {
    const int fd = g_removed_fd.exchange(-1);
    if (fd >= 0) _close(fd);
    _wunlink(path);
  }
  if (wchar_t* folder = g_removed_folder.exchange(nullptr)) RemoveDirectoryW(folder);
  return FALSE;  // the next handler, the system's, ends the program
}

void CatchControl() {
  static const bool caught = SetConsoleCtrlHandler(OnControl, TRUE);
  (void)caught;
}

// A copy of `path`'s wide name for the handler, or null for an empty one.
wchar_t* HandlerCopy(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::wstring wide = FileName(path);
  auto* copy = new wchar_t[wide.size() + 1];
  wide.copy(copy, wide.size());
  copy[wide.size()] = L'\0';
  return copy;
}

void SetRemoved(wchar_t* path, int fd, wchar_t* folder = nullptr) {
  delete[] g_removed_folder.exchange(folder);
  g_removed_fd.store(fd);
  delete[] g_removed.exchange(path);
}

}  // namespace

int CreateTemporary(const std::string& folder, const std::string& name, std::string& path,
                    int& error) {
  CatchControl();
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string part;
    for (int i = 0; i < 12; ++i) {
      unsigned int random = 0;
      if (rand_s(&random) != 0) {
        error = EIO;
        return -1;
      }
      part += kLetters[random % (sizeof kLetters - 1)];
    }
    path = folder + "/." + name + "." + part + ".tmp";
    const int fd =
        _wopen(FileName(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      RemoveOnSignal(path, fd);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  return -1;
}

void RemoveOnSignal(const std::string& path, int fd) { SetRemoved(HandlerCopy(path), fd); }

void RemoveOnSignal(const std::string& file, const std::string& folder) {
  CatchControl();
  SetRemoved(HandlerCopy(file), -1, HandlerCopy(folder));
}

void KeepOnSignal() { SetRemoved(nullptr, -1); }

WriteFailure NoFileIn(const std::string&, int error) { return {error}; }

WriteFailure NoFolder(const std::string&, int error) { return {error}; }

}  // namespace host
