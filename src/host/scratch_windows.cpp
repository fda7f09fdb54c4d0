// The scratch folder on Windows: a folder under a random name (rand_s, the system's random
// numbers), made by _wmkdir, which fails when the name is taken; the file made in it with
// _O_CREAT|_O_EXCL; both handed to the export's removal when Ctrl+C, Ctrl+Break or the closing
// of the console window ends the process (host/temporary.h). The library opens its files with the C
// runtime's narrow calls, in the ANSI code page: the names it is given are that code page's,
// or the short names of the path where that code page cannot spell it.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/scratch.h"
#include "host/temporary.h"
#include "host/text_windows.h"

namespace host {

namespace {

// `path` in the ANSI code page, or empty when that code page cannot spell it.
std::string Ansi(const std::wstring& path) {
  BOOL lost = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0,
                                       nullptr, &lost);
  if (size <= 0 || lost) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, text.data(), size, nullptr,
                      &lost);
  text.resize(static_cast<std::size_t>(size - 1));
  return lost ? std::string() : text;
}

// The narrow name of the existing `path`: its own, or its short form.
std::string Narrow(const std::wstring& path) {
  std::string text = Ansi(path);
  if (!text.empty()) return text;
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring short_path(size, L'\0');
  const DWORD got = GetShortPathNameW(path.c_str(), short_path.data(), size);
  if (got == 0 || got >= size) return {};
  short_path.resize(got);
  return Ansi(short_path);
}

// The wide names of the folder and the file, which the library's narrow ones may only stand for.
std::wstring g_folder;
std::wstring g_file;

}  // namespace

ScratchFolder::ScratchFolder(const std::string& parent, const std::string& name) {
  std::wstring base;
  if (parent.empty()) {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD size = GetTempPathW(MAX_PATH + 1, temporary);
    if (size == 0 || size > MAX_PATH) throw WriteFailure{ENOENT};
    base.assign(temporary, size);
  } else {
    base = FileName(parent) + L"\\";
  }
  std::wstring folder;
  for (int attempt = 0;; ++attempt) {
    unsigned int a = 0;
    unsigned int b = 0;
    if (rand_s(&a) != 0 || rand_s(&b) != 0) throw WriteFailure{EIO};
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L".annuario-%08x%08x", a, b);
    folder = base + suffix;
    if (_wmkdir(folder.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 100) throw WriteFailure{errno};
  }
  const std::wstring file = folder + L"\\" + Wide(name);
  const int fd = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int error = errno;
    _wrmdir(folder.c_str());
    throw WriteFailure{error};
  }
  _close(fd);
  folder_ = Narrow(folder);
  file_ = Narrow(file);
  g_folder = folder;
  g_file = file;
  if (folder_.empty() || file_.empty()) {
    _wunlink(file.c_str());
    _wrmdir(folder.c_str());
    throw WriteFailure{EINVAL};
  }
  RemoveOnSignal(Utf8(file), Utf8(folder));
}

ScratchFolder::~ScratchFolder() {
  if (!file_.empty()) _wunlink(g_file.c_str());
  _wrmdir(g_folder.c_str());
  KeepOnSignal();
}

void ScratchFolder::MoveTo(const std::string& target) {
  if (!MoveFileExW(g_file.c_str(), FileName(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
    throw WriteFailure{EACCES};
  file_.clear();
}

void ScratchFolder::CopyTo(Output& out) {
  const int fd = _wopen(g_file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) throw WriteFailure{errno};
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const int n = _read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      const int error = errno;
      _close(fd);
      throw WriteFailure{error};
    }
    if (n == 0) break;
    try {
      out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } catch (...) {
      _close(fd);
      throw;
    }
  }
  _close(fd);
}

}  // namespace host
