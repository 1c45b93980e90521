/*
 * Two guards for saving on POSIX, both resting on an open descriptor in handle_. PinnedStamp
 * records a file's stamp and keeps the file open, so its inode number cannot pass to a new file
 * meanwhile. SaveLock::Take locks the target's folder with flock, and the lock lasts until the
 * guard is destroyed. Where the folder cannot be opened or locked, Take returns a guard holding
 * -1, not an error.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_guard.hpp"
#include "platform/files.hpp"
#include "platform/files_posix_calls.hpp"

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

Result<SaveLock> SaveLock::Take(const std::string& path) {
  // The folder of the file the path ends at, so that two names for one file share one lock.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(path, error).parent_path();
  if (error || folder.empty()) {
    folder = std::filesystem::path(path).parent_path();
  }
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    // Tested after an attempt, so the lock is tried at least once.
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::close(fd);
      return Error{"", path, "another Zorvia Utilities is still saving it"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace zorvia::os
