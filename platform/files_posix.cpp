#include <dirent.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/files.hpp"
#include "platform/files_posix_calls.hpp"
#include "platform/files_shared.hpp"

// The file layer on POSIX systems. Every system call goes through Calls() (see
// files_posix_calls.hpp), and every one that a signal can interrupt is retried, close excepted:
// Linux has released the descriptor whatever close says.

namespace zorvia::os {

namespace detail {

const PosixCalls& SystemCalls() {
  static const PosixCalls calls = {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      ::close,
      ::fstat,
      ::lstat,
      ::readlink,
      ::pread,
      ::pwritev,
      [](int fd, off_t offset, off_t length) {
        const int failure = ::posix_fallocate(fd, offset, length);
        errno = failure;
        return failure == 0 ? 0 : -1;
      },
      ::ftruncate,
      ::fsync,
      ::fchown,
      ::fchmod,
      ::flistxattr,
      ::fgetxattr,
      ::fsetxattr,
      ::flock,
      ::rename,
      [](const char* from, const char* to) {
#ifdef RENAME_EXCHANGE
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
#else
        errno = ENOSYS;
        return -1;
#endif
      },
      ::unlink,
      ::mkdir,
  };
  return calls;
}

PosixCalls& Calls() {
  static PosixCalls calls = SystemCalls();
  return calls;
}

}  // namespace detail

namespace {

using detail::Calls;
using detail::ForeignLink;
using detail::ForeignLinkReason;
using detail::FsPath;
using detail::IsTemporaryNameFor;
using detail::JournalFileName;
using detail::kCouldNotSave;
using detail::NotRegularReason;
using detail::ReadRequested;
using detail::ReadSized;
using detail::SettleJournal;
using detail::StampOf;
using detail::StepEnd;
using detail::StepResult;
using detail::TemporaryBeside;
using detail::TotalSize;
using detail::Utf8Of;
namespace fs = std::filesystem;

// Calls `call` again for as long as a signal interrupts it.
template <typename Call>
auto Retried(const Call& call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) {
      return result;
    }
  }
}

int Open(const std::string& path, int flags, mode_t mode = 0) {
  return Retried([&] { return Calls().open(path.c_str(), flags | O_CLOEXEC, mode); });
}

int Fstat(int fd, struct stat* info) {
  return Retried([&] { return Calls().fstat(fd, info); });
}

// Closes a descriptor whose data, if any, is already flushed, so its result tells nothing new.
void Close(int fd) {
  if (fd >= 0) {
    (void)Calls().close(fd);
  }
}

// The errno of a failed call, or 0.
int Check(int result) { return result == 0 ? 0 : errno; }

// Now, in the time base of st_mtim.
detail::StampTime Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, now.tv_nsec};
}

std::string NotRegularReason(mode_t mode) {
  const char* kind = S_ISFIFO(mode)                   ? "a named pipe"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "a special file";
  return NotRegularReason(S_ISDIR(mode), kind);
}

std::string FolderOf(const fs::path& file) {
  return file.parent_path().empty() ? std::string(".") : file.parent_path().string();
}

// The file a chain of symbolic links ends at, so that a replace writes the target and leaves the
// link a link. A path that is not a link (or does not exist) is its own target. As the kernel's
// protected-symlinks rule has it, a link is followed only when it belongs to this user or to the
// owner of what it leads to (for a link to nothing yet, the folder its target would be made in,
// which must exist): a link that another user planted in a folder they can write leads nowhere.
Result<fs::path> FinalTarget(const std::string& path) {
  fs::path current = FsPath(path);
  std::vector<std::pair<fs::path, uid_t>> links;
  struct stat info {};
  bool exists = false;
  for (int hop = 0;; ++hop) {
    if (hop == 40) {
      return Error{kCouldNotSave, path, SystemReason(ELOOP)};
    }
    if (Retried([&] { return Calls().lstat(current.c_str(), &info); }) != 0) {
      if (errno != ENOENT) {
        return Error{kCouldNotSave, path, SystemReason(errno)};
      }
      break;
    }
    exists = true;
    if (!S_ISLNK(info.st_mode)) {
      break;
    }
    exists = false;
    char target[PATH_MAX];
    const ssize_t length =
        Retried([&] { return Calls().readlink(current.c_str(), target, sizeof target); });
    if (length < 0) {
      return Error{kCouldNotSave, path, SystemReason(errno)};
    }
    links.emplace_back(current, info.st_uid);
    const fs::path next(std::string(target, static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  if (links.empty()) {
    return current;
  }
  if (!exists) {
    const std::string folder = FolderOf(current);
    if (Retried([&] { return Calls().lstat(folder.c_str(), &info); }) != 0) {
      return Error{
          kCouldNotSave, path,
          "\"" + Utf8Of(links.back().first) + "\" is a link to \"" + Utf8Of(current) +
              "\" in a folder that " +
              (errno == ENOENT ? "does not exist" : "cannot be reached: " + SystemReason(errno))};
    }
    if (!S_ISDIR(info.st_mode)) {
      return Error{kCouldNotSave, path, SystemReason(ENOTDIR)};
    }
  }
  std::vector<uid_t> owners;
  owners.reserve(links.size());
  for (const auto& link : links) {
    owners.push_back(link.second);
  }
  const uid_t self = ::geteuid();
  if (const auto foreign =
          ForeignLink<uid_t>(owners, std::span<const uid_t>(&self, 1), info.st_uid)) {
    return Error{kCouldNotSave, path,
                 ForeignLinkReason(Utf8Of(links[*foreign].first), Utf8Of(current))};
  }
  return current;
}

// The entries beside `target` that carry the name of one of our temporary files for it. The
// folder's names as the system lists them: every save walks the whole folder, and a game folder
// may hold thousands of files, none of which needs a path object unless it matches.
std::vector<fs::path> TemporariesBeside(const fs::path& target) {
  std::vector<fs::path> found;
  const std::string name = Utf8Of(target.filename());
  const fs::path folder = FolderOf(target);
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

// Whether `fd` is still the file named `name`: after a lock is taken, the name may have gone.
bool StillNamed(int fd, const std::string& name) {
  struct stat held {};
  struct stat named {};
  return Fstat(fd, &held) == 0 && held.st_nlink > 0 &&
         Retried([&] { return Calls().lstat(name.c_str(), &named); }) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Takes the lock of the file `name`, open as `fd`, when it is a regular file of this user (or,
// for root, of `given`: the owner root gave its temporary files to) that no process holds locked:
// a save in progress holds the lock on its files from before anyone can open them until it is
// done with them, and the system drops it when its process dies.
bool LockIfStale(int fd, const std::string& name, std::optional<uid_t> given = std::nullopt) {
  struct stat info {};
  const uid_t self = ::geteuid();
  return Fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_uid == self || (self == 0 && given && info.st_uid == *given)) &&
         Retried([&] { return Calls().flock(fd, LOCK_EX | LOCK_NB); }) == 0 && StillNamed(fd, name);
}

// A replace killed before its rename leaves its temporary file behind; every replace first
// removes such files, so that at most the one of a replace in progress ever stands beside the
// target. Only our own name pattern, and only files LockIfStale finds stale.
// `owner` is the target's owner, when there is a target.
void RemoveStaleTemporaries(const fs::path& target, std::optional<uid_t> owner) {
  for (const fs::path& stale : TemporariesBeside(target)) {
    const int fd = Open(stale.string(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      if (LockIfStale(fd, stale.string(), owner)) {
        Retried([&] { return Calls().unlink(stale.c_str()); });
      }
      Close(fd);
    }
  }
}

// Creates `name` readable by its owner only and takes its lock before anything else can: a
// clean-up that opened it in between and took the lock first removes the name, which shows once
// the lock is ours, and then the file is given up (-1 with EEXIST, so a caller tries another
// name). The descriptor, or -1 with errno; a failure leaves no file behind.
int CreateLocked(const std::string& name) {
  const int fd = Open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return -1;
  }
  struct stat held {};
  struct stat named {};
  // A file system without locks only loses the protection of a concurrent save.
  int failure = Retried([&] { return Calls().flock(fd, LOCK_EX); }) != 0 && errno != ENOLCK &&
                        errno != EOPNOTSUPP
                    ? errno
                    : 0;
  if (failure == 0) {
    failure = Check(Fstat(fd, &held));
  }
  if (failure == 0 && Retried([&] { return Calls().lstat(name.c_str(), &named); }) != 0) {
    failure = errno == ENOENT ? EEXIST : errno;
  }
  if (failure == 0 &&
      (held.st_nlink == 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)) {
    failure = EEXIST;
  }
  if (failure == 0) {
    return fd;
  }
  if (failure != EEXIST) {
    Retried([&] { return Calls().unlink(name.c_str()); });
  }
  Close(fd);
  errno = failure;
  return -1;
}

// Writes the pieces to `fd` from `offset` on, one after the other, as few calls as the system
// allows; the errno of the failure, or 0. Given `until`, no call starts after that moment
// (ETIMEDOUT), since each one moves the file's modification time.
int WriteAt(int fd, std::span<const std::string_view> pieces, off_t offset,
            const detail::StampTime* until = nullptr) {
  std::vector<iovec> vectors;
  vectors.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    if (!piece.empty()) {
      // pwritev only reads the pieces; its structure lacks the const.
      vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
  }
  std::size_t next = 0;
  while (next < vectors.size()) {
    const auto count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
    if (until != nullptr && Now() > *until) {
      return ETIMEDOUT;
    }
    const ssize_t done =
        Retried([&] { return Calls().pwritev(fd, vectors.data() + next, count, offset); });
    if (done < 0) {
      return errno;
    }
    if (done == 0) {
      return EIO;  // no progress: never loop on a device that takes nothing
    }
    offset += done;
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

int WriteAt(int fd, std::string_view bytes, off_t offset) {
  const std::string_view pieces[] = {bytes};
  return WriteAt(fd, pieces, offset);
}

// Reads `fd` a piece at a time from its start, whatever its offset, as ReadSized asks: how many
// bytes were read (0 at the end), or nothing on failure, with errno set.
struct ReadFromStart {
  int fd = -1;
  mutable off_t offset = 0;

  std::optional<std::size_t> operator()(char* into, std::size_t most) const {
    const ssize_t got = Retried([&] { return Calls().pread(fd, into, most, offset); });
    if (got < 0) {
      return std::nullopt;
    }
    offset += got;
    return static_cast<std::size_t>(got);
  }
};

// The whole content of `fd`, read from its start whatever its offset; nothing on failure, with
// errno set.
std::optional<std::string> ReadAll(int fd, std::size_t expected) {
  std::string bytes;
  if (!ReadSized(bytes, expected, SIZE_MAX, ReadFromStart{fd})) {
    return std::nullopt;
  }
  return bytes;
}

// Flushes a folder's entries to disk so that a completed rename survives a power cut; the errno
// of the failure, or 0. A file system that keeps no folder record of its own to flush says so
// with EINVAL, which confirms as much as it can.
int SyncFolder(const std::string& folder) {
  const int fd = Open(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    return errno;
  }
  int failure = Check(Retried([&] { return Calls().fsync(fd); }));
  if (failure == EINVAL) {
    failure = 0;
  }
  Close(fd);
  return failure;
}

}  // namespace

namespace {

// Where the cache folder stands, before any check of it; nothing when the user has no home.
std::optional<std::string> CacheFolderName() {
  std::string folder;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    folder = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.cache";
  } else if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir) {
    folder = std::string(user->pw_dir) + "/.cache";
  } else {
    return std::nullopt;
  }
  return folder + "/zorvia-utilities";
}

// Why what stands at `folder` may not hold this user's private files (not a folder, another
// user's, changeable by others), or nothing.
std::optional<std::string> WhyNotPrivate(const std::string& folder) {
  struct stat info {};
  if (Retried([&] { return Calls().lstat(folder.c_str(), &info); }) != 0) {
    return SystemReason(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return "is not a folder";
  }
  if (info.st_uid != ::geteuid()) {
    return "belongs to another user";
  }
  if ((info.st_mode & 022) != 0) {
    return "can be changed by other users";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> detail::CacheFolder(bool create, std::string* why) {
  std::optional<std::string> named = CacheFolderName();
  if (!named) {
    if (why != nullptr) {
      *why = "the user has no home folder to keep it in";
    }
    return std::nullopt;
  }
  const std::string& folder = *named;
  const auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
    if (why != nullptr) {
      *why = "\"" + folder + "\" " + reason;
    }
    return std::nullopt;
  };
  // Each folder on the way, from the top; all but the last few exist already.
  for (std::size_t end = folder.find('/', 1); create; end = folder.find('/', end + 1)) {
    const std::string made = folder.substr(0, end);
    if (Retried([&] { return Calls().mkdir(made.c_str(), 0700); }) != 0 && errno != EEXIST) {
      return refuse("cannot be made: " + SystemReason(errno));
    }
    if (end == std::string::npos) {
      break;
    }
  }
  if (const auto why_not = WhyNotPrivate(folder)) {
    return refuse(*why_not);
  }
  return named;
}

namespace {

using detail::CacheFolder;

// The full path of `path` after every link, which names a file's journal; nothing when the system
// cannot give it.
std::optional<std::string> FullPath(const std::string& path) {
  char* const full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) {
    return std::nullopt;
  }
  std::string text(full);
  std::free(full);  // NOLINT(cppcoreguidelines-no-malloc): realpath's buffer
  return text;
}

// ---- What an in-place save keeps aside, for the next read after a crash ----
//
// The journal (see files_shared.hpp) is named after the file's full path and held by its flock:
// the system drops the lock when a killed save's process dies.

struct Journal {
  int fd = -1;
  std::string name;
  detail::StampTime writesEndBy;
};

// The journals have a folder of their own in the cache folder, there only while it holds one, so
// that a read tells with one call that no save left a journal, without working out the file's
// full path. Whoever drops the last journal takes the folder along.
constexpr std::string_view kJournalFolder = "/journals";

// Whether the folder of journals may hold one: only an absent folder says no.
bool JournalsMayBeThere() {
  const auto cache = CacheFolderName();
  if (!cache) {
    return false;  // no cache folder, so no journal either
  }
  const std::string folder = *cache + std::string(kJournalFolder);
  struct stat info {};
  return Retried([&] { return Calls().lstat(folder.c_str(), &info); }) == 0 || errno != ENOENT;
}

// The folder of journals with the cache folder's checks, made when `create` asks for it (its
// entry flushed, so that a journal in it survives a power cut).
std::optional<std::string> JournalFolder(bool create, std::string* why = nullptr) {
  const auto cache = CacheFolder(create, why);
  if (!cache) {
    return std::nullopt;
  }
  std::string folder = *cache + std::string(kJournalFolder);
  const auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
    if (why != nullptr) {
      *why = "\"" + folder + "\" " + reason;
    }
    return std::nullopt;
  };
  bool made = false;
  if (create) {
    made = Retried([&] { return Calls().mkdir(folder.c_str(), 0700); }) == 0;
    if (!made && errno != EEXIST) {
      return refuse("cannot be made: " + SystemReason(errno));
    }
  }
  std::optional<std::string> whyNot = WhyNotPrivate(folder);
  if (const int unsynced = made && !whyNot ? SyncFolder(*cache) : 0; unsynced != 0) {
    whyNot = "cannot be kept on disk: " + SystemReason(unsynced);
  }
  if (whyNot) {
    if (made) {
      (void)::rmdir(folder.c_str());
    }
    return refuse(*whyNot);
  }
  return folder;
}

std::optional<std::string> JournalName(const std::string& fullPath, bool create,
                                       std::string* why = nullptr) {
  const auto folder = JournalFolder(create, why);
  if (!folder) {
    return std::nullopt;
  }
  return *folder + "/" + JournalFileName(fullPath);
}

// Takes the folder of journals away once it is empty; with another journal in it, it stays.
void RemoveEmptyJournalFolder(const std::string& journalName) {
  (void)::rmdir(FolderOf(journalName).c_str());
}

void RemoveJournalFile(const std::string& name) {
  Retried([&] { return Calls().unlink(name.c_str()); });
  RemoveEmptyJournalFolder(name);
}

void DropJournal(Journal& journal) {
  if (journal.fd >= 0) {
    RemoveJournalFile(journal.name);
    Close(journal.fd);
    journal.fd = -1;
  }
}

// Writes and flushes the journal of an in-place save of the file at `fullPath`; without it the
// save does not start. The journal, or the reason it could not be written.
std::variant<Journal, std::string> WriteJournal(const std::string& fullPath,
                                                const struct stat& file, std::string_view old,
                                                std::span<const std::string_view> pieces) {
  Journal journal;
  std::string why;
  const auto name = JournalName(fullPath, true, &why);
  if (!name) {
    return "the cache folder for the journal that guards an in-place save cannot be used: " + why;
  }
  journal.name = *name;
  int refused = 0;
  for (int attempt = 0; attempt < 3 && journal.fd < 0; ++attempt) {
    journal.fd = CreateLocked(journal.name);
    refused = errno;
    if (journal.fd < 0 && refused == ENOENT) {
      (void)JournalFolder(true);  // another save dropped the last journal and took the folder
    }
  }
  const auto failed = [&](int code) {
    return "the journal that guards an in-place save could not be written to \"" + journal.name +
           "\": " + SystemReason(code);
  };
  if (journal.fd < 0) {
    RemoveEmptyJournalFolder(journal.name);
    return failed(refused);
  }
  detail::JournalRecord record;
  record.target = fullPath;
  record.fileId = file.st_ino;
  record.written = Now();
  record.writesEndBy = detail::WritesEndBy(record.written, old.size() + TotalSize(pieces));
  record.old = old;
  journal.writesEndBy = record.writesEndBy;
  std::string storage;
  int failure = WriteAt(journal.fd, detail::JournalPieces(record, pieces, storage), 0);
  if (failure == 0) {
    failure = Check(Retried([&] { return Calls().fsync(journal.fd); }));
  }
  if (failure == 0) {
    failure = SyncFolder(FolderOf(journal.name));
  }
  if (failure != 0) {
    DropJournal(journal);
    return failed(failure);
  }
  return journal;
}

// Writes a copy of `bytes` to the cache folder, named after the file `target` and the time, for
// a save that could not put the old content back or a recovery that keeps the file; its path, or
// nothing.
std::optional<std::string> KeepCopy(const fs::path& target, std::string_view bytes) {
  const auto folder = CacheFolder(true);
  if (!folder) {
    return std::nullopt;
  }
  const std::string stem =
      *folder + "/" + Utf8Of(target.filename()) + "." + std::to_string(std::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".old";
    const int fd = Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return std::nullopt;
    }
    const bool kept = WriteAt(fd, bytes, 0) == 0 &&
                      Retried([&] { return Calls().fsync(fd); }) == 0 && SyncFolder(*folder) == 0;
    Close(fd);
    if (kept) {
      return name;
    }
    Retried([&] { return Calls().unlink(name.c_str()); });
    return std::nullopt;
  }
  return std::nullopt;
}

// Settles what an in-place save of the file open as `fd` (at `fullPath`) left when it was killed
// or cut off; see SettleJournal. Does nothing when there is no journal for it or its save is
// still running, and keeps the journal for another try when the file cannot be read or written.
void RecoverFromJournal(int fd, const struct stat& file, const std::string& fullPath) {
  const auto name = JournalName(fullPath, false);
  if (!name) {
    return;
  }
  const int journal = Open(*name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (journal < 0) {
    return;
  }
  struct stat info {};
  if (!LockIfStale(journal, *name) || Fstat(journal, &info) != 0) {
    Close(journal);
    return;
  }
  const detail::Settled settled = SettleJournal(
      ReadAll(journal, static_cast<std::size_t>(info.st_size)), fullPath,
      [&]() -> std::optional<detail::FileNow> {
        struct stat now {};
        auto bytes = ReadAll(fd, static_cast<std::size_t>(file.st_size));
        if (!bytes || Fstat(fd, &now) != 0) {
          return std::nullopt;
        }
        return detail::FileNow{
            std::move(*bytes), now.st_ino, {now.st_mtim.tv_sec, now.st_mtim.tv_nsec}};
      },
      [&](std::string_view old) {
        return WriteAt(fd, old, 0) == 0 &&
               Retried([&] { return Calls().ftruncate(fd, static_cast<off_t>(old.size())); }) ==
                   0 &&
               Retried([&] { return Calls().fsync(fd); }) == 0;
      },
      [&](std::string_view bytes) { return KeepCopy(FsPath(fullPath), bytes); });
  if (settled.journalGoes) {
    RemoveJournalFile(*name);
  }
  if (!settled.notice.empty()) {
    detail::Tell(settled.notice);
  }
  Close(journal);
}

// ---- The save ----

// The file a save replaces, open for reading and writing, or nothing there yet.
struct Existing {
  int fd = -1;
  struct stat info {};
  [[nodiscard]] bool exists() const { return fd >= 0; }
};

SaveOutcome Failed(int code) { return {SaveState::kUnchanged, SystemReason(code), ""}; }

// Rewrites the file where it stands, for a file that cannot be replaced without losing what it
// is (see SaveFileContents). The old bytes stay in memory, and in a journal for a crash, until
// the new ones are on disk; any failure puts them back, and the outcome says what the file holds.
// No write into the file starts before the journal is on disk or after the time it allows. The
// order of the steps is detail::WriteInPlaceSteps's, shared with Windows.
SaveOutcome WriteInPlace(const fs::path& target, const Existing& file,
                         std::span<const std::string_view> pieces,
                         const std::optional<FileStamp>& expected) {
  const int fd = file.fd;
  const auto old = ReadAll(fd, static_cast<std::size_t>(file.info.st_size));
  if (!old) {
    return Failed(errno);
  }
  struct stat now {};
  if (Fstat(fd, &now) != 0) {
    return Failed(errno);
  }
  if ((expected && StampOf(now) != *expected) || now.st_size != file.info.st_size) {
    return {SaveState::kFileChanged, kChangedSinceRead, ""};
  }
  const auto fullPath = FullPath(target.string());
  if (!fullPath) {
    return Failed(errno);
  }
  auto journalled = WriteJournal(*fullPath, file.info, *old, pieces);
  if (auto* why = std::get_if<std::string>(&journalled)) {
    return {SaveState::kUnchanged, std::move(*why), ""};
  }
  Journal journal = std::get<Journal>(std::move(journalled));
  detail::InPlaceSteps steps;
  steps.takeRoom = [fd](std::uint64_t oldSize, std::uint64_t newSize) {
    return Check(Retried([&] {
      return Calls().fallocate(fd, static_cast<off_t>(oldSize),
                               static_cast<off_t>(newSize - oldSize));
    }));
  };
  steps.writeFromStart = [&](std::span<const std::string_view> bytes, bool guarded) {
    const int failure = WriteAt(fd, bytes, 0, guarded ? &journal.writesEndBy : nullptr);
    return failure == ETIMEDOUT && guarded ? detail::kPastJournalTime : failure;
  };
  steps.flush = [fd] { return Check(Retried([&] { return Calls().fsync(fd); })); };
  steps.setLength = [fd](std::uint64_t size) {
    return Check(Retried([&] { return Calls().ftruncate(fd, static_cast<off_t>(size)); }));
  };
  steps.inTime = [&] { return Now() <= journal.writesEndBy; };
  steps.readBack = [fd]() -> std::optional<std::string> {
    struct stat after {};
    return Fstat(fd, &after) == 0 ? ReadAll(fd, static_cast<std::size_t>(after.st_size))
                                  : std::nullopt;
  };
  return detail::InPlaceOutcome(
      detail::WriteInPlaceSteps(steps, *old, pieces), [&] { DropJournal(journal); },
      [&] { Close(journal.fd); }, [&] { return KeepCopy(target, *old).value_or(journal.name); });
}

// Folder errors that refuse a new name (or the rename onto the old one) where the file itself
// may still be writable: no write permission, a sticky folder, no room for another entry.
bool RefusesNewName(int code) {
  return code == EACCES || code == EPERM || code == EROFS || code == ENOSPC || code == EDQUOT;
}

constexpr const char* kAclAttribute = "system.posix_acl_access";

// The names of the extended attributes of `fd`, the ACL among them when it has more entries
// than its mode shows; nothing on failure.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  std::string names;
  for (;;) {
    const ssize_t size = Retried([&] { return Calls().flistxattr(fd, nullptr, 0); });
    if (size < 0) {
      if (errno == ENOTSUP) {
        return std::vector<std::string>{};
      }
      return std::nullopt;
    }
    if (size == 0) {
      return std::vector<std::string>{};
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = Retried([&] { return Calls().flistxattr(fd, names.data(), names.size()); });
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) {  // ERANGE: one was added since
      return std::nullopt;
    }
  }
  std::vector<std::string> list;
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = names.find('\0', start);
    list.emplace_back(names.substr(start, end - start));
    start = end == std::string::npos ? names.size() : end + 1;
  }
  return list;
}

// Copies one extended attribute from `from` to `to`; false on failure.
bool CopyAttribute(int from, int to, const std::string& name) {
  std::string value;
  for (;;) {
    const ssize_t size = Retried([&] { return Calls().fgetxattr(from, name.c_str(), nullptr, 0); });
    if (size < 0) {
      return false;
    }
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got =
        Retried([&] { return Calls().fgetxattr(from, name.c_str(), value.data(), value.size()); });
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
  return Retried([&] {
           return Calls().fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
         }) == 0;
}

// The mode a new file gets: what creating it with 0666 would give under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Whether the file at `target` is the one stamped `expected` (always, with no stamp); `failure`
// gets the errno when the system could not say, which is no sign of another program's write.
bool Matches(const std::optional<FileStamp>& expected, const std::string& target, int& failure) {
  if (!expected) {
    return true;
  }
  struct stat info {};
  if (Retried([&] { return Calls().lstat(target.c_str(), &info); }) != 0) {
    if (errno == ENOENT) {
      return !expected->exists;
    }
    failure = errno;
    return false;
  }
  return S_ISREG(info.st_mode) && StampOf(info) == *expected;
}

enum class Exchange { kPlaced, kChanged, kFailed, kRefused, kUnsupported };

// Removes `name`, trying again a few times: a name left behind is the old file under a temporary
// name, which only a later save would otherwise remove.
void RemoveName(const std::string& name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (Retried([&] { return Calls().unlink(name.c_str()); }) == 0 || errno == ENOENT) {
      return;
    }
  }
}

// Where the system can, the new file and the old swap names in one step and the file that came
// out is looked at: one that is not the file read (another program replaced it after the last
// check) swaps straight back, so that no write of another program can fall between a check and
// the rename. kPlaced: the new content has the name and the old file is gone. kChanged: the
// file had changed; the temporary file holds the new content again. kFailed: `failure` says
// why, nothing changed. kRefused: the folder refuses the swap as it would a rename, nothing
// changed. kUnsupported: the caller renames.
Exchange ExchangeIfStill(const std::string& tempName, const std::string& targetName,
                         const FileStamp& expected, int& failure) {
  if (Retried([&] { return Calls().exchange(tempName.c_str(), targetName.c_str()); }) != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      return Exchange::kUnsupported;
    }
    if (RefusesNewName(errno)) {
      return Exchange::kRefused;
    }
    failure = errno;
    return Exchange::kFailed;
  }
  int unseen = 0;
  if (Matches(expected, tempName, unseen)) {
    RemoveName(tempName);  // the old file, by its new name
    return Exchange::kPlaced;
  }
  // Another program's file, or one the system could not look at: back it goes.
  if (Retried([&] { return Calls().exchange(tempName.c_str(), targetName.c_str()); }) == 0) {
    if (unseen != 0) {
      failure = unseen;
      return Exchange::kFailed;
    }
    return Exchange::kChanged;
  }
  // The new content keeps the name; the other file stays beside it for a later clean-up.
  return Exchange::kPlaced;
}

// Whether the folder of `target` takes new names but never gives them up (Linux's append-only
// or immutable attribute): a temporary file made there could never be removed again, so the
// save writes in place from the start.
bool FolderKeepsEveryName(const fs::path& target) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  const int fd = Open(FolderOf(target), O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  int flags = 0;
  const bool kept =
      ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  Close(fd);
  return kept;
#else
  (void)target;
  return false;
#endif
}

// Opens the file a save replaces, when there is one, after putting back what a killed in-place
// save left; the reason of the failure, or nothing.
std::optional<std::string> OpenExisting(const std::string& target, Existing& file) {
  struct stat named {};
  if (Retried([&] { return Calls().lstat(target.c_str(), &named); }) != 0) {
    return errno == ENOENT ? std::nullopt : std::optional(SystemReason(errno));
  }
  if (!S_ISREG(named.st_mode)) {
    return NotRegularReason(named.st_mode);
  }
  // A read-only file is refused here (the rename would replace it regardless of its mode).
  file.fd = Open(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (file.fd < 0 || Fstat(file.fd, &file.info) != 0) {
    return SystemReason(errno);
  }
  if (file.info.st_dev != named.st_dev || file.info.st_ino != named.st_ino) {
    return std::string(kChangedSinceRead);  // replaced in between
  }
  if (const auto fullPath = FullPath(target)) {
    RecoverFromJournal(file.fd, file.info, *fullPath);
  }
  if (Fstat(file.fd, &file.info) != 0) {
    return SystemReason(errno);
  }
  return std::nullopt;
}

}  // namespace

std::optional<detail::JournalPlace> detail::JournalPlaceOf(const std::string& path) {
  struct stat info {};
  const auto fullPath = FullPath(path);
  if (!fullPath || ::stat(fullPath->c_str(), &info) != 0) {
    return std::nullopt;
  }
  const auto journal = JournalName(*fullPath, true);
  if (!journal) {
    return std::nullopt;
  }
  return JournalPlace{*journal, *fullPath, info.st_ino, Now()};
}

char PathSeparator() { return '/'; }

namespace {

// ReadFileStart and StreamFile: the checks of the file, then the read asked for.
ReadOutcome ReadRegularFile(const std::string& path, const detail::ReadRequest& request) {
  ReadOutcome outcome;
  // O_NONBLOCK so that opening a named pipe does not wait for a writer for ever; it changes
  // nothing for the regular files that are read, and everything else is refused below.
  const int fd = Open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    outcome.notFound = errno == ENOENT || errno == ENOTDIR;
    outcome.reason = SystemReason(errno);
    return outcome;
  }
  struct stat info {};
  if (Fstat(fd, &info) != 0) {
    outcome.reason = SystemReason(errno);
    Close(fd);
    return outcome;
  }
  if (!S_ISREG(info.st_mode)) {
    outcome.reason = NotRegularReason(info.st_mode);
    Close(fd);
    return outcome;
  }
  struct stat journal {};
  const auto fullPath = JournalsMayBeThere() ? FullPath(path) : std::nullopt;
  const auto name = fullPath ? JournalName(*fullPath, false) : std::nullopt;
  const bool journalled =
      name && Retried([&] { return Calls().lstat(name->c_str(), &journal); }) == 0;
  if (name && !journalled && errno == ENOENT) {
    RemoveEmptyJournalFolder(*name);  // left by a save killed before its journal was made
  }
  if (journalled) {
    // An in-place save of this file was killed, or is running: see RecoverFromJournal.
    const int writable = Open(path, O_RDWR | O_NONBLOCK);
    struct stat now {};
    if (writable >= 0 && Fstat(writable, &now) == 0 && now.st_dev == info.st_dev &&
        now.st_ino == info.st_ino) {
      RecoverFromJournal(writable, now, *fullPath);
    }
    Close(writable);
    if (Fstat(fd, &info) != 0) {
      outcome.reason = SystemReason(errno);
      Close(fd);
      return outcome;
    }
  }
  outcome.stamp = StampOf(info);
  const auto expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  if (!ReadRequested(outcome.bytes, expected, request, ReadFromStart{fd})) {
    outcome.reason = SystemReason(errno);
    outcome.bytes = ByteBuffer();
    Close(fd);
    return outcome;
  }
  Close(fd);
  outcome.ok = true;
  return outcome;
}

}  // namespace

ReadOutcome ReadFileStart(const std::string& path, std::size_t limit,
                          const ReadProgress& progress) {
  return ReadRegularFile(path, {limit, progress ? &progress : nullptr, nullptr});
}

ReadOutcome StreamFile(const std::string& path, const PieceRoom& room) {
  return ReadRegularFile(path, {SIZE_MAX, nullptr, &room});
}

Result<FileStamp> CurrentStamp(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return FileStamp{};
    }
    return Error{"Could not read the file", path, SystemReason(errno)};
  }
  return StampOf(info);
}

void RemoveLeftoverTemporaries(const std::string& path) {
  auto resolved = FinalTarget(path);
  if (!resolved) {
    return;
  }
  Existing file;
  (void)OpenExisting(resolved.value().string(), file);
  Close(file.fd);
  RemoveStaleTemporaries(resolved.value(),
                         file.exists() ? std::optional(file.info.st_uid) : std::nullopt);
}

SaveOutcome SaveFileContents(const std::string& path, std::span<const std::string_view> pieces,
                             const std::optional<FileStamp>& expected) {
  fs::path target;
  Existing file;
  std::string targetName;
  // The temporary file beside the target takes everything the file is but its permissions, then
  // the new content, then the permissions (and ACL) just before it takes the name; until then
  // only its owner may read it. It stays open, and so locked, until it has its final name.
  std::string tempName;
  int temp = -1;
  std::vector<std::string> attributes;
  const auto failed = [](int code) { return StepResult{StepEnd::kFailed, Failed(code)}; };
  // Whatever of the file the temporary cannot keep sends the save to the write in place.
  const auto refused = [] { return StepResult{StepEnd::kInPlace, {}}; };

  detail::SaveSteps steps;
  steps.inspect = [&]() -> Result<detail::TargetFound> {
    auto resolved = FinalTarget(path);
    if (!resolved) {
      return resolved.error();
    }
    target = resolved.value();
    targetName = target.string();
    if (auto failure = OpenExisting(targetName, file)) {
      return Error{kCouldNotSave, path, std::move(*failure)};
    }
    return detail::TargetFound{file.exists(), file.exists() ? StampOf(file.info) : FileStamp{}};
  };
  // A replace would split the names of a hard-linked file.
  steps.inPlaceOnly = [&] { return file.info.st_nlink > 1 || FolderKeepsEveryName(target); };
  steps.removeStaleTemporaries = [&] {
    RemoveStaleTemporaries(target, file.exists() ? std::optional(file.info.st_uid) : std::nullopt);
  };
  steps.createTemporary = [&]() -> StepResult {
    for (unsigned attempt = 0;; ++attempt) {
      tempName = TemporaryBeside(target, attempt).string();
      temp = CreateLocked(tempName);
      if (temp >= 0) {
        return {};
      }
      const int code = errno;
      if (RefusesNewName(code)) {
        return {StepEnd::kInPlace, Failed(code)};
      }
      if (code != EEXIST || attempt >= 100) {
        return failed(code);
      }
    }
  };
  steps.giveWhatTheFileIs = [&]() -> StepResult {
    if (!file.exists()) {
      return {};
    }
    struct stat made {};
    if (Fstat(temp, &made) != 0) {
      return failed(errno);
    }
    // Only root may give a file away; another user's file (or group) is kept by writing in place.
    if ((made.st_uid != file.info.st_uid || made.st_gid != file.info.st_gid) &&
        Retried([&] { return Calls().fchown(temp, file.info.st_uid, file.info.st_gid); }) != 0) {
      return refused();
    }
    auto names = AttributeNames(file.fd);
    if (!names) {
      return refused();
    }
    attributes = std::move(*names);
    for (const std::string& name : attributes) {
      if (name != kAclAttribute && !CopyAttribute(file.fd, temp, name)) {
        return refused();
      }
    }
    return {};
  };
  steps.fill = [&]() -> StepResult {
    if (const int failure = WriteAt(temp, pieces, 0); failure != 0) {
      return failed(failure);
    }
    const mode_t mode = file.exists() ? file.info.st_mode & 07777 : NewFileMode();
    if (Retried([&] { return Calls().fchmod(temp, mode); }) != 0) {
      return failed(errno);
    }
    if (std::find(attributes.begin(), attributes.end(), kAclAttribute) != attributes.end() &&
        !CopyAttribute(file.fd, temp, kAclAttribute)) {
      return refused();
    }
    if (Retried([&] { return Calls().fsync(temp); }) != 0) {
      return failed(errno);
    }
    return {};
  };
  steps.stillAsRead = [&]() -> StepResult {
    int failure = 0;
    if (Matches(expected, targetName, failure)) {
      return {};
    }
    return failure != 0 ? failed(failure) : StepResult{StepEnd::kChanged, {}};
  };
  steps.place = [&]() -> StepResult {
    bool placed = false;
    if (expected && file.exists()) {
      int failure = 0;
      switch (ExchangeIfStill(tempName, targetName, *expected, failure)) {
        case Exchange::kPlaced:
          placed = true;
          break;
        case Exchange::kChanged:
          return {StepEnd::kChanged, {}};
        case Exchange::kRefused:
          return refused();
        case Exchange::kFailed:
          return failed(failure);
        case Exchange::kUnsupported:
          break;
      }
    }
    if (!placed &&
        Retried([&] { return Calls().rename(tempName.c_str(), targetName.c_str()); }) != 0) {
      const int failure = errno;
      return RefusesNewName(failure) ? StepResult{StepEnd::kInPlace, Failed(failure)}
                                     : failed(failure);
    }
    Close(temp);
    temp = -1;
    if (const int unsynced = SyncFolder(FolderOf(target)); unsynced != 0) {
      return {StepEnd::kGoOn, {SaveState::kNotConfirmed, SystemReason(unsynced), ""}};
    }
    return {};
  };
  steps.discard = [&] {
    RemoveName(tempName);
    Close(temp);
    temp = -1;
  };
  steps.writeInPlace = [&] { return WriteInPlace(target, file, pieces, expected); };
  SaveOutcome outcome = detail::SaveWithSteps(steps, expected);
  Close(file.fd);
  return outcome;
}

}  // namespace zorvia::os
