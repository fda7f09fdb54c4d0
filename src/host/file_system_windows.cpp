// Files and folders through the C runtime's wide calls, in binary mode (the bytes as they are
// stored: the runtime's text mode would turn CR LF into LF and end the data at a Ctrl-Z). The
// runtime turns some of Windows' error codes into numbers that say nothing (a file named as a
// folder becomes EINVAL), so a failure is read from Windows' own code where it has a
// counterpart.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "console/devices.h"
#include "host/file_system.h"
#include "host/text_windows.h"

namespace host {

namespace {

// The error of a runtime call that has just failed, after `SetLastError(0)` before it.
int LastError() {
  const int runtime = errno;
  return ErrorNumberOfWindowsError(GetLastError(), runtime);
}

}  // namespace

int ErrorNumberOfWindowsError(unsigned long code, int otherwise) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      return otherwise;
  }
}

std::string CurrentFolderPath(int& error) {
  SetLastError(0);
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(size, L'\0');
  const DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, path.data());
  if (length == 0 || length >= size) {
    error = ErrorNumberOfWindowsError(GetLastError(), ENOENT);
    return "";
  }
  path.resize(length);
  return Utf8(path);
}

int ChangeFolder(const std::string& folder) {
  SetLastError(0);
  return _wchdir(FileName(folder).c_str()) == 0 ? 0 : LastError();
}

bool IsAbsolutePath(std::string_view path) {
  // A drive (C:...) or a share (\\server\...) too.
  return path.starts_with('/') || path.starts_with('\\') || (path.size() >= 2 && path[1] == ':');
}

int MakeOneFolder(const std::string& folder) {
  SetLastError(0);
  if (_wmkdir(FileName(folder).c_str()) == 0) return 0;
  const int error = LastError();
  // Windows says "not found" where a file stands in place of a folder of the path.
  const std::size_t slash = LastSeparator(folder);
  if (error == ENOENT && slash != std::string::npos && slash > 0) {
    const DWORD parent = GetFileAttributesW(FileName(folder.substr(0, slash)).c_str());
    if (parent != INVALID_FILE_ATTRIBUTES && (parent & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return ENOTDIR;
  }
  return error;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(FileName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

int CreateForWriting(const std::string& path, int& error) {
  SetLastError(0);
  const int fd =
      _wopen(FileName(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
             _S_IREAD | _S_IWRITE);
  if (fd < 0) error = LastError();
  return fd;
}

void RemoveFile(const std::string& path) { _wunlink(FileName(path).c_str()); }

int RenameReplacing(const std::string& from, const std::string& to) {
  // The runtime's rename keeps a file that is there already; this one replaces it.
  if (MoveFileExW(FileName(from).c_str(), FileName(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return 0;
  return ErrorNumberOfWindowsError(GetLastError(), EIO);
}

long ReadSome(int fd, char* to, std::size_t size, bool) {
  const int n = _read(fd, to, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  return n >= 0 ? static_cast<long>(n) : console::InputFile::kFailed;
}

// Reads block here: a file opened on Windows never has to be waited for.
void WaitToRead(int, int) {}

int CloseDescriptor(int fd) {
  SetLastError(0);
  return _close(fd) == 0 ? 0 : LastError();
}

}  // namespace host
