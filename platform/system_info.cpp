#include "platform/system_info.hpp"

#include <array>
#include <cstdint>

#include "platform/text_encoding.hpp"

// Finding the System Information tool and starting it, the same on every system; the file test and
// the starter of each system are in system_info_posix.cpp and system_info_windows.cpp.

namespace zorvia::sysinfo {
namespace {

constexpr const char* kNotInstalled = "System Information is not installed";

// Closes an opened registry key when it goes out of scope, whichever way GetKeyValue returns.
class KeyCloser {
 public:
  KeyCloser(registry::Registry& registry, registry::KeyHandle key)
      : registry_(registry), key_(key) {}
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
  if (byte >= 16) {
    text += kDigits[byte / 16];
  }
  text += kDigits[byte % 16];
  return text;
}

}  // namespace

Tools SystemTools() {
  return Tools{registry::SystemRegistry(), SystemFileProbe(), SystemProgramStarter()};
}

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
  if (!read || read.value().size > buffer.size()) {
    keyVal.clear();
    return false;
  }

  std::size_t size = read.value().size;
  if (size == 0) {
    return Error{"Could not read the registry value", keyName + "\\" + subKeyRef,
                 "The value holds no data"};
  }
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
  if (!found) {
    return found.error();
  }
  if (found.value()) {
    return tools.starter.Start(toolPath);  // as it stands, without a file test
  }

  found =
      GetKeyValue(tools.registry, registry::kLocalMachine, std::string(registry::kToolFolderKey),
                  std::string(registry::kToolFolderValue), toolPath);
  if (!found) {
    return found.error();
  }
  if (!found.value()) {
    return Error{kNotInstalled, "", "Neither registry value names the tool"};
  }
  const std::string toolFile = toolPath + std::string(kToolFileSuffix);
  if (!tools.files.IsOrdinaryFile(toolFile)) {
    return Error{kNotInstalled, toolFile, "There is no such file"};
  }
  return tools.starter.Start(toolFile);
}

}  // namespace zorvia::sysinfo
