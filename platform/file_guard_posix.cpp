#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/file_guard.hpp"
#include "platform/files.hpp"
#include "platform/files_posix_calls.hpp"
#include "platform/files_shared.hpp"

namespace zorvia::os {
namespace {

constexpr auto kLockPatience = std::chrono::seconds(10);

}  // namespace

PinnedStamp::PinnedStamp(const std::string& path) {
  int fd = -1;
  do {
    // O_NONBLOCK keeps a named pipe at the path from blocking the open.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0) {
    handle_ = fd;
    stamp_ = detail::StampOf(info);
  } else if (fd >= 0) {
    ::close(fd);
  }
}

PinnedStamp::~PinnedStamp() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
}

// The source gives up the descriptor; otherwise its destructor would close it and end the lock
// early.
SaveLock::SaveLock(SaveLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

SaveLock::~SaveLock() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));  // drops the lock
  }
}

// The lock file of the file at `path` (named after its full path, so that two names for one file
// share one lock) in a folder only this user may change: the user's runtime folder, or failing
// that the cache folder. A lock in the game's folder, which other users can open too, would let
// any of them hold off every save. Nothing when there is no such folder.
std::optional<std::string> LockFileOf(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  if (error) {
    full = std::filesystem::absolute(path, error);
  }
  const std::string name = "/zorvia-utilities-save-" + detail::PathDigest(full.string()) + ".lock";
  struct stat info {};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/' && ::lstat(runtime, &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) {
    return runtime + name;
  }
  if (auto cache = detail::CacheFolder(true)) {
    return *cache + name;
  }
  return std::nullopt;
}

Result<SaveLock> SaveLock::Take(const std::string& path) {
  const auto name = LockFileOf(path);
  if (!name) {
    return SaveLock(-1);  // the check before the replace still guards the save
  }
  int fd = -1;
  do {
    fd = ::open(name->c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return SaveLock(-1);
  }
  const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return SaveLock(fd);
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);  // a file system without locks
      return SaveLock(-1);
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::close(fd);
      return Error{"", path, "another Zorvia Utilities is still saving it"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace zorvia::os
