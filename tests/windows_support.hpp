#pragma once

// The Windows calls some tests make. Include after the project's headers.
#include <windows.h>

#include <string>

// <windows.h> names a function of its own WriteProfileString through a macro, which would rename
// ProfileStore's method in the rest of the file. That function is never called.
#undef WriteProfileString

namespace zorvia::testing {

// Whether the test runs under Wine rather than Windows. Wine's ntdll exports its version; where
// Wine is known to differ from Windows, a case is skipped only there, so that on Windows every
// case runs against the real functions.
inline bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The wide form of a UTF-8 path.
inline std::wstring Wide(const std::string& utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace zorvia::testing
