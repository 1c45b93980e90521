#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "platform/registry.hpp"

// The About dialog's System Info button: finding the System Information tool through the
// registry and starting it. Every part of the system it reaches is behind a small interface so
// that tests give their own.
namespace zorvia::sysinfo {

// The size of the buffer a registry value is read into.
inline constexpr std::size_t kValueBufferSize = 1024;

// The tool's file in the folder that kToolFolderValue names, joined with a separator of its own.
inline constexpr std::string_view kToolFileSuffix = "\\MSINFO32.EXE";

// Whether an ordinary file is at a path: not a folder, and on Windows neither hidden nor a
// system file.
class FileProbe {
 public:
  FileProbe() = default;
  FileProbe(const FileProbe&) = delete;
  FileProbe& operator=(const FileProbe&) = delete;
  FileProbe(FileProbe&&) = delete;
  FileProbe& operator=(FileProbe&&) = delete;
  virtual ~FileProbe() = default;

  [[nodiscard]] virtual bool IsOrdinaryFile(const std::string& path) = 0;
};

// Starts a program in a process of its own and leaves it running. The path names the program
// itself; it is never handed to a shell or split at blanks, and the program gets no arguments.
class ProgramStarter {
 public:
  ProgramStarter() = default;
  ProgramStarter(const ProgramStarter&) = delete;
  ProgramStarter& operator=(const ProgramStarter&) = delete;
  ProgramStarter(ProgramStarter&&) = delete;
  ProgramStarter& operator=(ProgramStarter&&) = delete;
  virtual ~ProgramStarter() = default;

  [[nodiscard]] virtual Status Start(const std::string& path) = 0;
};

// This system's file test and program starter: stat / GetFileAttributesW, and posix_spawn /
// CreateProcessW.
[[nodiscard]] FileProbe& SystemFileProbe();
[[nodiscard]] ProgramStarter& SystemProgramStarter();

// Everything StartSysInfo reaches.
struct Tools {
  registry::Registry& registry;
  FileProbe& files;
  ProgramStarter& starter;
};

// The registry, file test and starter of this system.
[[nodiscard]] Tools SystemTools();

// Reads the value `subKeyRef` of the key `keyName` below `keyRoot` into `keyVal` and gives true;
// gives false with `keyVal` empty when the key cannot be opened or the value cannot be read
// (missing, or longer than kValueBufferSize bytes). One terminating 0 byte of the data is dropped.
// A REG_SZ value becomes the text; a REG_DWORD value becomes "&h" followed by what `keyVal` held
// and the upper-case hexadecimal digits of each byte from the last to the first (a byte below 16
// giving one digit); any other type leaves `keyVal` as it was. A value with no data at all is an
// error, and `keyVal` is left alone. A key that was opened is always closed before the return.
[[nodiscard]] Result<bool> GetKeyValue(registry::Registry& registry, const std::int32_t& keyRoot,
                                       const std::string& keyName, const std::string& subKeyRef,
                                       std::string& keyVal);

// Looks for the System Information tool and starts it: first the full path in kToolValue of
// kToolKey, started as it stands; otherwise kToolFileSuffix after the folder in kToolFolderValue
// of kToolFolderKey, started when an ordinary file is there. Nothing on success; otherwise why
// the tool could not be started, which the About dialog answers with one message.
[[nodiscard]] Status StartSysInfo(const Tools& tools);

}  // namespace zorvia::sysinfo
