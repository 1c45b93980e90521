#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.hpp"

// The system calls with which the POSIX file layer reads, writes, replaces and cleans up files, as
// one table it calls through, so that a test can make any one of them fail (or be interrupted)
// and see what a save then leaves. (Listing a folder, which only finds stale temporary files, is
// left out.) The product never changes the table; only tests/file_fault_test.cpp does.
namespace zorvia::os::detail {

struct PosixCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  ssize_t (*readlink)(const char* path, char* into, std::size_t size);
  ssize_t (*pread)(int fd, void* into, std::size_t size, off_t offset);
  ssize_t (*pwritev)(int fd, const iovec* vectors, int count, off_t offset);
  // posix_fallocate, but failing as the others do: -1 with errno set.
  int (*fallocate)(int fd, off_t offset, off_t length);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  ssize_t (*flistxattr)(int fd, char* names, std::size_t size);
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, std::size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
  int (*flock)(int fd, int operation);
  int (*rename)(const char* from, const char* to);
  // Swaps the names of two files in one step (Linux's renameat2 with RENAME_EXCHANGE); fails
  // with ENOSYS where the system has no such call.
  int (*exchange)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
};

// The system's own calls.
[[nodiscard]] const PosixCalls& SystemCalls();

// The table in use: the system's, unless a test put its own.
[[nodiscard]] PosixCalls& Calls();

// The user's cache folder for this program ($XDG_CACHE_HOME or ~/.cache, then
// zorvia-utilities), made private to the user when `create` asks for it and it is missing; never
// the game's folder. Nothing, with the reason in `why`, when the user has no home to hold it, or
// when what stands there is not a folder of this user's that only they may change: what is kept
// there could be read, changed or removed by someone else.
[[nodiscard]] std::optional<std::string> CacheFolder(bool create, std::string* why = nullptr);

// The stamp of a file from what fstat or lstat gave for it.
inline FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modifiedSeconds = info.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp.device = info.st_dev;
  stamp.fileId = info.st_ino;
  return stamp;
}

}  // namespace zorvia::os::detail
