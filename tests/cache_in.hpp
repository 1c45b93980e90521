#pragma once

// Moves the user's cache folder for a test (POSIX: $XDG_CACHE_HOME; Windows: %LOCALAPPDATA%).

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvia::testing {

// Puts the user's cache folder, where in-place saves keep their journals, into `folder` for as
// long as it lives.
class CacheIn {
 public:
  explicit CacheIn(const std::filesystem::path& folder) {
#ifdef _WIN32
    wchar_t saved[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kName, saved, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      saved_ = saved;
    }
    SetEnvironmentVariableW(kName, folder.wstring().c_str());
#else
    if (const char* saved = std::getenv(kName)) {
      saved_ = saved;
    }
    ::setenv(kName, folder.c_str(), 1);
#endif
  }
  CacheIn(const CacheIn&) = delete;
  CacheIn& operator=(const CacheIn&) = delete;
  ~CacheIn() {
#ifdef _WIN32
    SetEnvironmentVariableW(kName, saved_ ? saved_->c_str() : nullptr);
#else
    if (saved_) {
      ::setenv(kName, saved_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
#endif
  }

 private:
#ifdef _WIN32
  static constexpr const wchar_t* kName = L"LOCALAPPDATA";
  std::optional<std::wstring> saved_;
#else
  static constexpr const char* kName = "XDG_CACHE_HOME";
  std::optional<std::string> saved_;
#endif
};

}  // namespace zorvia::testing
