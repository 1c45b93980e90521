#include "platform/registry.hpp"

#include <windows.h>

#include "platform/files.hpp"
#include "platform/text_encoding.hpp"

// The registry on Windows: the system's own, read through its ANSI calls.

namespace zorvia::registry {
namespace {

// The predefined root keys are small negative numbers that Windows widens to a pointer, and an
// open key travels through the Registry interface as a number; both casts are the system's own
// convention for handles, so the check against integer-to-pointer casts does not apply.
HKEY RootHandle(std::int32_t root) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(root)));
}

// NOLINTNEXTLINE(performance-no-int-to-ptr)
HKEY KeyOf(KeyHandle key) { return reinterpret_cast<HKEY>(key); }

Error NameError(const char* what, const std::string& name) {
  return Error{what, name, "The name holds characters that the system's code page does not have"};
}

class WindowsRegistry final : public Registry {
 public:
  Result<KeyHandle> OpenKey(std::int32_t root, const std::string& subKey,
                            std::uint32_t access) override {
    constexpr const char* kWhat = "Could not open the registry key";
    const auto name = Utf8ToAnsi(subKey);
    if (!name) {
      return NameError(kWhat, subKey);
    }
    HKEY key = nullptr;
    LONG code = RegOpenKeyExA(RootHandle(root), name->c_str(), 0, access, &key);
    // The program only ever reads. A user without administrator rights may not open a key of
    // HKEY_LOCAL_MACHINE for writing, so a refused wider access is retried for reading only.
    if (code == ERROR_ACCESS_DENIED && (access & ~static_cast<std::uint32_t>(KEY_READ)) != 0) {
      code = RegOpenKeyExA(RootHandle(root), name->c_str(), 0, KEY_READ, &key);
    }
    if (code != ERROR_SUCCESS) {
      return Error{kWhat, subKey, os::SystemReason(static_cast<int>(code))};
    }
    return reinterpret_cast<KeyHandle>(key);
  }

  Result<ValueInfo> QueryValue(KeyHandle key, const std::string& name,
                               std::span<std::uint8_t> buffer) override {
    constexpr const char* kWhat = "Could not read the registry value";
    const auto valueName = Utf8ToAnsi(name);
    if (!valueName) {
      return NameError(kWhat, name);
    }
    DWORD type = 0;
    auto size = static_cast<DWORD>(buffer.size());
    const LONG code =
        RegQueryValueExA(KeyOf(key), valueName->c_str(), nullptr, &type, buffer.data(), &size);
    if (code != ERROR_SUCCESS) {
      return Error{kWhat, name, os::SystemReason(static_cast<int>(code))};
    }
    return ValueInfo{type, size};
  }

  void CloseKey(KeyHandle key) override { RegCloseKey(KeyOf(key)); }
};

}  // namespace

Registry& SystemRegistry() {
  static WindowsRegistry registry;
  return registry;
}

}  // namespace zorvia::registry
