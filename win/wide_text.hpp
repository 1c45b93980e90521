#pragma once

#include <string>

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

// UTF-8, as the rest of the program keeps text, to and from the UTF-16 of the Windows API.
namespace zorvia::win {

[[nodiscard]] std::wstring Widen(const std::string& utf8);
[[nodiscard]] std::string Narrow(const std::wstring& utf16);

// A window's text, whole.
[[nodiscard]] std::wstring WindowText(HWND hwnd);

}  // namespace zorvia::win
