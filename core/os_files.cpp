#include "core/os_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zorvia::os {
namespace {

std::filesystem::path FsPath(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

}  // namespace

char PathSeparator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

std::string SystemReason(int code) { return std::system_category().message(code); }

Result<std::string> CurrentDirectory() {
  std::error_code error;
  const auto dir = std::filesystem::current_path(error);
  if (error) {
    return Error{"Could not find the current folder", "", error.message()};
  }
  const auto text = dir.u8string();
  return std::string(text.begin(), text.end());
}

#ifndef _WIN32

ReadOutcome ReadWholeFile(const std::string& path) {
  ReadOutcome outcome;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    outcome.notFound = errno == ENOENT || errno == ENOTDIR;
    outcome.reason = SystemReason(errno);
    return outcome;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      outcome.reason = SystemReason(errno);
      ::close(fd);
      outcome.bytes.clear();
      return outcome;
    }
    if (got == 0) {
      break;
    }
    outcome.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  outcome.ok = true;
  return outcome;
}

Status ReplaceFileContents(const std::string& path, std::string_view bytes) {
  (void)bytes;
  return Error{"Could not write", path, "not implemented yet"};
}

#else

ReadOutcome ReadWholeFile(const std::string& path) {
  ReadOutcome outcome;
  const std::wstring wide = FsPath(path).wstring();
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    outcome.notFound = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    outcome.reason = SystemReason(static_cast<int>(code));
    return outcome;
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      outcome.reason = SystemReason(static_cast<int>(GetLastError()));
      CloseHandle(file);
      return outcome;
    }
    if (got == 0) {
      break;
    }
    outcome.bytes.append(buffer, got);
  }
  CloseHandle(file);
  outcome.ok = true;
  return outcome;
}

Status ReplaceFileContents(const std::string& path, std::string_view bytes) {
  (void)bytes;
  return Error{"Could not write", path, "not implemented yet"};
}

#endif

}  // namespace zorvia::os
