// Text between the program's UTF-8 and the wide strings of the Windows API, and Windows' error
// codes as the C library's error numbers.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The wide form of UTF-8 `text`; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view text);

// The wide name of the file or folder `path` as the program names it: UTF-8, or, when it is
// none, code page 437 text, the program's own.
std::wstring FileName(const std::string& path);

// The UTF-8 form of the wide `text`.
std::string Utf8(std::wstring_view text);

// The value of the environment variable `name` in UTF-8; false when it is not set.
bool EnvironmentValue(const wchar_t* name, std::string& value);

// The C library's error number (errno's values) for Windows' error `code`, or `otherwise` when
// it has none; `console::SystemErrorText` then says it in words, as for every other system.
int ErrorNumberOfWindowsError(unsigned long code, int otherwise);

}  // namespace host
