#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file_guard.hpp"
#include "platform/files_shared.hpp"

namespace zorvia::os {
namespace {

constexpr DWORD kLockPatienceMs = 10000;

// The mutex's name: the file's full path, with its ASCII letters in one case as Windows matches
// names, hashed so that any length fits (FNV-1a), in hexadecimal.
std::wstring LockName(const std::string& path) {
  std::wstring full = detail::FsPath(path).wstring();
  if (const DWORD needed = GetFullPathNameW(full.c_str(), 0, nullptr, nullptr); needed > 0) {
    std::wstring buffer(needed, L'\0');
    const DWORD got = GetFullPathNameW(full.c_str(), needed, buffer.data(), nullptr);
    if (got > 0 && got < needed) {
      buffer.resize(got);
      full = buffer;
    }
  }
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : full) {
    if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    hash = (hash ^ static_cast<std::uint64_t>(c)) * 1099511628211ULL;
  }
  std::wstring name = L"Local\\ZorviaUtilities.save.";
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += L"0123456789abcdef"[(hash >> shift) & 0xFU];
  }
  return name;
}

}  // namespace

PinnedStamp::PinnedStamp(const std::string& path) {
  if (Result<FileStamp> now = CurrentStamp(path)) {
    stamp_ = now.value();
  }
}

PinnedStamp::~PinnedStamp() = default;

SaveLock::SaveLock(SaveLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

SaveLock::~SaveLock() {
  if (handle_ != -1) {
    // The handle is kept as the integer the class holds on every system.
    HANDLE mutex = reinterpret_cast<HANDLE>(handle_);  // NOLINT(performance-no-int-to-ptr)
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
}

Result<SaveLock> SaveLock::Take(const std::string& path) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, LockName(path).c_str());
  if (mutex == nullptr) {
    return SaveLock(-1);
  }
  // An editor that died while saving leaves the mutex abandoned; its save never replaced the
  // file half-way, so the next one simply goes ahead.
  const DWORD waited = WaitForSingleObject(mutex, kLockPatienceMs);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    return SaveLock(reinterpret_cast<std::intptr_t>(mutex));
  }
  CloseHandle(mutex);
  if (waited == WAIT_TIMEOUT) {
    return Error{"", path, "another Zorvia Utilities is still saving it"};
  }
  return SaveLock(-1);
}

}  // namespace zorvia::os
