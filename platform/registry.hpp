#pragma once

#include <cstddef>
#include <cstdint>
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
// stand_in_registry.hpp).
[[nodiscard]] Registry& SystemRegistry();

}  // namespace zorvia::registry
