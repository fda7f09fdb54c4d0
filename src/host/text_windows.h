// Text between the program's UTF-8 and the wide strings of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The wide form of UTF-8 `text`; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view text);

// The UTF-8 form of the wide `text`.
std::string Utf8(std::wstring_view text);

// The value of the environment variable `name` in UTF-8; false when it is not set.
bool EnvironmentValue(const wchar_t* name, std::string& value);

}  // namespace host
