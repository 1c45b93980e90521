#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.hpp"

// What stands in for the registry on systems that have none (registry_posix.cpp).
namespace zorvia::registry {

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

}  // namespace zorvia::registry
