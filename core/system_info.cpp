/*
 * Finds the system information tool through the registry and starts it as a separate program.
 * StartSysInfo asks GetKeyValue for the tool's path first, and only when that gives false does it
 * ask for a folder, append a fixed file name and test the file. Registry, file test and program
 * start all reach it through Tools, which SystemTools fills with the objects for the platform
 * chosen at compile time. The starters do not wait for the program, so success means that it was
 * launched, not that it ended well.
 */
#include "core/system_info.hpp"

#include <array>
#include <cerrno>

#include "core/ansi_text.hpp"
#include "core/os_files.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;  // NOLINT(readability-redundant-declaration): not every libc declares it
#endif

namespace zorvia::sysinfo {
namespace {

// Shared by both platforms' starters, so a failed start opens with the same words on each.
constexpr const char* kStartWhat = "Could not start the program";
constexpr const char* kNotInstalled = "System Information is not installed";

// Closes an opened registry key when it goes out of scope, whichever way GetKeyValue returns.
class KeyCloser {
 public:
  // Takes over a key that is already open, so build it only after OpenKey has succeeded. The
  // registry is held by reference and has to outlive this object.
  KeyCloser(registry::Registry& registry, registry::KeyHandle key)
      : registry_(registry), key_(key) {}
  // Neither copied nor moved, so one object alone owns the key and closes it once.
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;
  KeyCloser(KeyCloser&&) = delete;
  KeyCloser& operator=(KeyCloser&&) = delete;
  ~KeyCloser() { registry_.CloseKey(key_); }

 private:
  registry::Registry& registry_;
  registry::KeyHandle key_;
};

// A byte's value in upper-case hexadecimal, without a leading 0 digit.
std::string HexDigits(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  // For 31 this adds "1" and the step below adds "F", giving "1F"; for 10 it is skipped and the
  // result is "A".
  if (byte >= 16) {
    text += kDigits[byte / 16];
  }
  text += kDigits[byte % 16];
  return text;
}

// A std::string can hold a NUL in the middle, but the system calls here read up to the first one,
// so such a path would name a different, shorter file.
bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

#ifdef _WIN32

// Converts in two passes: the first call only measures, the second fills a string of that length.
// Invalid UTF-8 gives nullopt instead of replacement characters.
std::optional<std::wstring> Widen(const std::string& utf8) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here and is not mistaken
  // for invalid text.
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
    // Widen turns an empty path into empty text, not into a failure, so that case needs its own
    // test.
    if (!wide || wide->empty() || HoldsNul(path)) {
      return false;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    // A hidden or system file is treated like a missing one. The POSIX probe has no such test and
    // asks only for a regular file.
    constexpr DWORD kNotOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotOrdinary) == 0;
  }
};

class WindowsProgramStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path) override {
    // A NUL in the path and invalid UTF-8 both end up as nullopt and share one error.
    const auto program = HoldsNul(path) ? std::nullopt : Widen(path);
    if (!program) {
      return Error{kStartWhat, path, "The path is not valid text"};
    }
    // The program is named by lpApplicationName, which Windows takes as one file name, so an
    // unquoted path with blanks cannot start a different program. The command line only repeats
    // the name, quoted, for the program's own use.
    std::wstring commandLine = L"\"" + *program + L"\"";
    // Zero-filled because CreateProcessW reads the whole structure; cb tells it the size, and
    // wShowWindow counts only with the flag set below.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The wide form of this call may write into the command line, so it gets a mutable buffer and
    // not a constant string.
    if (!CreateProcessW(program->c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return Error{kStartWhat, path, os::SystemReason(static_cast<int>(GetLastError()))};
    }
    // Closing the handles does not end the program; it only gives up this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
  }
};

using SystemFileProbeType = WindowsFileProbe;
using SystemProgramStarterType = WindowsProgramStarter;

#else

class PosixFileProbe final : public FileProbe {
 public:
  bool IsOrdinaryFile(const std::string& path) override {
    struct stat info {};
    // The NUL test comes first so that stat is not called with a cut-off path. stat follows
    // symbolic links, so a link to a regular file passes.
    return !HoldsNul(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

class PosixProgramStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path) override {
    if (HoldsNul(path)) {
      return Error{kStartWhat, path, "The path holds a NUL character"};
    }
    // argv needs pointers to mutable characters, so it points into a copy of the path. The null
    // entry marks its end.
    std::string program = path;
    std::array<char*, 2> argv{program.data(), nullptr};

    // The program starts with no blocked signals and with SIGPIPE at its default, whatever this
    // process has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // The mask was copied into the attributes while the set was still empty, so adding SIGPIPE now
    // affects only the set of signals put back to default. Swapping these steps would start the
    // program with SIGPIPE blocked.
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    // posix_spawn returns the error number itself, so the reason comes from `code` and not from
    // errno. It does not search PATH.
    const int code =
        ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (code != 0) {
      return Error{kStartWhat, path, os::SystemReason(code)};
    }
    // The program runs on by itself. A thread collects its exit status when it ends so that it
    // leaves no zombie process behind; nothing else waits for it.
    std::thread([child] {
      int status = 0;
      // A signal can interrupt the wait, which is then repeated; any other failure ends the loop.
      // `child` is captured by value because Start returns before this thread is done.
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return std::nullopt;
  }
};

using SystemFileProbeType = PosixFileProbe;
using SystemProgramStarterType = PosixProgramStarter;

#endif

}  // namespace

FileProbe& SystemFileProbe() {
  static SystemFileProbeType probe;
  return probe;
}

ProgramStarter& SystemProgramStarter() {
  static SystemProgramStarterType starter;
  return starter;
}

Tools SystemTools() {
  return Tools{registry::SystemRegistry(), SystemFileProbe(), SystemProgramStarter()};
}

// Has three outcomes. False means the key or value could not be read or did not fit the buffer,
// and `keyVal` is cleared. An error means the value exists but is empty, and `keyVal` is left
// alone. True means a value was read, though its type decides whether `keyVal` changes.
Result<bool> GetKeyValue(registry::Registry& registry, const std::int32_t& keyRoot,
                         const std::string& keyName, const std::string& subKeyRef,
                         std::string& keyVal) {
  const auto key = registry.OpenKey(keyRoot, keyName, registry::kAboutKeyAccess);
  if (!key) {
    keyVal.clear();
    return false;
  }
  const KeyCloser closer(registry, key.value());

  std::array<std::uint8_t, kValueBufferSize> buffer{};
  const auto read = registry.QueryValue(key.value(), subKeyRef, buffer);
  // A reported size above the buffer's counts as unreadable, which also keeps the indexing below
  // within bounds.
  if (!read || read.value().size > buffer.size()) {
    keyVal.clear();
    return false;
  }

  std::size_t size = read.value().size;
  // Has to come before the look at the last byte: with a size of 0, `size - 1` would wrap around
  // to a huge index.
  if (size == 0) {
    return Error{"Could not read the registry value", keyName + "\\" + subKeyRef,
                 "The value holds no data"};
  }
  // A stored "ab" with its terminator has size 3 and becomes 2; one stored without a terminator
  // keeps its size.
  if (buffer[size - 1] == 0) {
    --size;  // the terminating 0 byte, and only that one
  }

  switch (read.value().type) {
    case registry::kTypeString:
      keyVal = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(buffer.data()), size));
      break;
    case registry::kTypeDword: {
      std::string digits = keyVal;
      for (std::size_t i = size; i-- > 0;) {
        digits += HexDigits(buffer[i]);
      }
      keyVal = "&h" + digits;
      break;
    }
    default:
      break;  // other types (REG_EXPAND_SZ among them) leave the text as it was
  }
  return true;
}

Status StartSysInfo(const Tools& tools) {
  std::string toolPath;
  auto found = GetKeyValue(tools.registry, registry::kLocalMachine, std::string(registry::kToolKey),
                           std::string(registry::kToolValue), toolPath);
  // Only false leads on to the folder lookup; an error, such as a value without data, ends the
  // search here.
  if (!found) {
    return found.error();
  }
  // Once this value is found, its result is final: a failed start does not fall back to the
  // folder.
  if (found.value()) {
    return tools.starter.Start(toolPath);  // as it stands, without a file test
  }

  // The false result above cleared `toolPath`, so this lookup starts from empty text.
  found =
      GetKeyValue(tools.registry, registry::kLocalMachine, std::string(registry::kToolFolderKey),
                  std::string(registry::kToolFolderValue), toolPath);
  if (!found) {
    return found.error();
  }
  if (!found.value()) {
    return Error{kNotInstalled, "", "Neither registry value names the tool"};
  }
  // Nothing is put between folder and suffix, so any separator has to come from one of the two.
  const std::string toolFile = toolPath + std::string(kToolFileSuffix);
  if (!tools.files.IsOrdinaryFile(toolFile)) {
    return Error{kNotInstalled, toolFile, "There is no such file"};
  }
  return tools.starter.Start(toolFile);
}

}  // namespace zorvia::sysinfo
