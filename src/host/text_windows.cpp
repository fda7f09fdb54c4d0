// Conversions with the Windows API's own functions.
#include "host/text_windows.h"

#include <windows.h>

#include <vector>

#include "console/cp437.h"

namespace host {

std::wstring Wide(std::string_view text) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text is answered before the
  // call.
  if (text.empty()) return {};
  // The first call has no buffer and only counts the UTF-16 units; the second fills a string of
  // that size. The length is passed explicitly, so no terminator is counted.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::wstring FileName(const std::string& path) {
  // One invalid sequence makes the strict count 0, and then the whole path is read as code page
  // 437, not just the bad byte.
  const bool utf8 =
      path.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                          static_cast<int>(path.size()), nullptr, 0) > 0;
  return Wide(utf8 ? path : console::Cp437ToUtf8(path));
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

bool EnvironmentValue(const wchar_t* name, std::string& value) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  // The size counts the terminator, so a variable set to nothing gives 1 here and ends as true
  // with an empty value.
  if (n == 0) return false;
  std::vector<wchar_t> buffer(n);
  const DWORD got = GetEnvironmentVariableW(name, buffer.data(), n);
  // On success the second call leaves the terminator out, so a result of n or more means the value
  // grew between the calls.
  if (got >= n) return false;
  value = Utf8(std::wstring_view(buffer.data(), got));
  return true;
}

}  // namespace host
