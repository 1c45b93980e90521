#pragma once

#include <string>

// UTF-8, as the rest of the program keeps text, to and from the UTF-16 of the Windows API.
namespace zorvia::win {

[[nodiscard]] std::wstring Widen(const std::string& utf8);
[[nodiscard]] std::string Narrow(const std::wstring& utf16);

}  // namespace zorvia::win
