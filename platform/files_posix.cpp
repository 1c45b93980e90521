#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_guard.hpp"
#include "platform/files_shared.hpp"

// The file layer on POSIX systems.

namespace zorvia::os {
namespace {

using detail::FsPath;
using detail::IsTemporaryNameFor;
using detail::kCouldNotSave;
using detail::NotRegularReason;
using detail::ReadSized;
using detail::TemporaryBeside;
using detail::Utf8Of;

// The file a chain of symbolic links ends at, so that a replace writes the target and leaves the
// link a link. A path that is not a link (or does not exist) is its own target.
Result<std::filesystem::path> FinalTarget(const std::string& path) {
  std::filesystem::path current = FsPath(path);
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(current, error);
    if (!std::filesystem::is_symlink(status)) {
      return current;
    }
    const auto target = std::filesystem::read_symlink(current, error);
    if (error) {
      return Error{kCouldNotSave, path, error.message()};
    }
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return Error{kCouldNotSave, path,
               std::make_error_code(std::errc::too_many_symbolic_link_levels).message()};
}

// The entries beside `target` that carry the name of one of our temporary files for it. The
// folder's names as the system lists them: every save walks the whole folder, and a game folder
// may hold thousands of files, none of which needs a path object unless it matches.
std::vector<std::filesystem::path> TemporariesBeside(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  const std::string name = Utf8Of(target.filename());
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  DIR* const listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return found;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryNameFor(name, entry->d_name)) {
      found.push_back(folder / entry->d_name);
    }
  }
  ::closedir(listing);
  return found;
}

std::string NotRegularReason(mode_t mode) {
  const char* kind = S_ISFIFO(mode)                   ? "a named pipe"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "a special file";
  return NotRegularReason(S_ISDIR(mode), kind);
}

}  // namespace

char PathSeparator() { return '/'; }

ReadOutcome ReadFileStart(const std::string& path, std::size_t limit) {
  ReadOutcome outcome;
  // O_NONBLOCK so that opening a named pipe does not wait for a writer for ever; it changes
  // nothing for the regular files that are read, and everything else is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    outcome.notFound = errno == ENOENT || errno == ENOTDIR;
    outcome.reason = SystemReason(errno);
    return outcome;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    outcome.reason = SystemReason(errno);
    ::close(fd);
    return outcome;
  }
  if (!S_ISREG(info.st_mode)) {
    outcome.reason = NotRegularReason(info.st_mode);
    ::close(fd);
    return outcome;
  }
  const auto readSome = [fd](char* into, std::size_t most) -> std::optional<std::size_t> {
    for (;;) {
      const ssize_t got = ::read(fd, into, most);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        return std::nullopt;
      }
    }
  };
  const auto expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  if (!ReadSized(outcome.bytes, expected, limit, readSome)) {
    outcome.reason = SystemReason(errno);
    outcome.bytes = std::string();
    ::close(fd);
    return outcome;
  }
  ::close(fd);
  outcome.ok = true;
  return outcome;
}

namespace {

std::size_t TotalSize(std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) {
    total += piece.size();
  }
  return total;
}

// Writes the pieces to `fd` one after the other, as few calls as the system allows; the errno of
// the failure, or 0.
int WriteAll(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  vectors.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    if (!piece.empty()) {
      // writev only reads the pieces; its structure lacks the const.
      vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
  }
  std::size_t next = 0;
  while (next < vectors.size()) {
    const auto count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
    const ssize_t done = ::writev(fd, vectors.data() + next, count);
    if (done < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (done == 0) {
      return EIO;  // no progress: never loop on a device that takes nothing
    }
    // Past the pieces written whole, then into the one written in part.
    auto left = static_cast<std::size_t>(done);
    while (next < vectors.size() && left >= vectors[next].iov_len) {
      left -= vectors[next].iov_len;
      ++next;
    }
    if (left > 0) {
      vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + left;
      vectors[next].iov_len -= left;
    }
  }
  return 0;
}

// Flushes a folder's entries to disk so that a completed rename survives a crash. Best effort:
// some file systems refuse to sync a folder, and the rename itself has already happened.
void SyncFolder(const std::filesystem::path& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A replace killed before its rename leaves its temporary file behind; every replace first
// removes such files, so that at most the one of a replace in progress ever stands beside the
// target. Only regular files of our own name pattern that belong to this user are removed, and
// only when no process holds the lock each replace keeps on its temporary file until the rename
// (the system drops it when its process dies): another editor's save in progress is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  for (const std::filesystem::path& stale : TemporariesBeside(target)) {
    const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(stale.c_str());
    }
    ::close(fd);
  }
}

// Marks a new temporary file as in use until the rename (see RemoveStaleTemporaries), and makes
// sure it still has its name: another save's clean-up may have taken it for a leftover between
// its creation and the lock. A file system without locks only loses that protection.
bool LockedWhileNamed(int fd, const std::string& name) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return errno != EWOULDBLOCK;
  }
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Gives the temporary file the target's name; given `unchangedSince`, only while the target is
// still that file. Linux exchanges the two names in one step and then looks at the file that came
// out, so that another program's write cannot slip in between a check and the rename; a file
// that is not the one read goes straight back. Elsewhere the check comes just before the rename.
// 0, EAGAIN when the file had changed, or the errno of the failure.
int RenameIfUnchanged(const std::string& tempName, const std::string& targetName, bool exists,
                      const FileStamp* unchangedSince) {
  if (unchangedSince != nullptr) {
    if (StampOf(targetName) != *unchangedSince) {
      return EAGAIN;
    }
#ifdef RENAME_EXCHANGE
    if (exists) {
      if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, targetName.c_str(), RENAME_EXCHANGE) ==
          0) {
        if (StampOf(tempName) == *unchangedSince) {
          ::unlink(tempName.c_str());  // the old file, under the temporary name now
          return 0;
        }
        if (::renameat2(AT_FDCWD, tempName.c_str(), AT_FDCWD, targetName.c_str(),
                        RENAME_EXCHANGE) == 0) {
          return EAGAIN;
        }
        // Ours stays in place and the other file beside it, left for a later clean-up.
        return 0;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
      }
    }
#endif
  }
  return ::rename(tempName.c_str(), targetName.c_str()) == 0 ? 0 : errno;
}

// Folder errors that refuse a new file where the file itself may still be writable.
bool FolderRefusesNewFiles(int code) { return code == EACCES || code == EPERM || code == EROFS; }

// Rewrites the file where it stands, for a folder that refuses the temporary file (no write
// permission on the folder, say) although the file itself may be written, as the Windows
// functions do. Not atomic: a crash in the middle can leave the file part old, part new, so this
// is used only where the atomic replace cannot be. The new bytes go over the old from the start
// and the file is cut to their length only once all are written, so that a crash never leaves
// less than the old file held. The errno of the failure, or 0.
int WriteInPlace(const std::string& target, std::span<const std::string_view> pieces) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  struct stat info {};
  int failure = ::fstat(fd, &info) != 0 ? errno : 0;
  if (failure == 0 && !S_ISREG(info.st_mode)) {
    failure = EINVAL;  // replaced by something else since it was checked
  }
  // Room for longer content is taken before any old byte is overwritten, so that a full disk
  // (or a file size limit) refuses the save with the file as it was, not half rewritten.
  const auto size = static_cast<off_t>(TotalSize(pieces));
  if (failure == 0 && size > info.st_size) {
    failure = ::posix_fallocate(fd, info.st_size, size - info.st_size);
    if (failure != 0) {
      // Whatever of the room was taken goes again; the old bytes are untouched either way.
      [[maybe_unused]] const int restored = ::ftruncate(fd, info.st_size);
    }
  }
  if (failure == 0) {
    failure = WriteAll(fd, pieces);
  }
  if (failure == 0 && ::ftruncate(fd, size) != 0) {
    failure = errno;
  }
  if (failure == 0 && ::fsync(fd) != 0) {
    failure = errno;
  }
  if (::close(fd) != 0 && failure == 0) {
    failure = errno;
  }
  return failure;
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
  if (auto resolved = FinalTarget(path)) {
    RemoveStaleTemporaries(resolved.value());
  }
}

Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces,
                           const FileStamp* unchangedSince) {
  auto resolved = FinalTarget(path);
  if (!resolved) {
    return resolved.error();
  }
  const std::filesystem::path target = resolved.value();
  const std::string targetName = target.string();

  struct stat old {};
  const bool exists = ::stat(targetName.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    return Error{kCouldNotSave, path, SystemReason(errno)};
  }
  if (exists && !S_ISREG(old.st_mode)) {
    return Error{kCouldNotSave, path, NotRegularReason(old.st_mode)};
  }
  // A rename would replace a file the user made read-only; honour the protection instead.
  if (exists && ::access(targetName.c_str(), W_OK) != 0) {
    return Error{kCouldNotSave, path, SystemReason(errno)};
  }

  RemoveStaleTemporaries(target);
  std::string tempName;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    tempName = TemporaryBeside(target, attempt).string();
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (LockedWhileNamed(fd, tempName)) {
        break;
      }
      // Another save's clean-up took it for a leftover in the moment before it was locked.
      ::close(fd);
      fd = -1;
      continue;
    }
    const int code = errno;
    if (exists && FolderRefusesNewFiles(code)) {
      if (unchangedSince != nullptr && StampOf(targetName) != *unchangedSince) {
        return Error{kCouldNotSave, path, std::string(kChangedMeanwhile)};
      }
      if (const int failure = WriteInPlace(targetName, pieces); failure != 0) {
        return Error{kCouldNotSave, path, SystemReason(failure)};
      }
      return std::nullopt;
    }
    if (code != EEXIST || attempt >= 100) {
      return Error{kCouldNotSave, path, SystemReason(code)};
    }
  }
  int failure = 0;
  if (exists) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; for anyone else the new file simply stays theirs.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      failure = errno;
    }
  }
  if (failure == 0) {
    failure = WriteAll(fd, pieces);
  }
  if (failure == 0 && ::fsync(fd) != 0) {
    failure = errno;
  }
  // The file stays open, and so locked, until it has its final name. Its content is on disk
  // already, so closing it can report nothing new.
  if (failure == 0) {
    failure = RenameIfUnchanged(tempName, targetName, exists, unchangedSince);
  }
  const bool changed = failure == EAGAIN;
  if (failure != 0) {
    ::unlink(tempName.c_str());
  }
  ::close(fd);
  if (failure != 0) {
    return Error{kCouldNotSave, path,
                 changed ? std::string(kChangedMeanwhile) : SystemReason(failure)};
  }
  SyncFolder(target.parent_path());
  return std::nullopt;
}

}  // namespace zorvia::os
