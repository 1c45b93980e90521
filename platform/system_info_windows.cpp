#include "platform/system_info.hpp"

#include <windows.h>

#include <optional>

#include "platform/files.hpp"
#include "platform/system_info_shared.hpp"

// The file test and the program starter on Windows.

namespace zorvia::sysinfo {
namespace {

using detail::HoldsNul;
using detail::kStartWhat;

std::optional<std::wstring> Widen(const std::string& utf8) {
  if (utf8.empty()) {
    return std::wstring();
  }
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

class WindowsFileProbe final : public FileProbe {
 public:
  bool IsOrdinaryFile(const std::string& path) override {
    const auto wide = Widen(path);
    if (!wide || wide->empty() || HoldsNul(path)) {
      return false;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    constexpr DWORD kNotOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotOrdinary) == 0;
  }
};

class WindowsProgramStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path) override {
    const auto program = HoldsNul(path) ? std::nullopt : Widen(path);
    if (!program) {
      return Error{kStartWhat, path, "The path is not valid text"};
    }
    // The program is named by lpApplicationName, which Windows takes as one file name, so an
    // unquoted path with blanks cannot start a different program. The command line only repeats
    // the name, quoted, for the program's own use.
    std::wstring commandLine = L"\"" + *program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program->c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return Error{kStartWhat, path, os::SystemReason(static_cast<int>(GetLastError()))};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
  }
};

}  // namespace

FileProbe& SystemFileProbe() {
  static WindowsFileProbe probe;
  return probe;
}

ProgramStarter& SystemProgramStarter() {
  static WindowsProgramStarter starter;
  return starter;
}

}  // namespace zorvia::sysinfo
