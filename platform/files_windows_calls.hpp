#pragma once

#include <windows.h>

// The system calls with which the Windows file layer writes, replaces and cleans up files, as one
// table it calls through, the shape of the POSIX layer's (files_posix_calls.hpp): a test makes
// any one of them fail, or runs what another program would do around it, and sees what a save
// then leaves. The product never changes the table; only tests/windows_files_test.cpp does.
namespace zorvia::os::detail {

struct WindowsCalls {
  HANDLE(WINAPI* createFile)
  (LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
   DWORD flags, HANDLE model);
  BOOL(WINAPI* readFile)(HANDLE file, LPVOID into, DWORD size, LPDWORD done, LPOVERLAPPED at);
  BOOL(WINAPI* writeFile)
  (HANDLE file, LPCVOID bytes, DWORD size, LPDWORD done, LPOVERLAPPED at);
  BOOL(WINAPI* flushFileBuffers)(HANDLE file);
  BOOL(WINAPI* setEndOfFile)(HANDLE file);
  BOOL(WINAPI* moveFileEx)(LPCWSTR from, LPCWSTR to, DWORD flags);
  BOOL(WINAPI* replaceFile)
  (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
   LPVOID reserved);
  BOOL(WINAPI* deleteFile)(LPCWSTR name);
};

// The system's own calls.
[[nodiscard]] const WindowsCalls& SystemCalls();

// The table in use: the system's, unless a test put its own.
[[nodiscard]] WindowsCalls& Calls();

}  // namespace zorvia::os::detail
