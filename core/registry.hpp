#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Read access to the Windows registry through the three calls the About dialog relies on: open a
// key, read one value into a caller's buffer, close the key. Behind an interface so that tests
// give a registry of their own. Key and value names are UTF-8 here and go to Windows as ANSI text.
namespace zorvia::registry {

// HKEY_LOCAL_MACHINE, the root of every key the program reads, as a 32-bit signed value.
inline constexpr std::int32_t kLocalMachine = static_cast<std::int32_t>(0x80000002U);

// The access the About dialog asks for when it opens a key: KEY_READ together with
// KEY_SET_VALUE, KEY_CREATE_SUB_KEY and KEY_CREATE_LINK.
inline constexpr std::uint32_t kAboutKeyAccess = 0x2003F;

// Value types.
inline constexpr std::uint32_t kTypeString = 1;        // REG_SZ
inline constexpr std::uint32_t kTypeExpandString = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kTypeDword = 4;         // REG_DWORD

// The two places where Windows records the System Information tool, both under
// HKEY_LOCAL_MACHINE: the tool's full path, and the folder of the shared tools that holds it.
inline constexpr std::string_view kToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr std::string_view kToolValue = "PATH";
inline constexpr std::string_view kToolFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr std::string_view kToolFolderValue = "MSINFO";

// An open key, as the registry hands it out.
using KeyHandle = std::uintptr_t;

// What a read of a value gives back besides the bytes in the buffer.
struct ValueInfo {
  std::uint32_t type = 0;
  std::size_t size = 0;  // the data's length in bytes, at most the buffer's size
};

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  Registry(Registry&&) = delete;
  Registry& operator=(Registry&&) = delete;
  virtual ~Registry() = default;

  // Opens the key `subKey` below `root` (RegOpenKeyExA) with the given access mask.
  virtual Result<KeyHandle> OpenKey(std::int32_t root, const std::string& subKey,
                                    std::uint32_t access) = 0;

  // Reads the value `name` of an open key into `buffer` (RegQueryValueExA); data longer than the
  // buffer is a failure.
  virtual Result<ValueInfo> QueryValue(KeyHandle key, const std::string& name,
                                       std::span<std::uint8_t> buffer) = 0;

  // Closes an open key (RegCloseKey).
  virtual void CloseKey(KeyHandle key) = 0;
};

// The registry of this system. On Windows, the real one. Elsewhere a stand-in (see
// StandInRegistry below).
[[nodiscard]] Registry& SystemRegistry();

#ifndef _WIN32

// The system-information programs the stand-in looks for, in order of preference: the hardware
// reports of HardInfo 2 and of the older HardInfo, KDE's Info Center and GNOME's System Monitor.
inline constexpr std::string_view kStandInTools[] = {"hardinfo2", "hardinfo", "kinfocenter",
                                                     "gnome-system-monitor"};

// The registry on a system that has none. It holds one key, kToolKey under HKEY_LOCAL_MACHINE,
// and only while a program of kStandInTools is installed; its value kToolValue (REG_SZ, stored
// with a terminating 0 byte) is that program's full path, so the
// About dialog's System Info button starts it. Everything else is not found. The programs are
// looked for on each opening of the key, in the absolute folders of `searchPath` (the format of
// the PATH variable), or of the PATH variable itself when no search path is given; empty and
// relative entries are skipped so that nothing is ever run from the current folder.
class StandInRegistry final : public Registry {
 public:
  explicit StandInRegistry(std::optional<std::string> searchPath = std::nullopt);

  Result<KeyHandle> OpenKey(std::int32_t root, const std::string& subKey,
                            std::uint32_t access) override;
  Result<ValueInfo> QueryValue(KeyHandle key, const std::string& name,
                               std::span<std::uint8_t> buffer) override;
  void CloseKey(KeyHandle key) override;

 private:
  std::optional<std::string> searchPath_;
  std::map<KeyHandle, std::string> openKeys_;  // each open key and the tool found on opening it
  KeyHandle lastHandle_ = 0;
};

#endif

}  // namespace zorvia::registry
