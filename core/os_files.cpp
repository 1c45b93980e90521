#include "core/os_files.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#endif

namespace zorvia::os {
namespace {

std::filesystem::path FsPath(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

std::string Utf8Of(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {text.begin(), text.end()};
}

constexpr const char* kCouldNotSave = "Could not save the file";

#ifndef _WIN32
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
#endif

// The reason given when the path names something other than a regular file: the system's own
// text for a folder, which it has, and ours for the rest, which it lacks.
std::string NotRegularReason(bool folder, const char* kind) {
  if (folder) {
    return std::make_error_code(std::errc::is_a_directory).message();
  }
  return std::string("Not a regular file (") + kind + ")";
}

constexpr std::string_view kTemporarySuffix = ".tmp";

// A name for the temporary file, hidden and beside the target so the final rename stays on one
// file system. `attempt` makes each try's name different.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, unsigned attempt) {
  static std::minstd_rand generator{std::random_device{}()};
  const auto name = target.filename().u8string();
  std::u8string tempName = u8".";
  tempName += name;
  std::string suffix = ".";
  suffix += std::to_string(generator());
  suffix += std::to_string(attempt);
  suffix += kTemporarySuffix;
  tempName.append(suffix.begin(), suffix.end());
  return target.parent_path() / tempName;
}

// Whether `candidate` is a name TemporaryBeside gives for a target called `name`:
// "." name "." digits ".tmp".
bool IsTemporaryNameFor(std::string_view name, std::string_view candidate) {
  if (!candidate.starts_with('.') || !candidate.substr(1).starts_with(name)) {
    return false;
  }
  const std::string_view rest = candidate.substr(1 + name.size());
  if (rest.size() <= 1 + kTemporarySuffix.size() || rest.front() != '.' ||
      !rest.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view digits = rest.substr(1, rest.size() - 1 - kTemporarySuffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The entries beside `target` that carry the name of one of our temporary files for it.
std::vector<std::filesystem::path> TemporariesBeside(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  const std::string name = Utf8Of(target.filename());
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
#ifndef _WIN32
  // The folder's names as the system lists them: every save walks the whole folder, and a game
  // folder may hold thousands of files, none of which needs a path object unless it matches.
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
#else
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (IsTemporaryNameFor(name, Utf8Of(it->path().filename()))) {
      found.push_back(it->path());
    }
  }
#endif
  return found;
}

// Reads at most `limit` bytes of a file that held `expected` bytes when it was opened into
// `bytes`. `readSome(into, most)` reads at most `most` bytes and gives how many (0 at the end) or
// nothing when the system fails. The expected size is read straight into place, with no buffer
// between and no regrowth; what the file grew by since, or the whole of a file whose size the
// system gives as 0 (as it does for some generated files), follows a piece at a time.
template <typename ReadSome>
bool ReadSized(std::string& bytes, std::size_t expected, std::size_t limit,
               const ReadSome& readSome) {
  bytes.resize(std::min(expected, limit));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::optional<std::size_t> got = readSome(bytes.data() + filled, bytes.size() - filled);
    if (!got) {
      return false;
    }
    if (*got == 0) {
      break;  // it shrank since
    }
    filled += *got;
  }
  if (filled == bytes.size()) {
    char more[65536];
    while (filled < limit) {
      const std::optional<std::size_t> got = readSome(more, std::min(sizeof more, limit - filled));
      if (!got) {
        return false;
      }
      if (*got == 0) {
        break;
      }
      bytes.append(more, *got);
      filled += *got;
    }
  }
  bytes.resize(filled);
  return true;
}

}  // namespace

char PathSeparator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

std::string SystemReason(int code) { return std::system_category().message(code); }

ReadOutcome ReadWholeFile(const std::string& path) { return ReadFileStart(path, SIZE_MAX); }

Status ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::array<std::string_view, 1> pieces = {bytes};
  return ReplaceFileContents(path, pieces);
}

Result<std::string> CurrentDirectory() {
  std::error_code error;
  const auto dir = std::filesystem::current_path(error);
  if (error) {
    return Error{"Could not find the current folder", "", error.message()};
  }
  return Utf8Of(dir);
}

#ifndef _WIN32

namespace {

std::string NotRegularReason(mode_t mode) {
  const char* kind = S_ISFIFO(mode)                   ? "a named pipe"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "a special file";
  return NotRegularReason(S_ISDIR(mode), kind);
}

}  // namespace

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

Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces) {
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
      break;
    }
    const int code = errno;
    if (exists && FolderRefusesNewFiles(code)) {
      if (const int failure = WriteInPlace(targetName, pieces); failure != 0) {
        return Error{kCouldNotSave, path, SystemReason(failure)};
      }
      return std::nullopt;
    }
    if (code != EEXIST || attempt >= 100) {
      return Error{kCouldNotSave, path, SystemReason(code)};
    }
  }
  // Marks the file as in use until the rename; see RemoveStaleTemporaries. Best effort: a file
  // system without locks only loses the protection of a concurrent save.
  (void)::flock(fd, LOCK_EX | LOCK_NB);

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
  if (failure == 0 && ::rename(tempName.c_str(), targetName.c_str()) != 0) {
    failure = errno;
  }
  if (failure != 0) {
    ::unlink(tempName.c_str());
  }
  ::close(fd);
  if (failure != 0) {
    return Error{kCouldNotSave, path, SystemReason(failure)};
  }
  SyncFolder(target.parent_path());
  return std::nullopt;
}

#else

ReadOutcome ReadFileStart(const std::string& path, std::size_t limit) {
  ReadOutcome outcome;
  const std::wstring wide = FsPath(path).wstring();
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    outcome.notFound = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    outcome.reason = SystemReason(static_cast<int>(code));
    return outcome;
  }
  if (const DWORD type = GetFileType(file); type != FILE_TYPE_DISK) {
    outcome.reason = NotRegularReason(false, type == FILE_TYPE_PIPE ? "a named pipe" : "a device");
    CloseHandle(file);
    return outcome;
  }
  const auto readSome = [file](char* into, std::size_t most) -> std::optional<std::size_t> {
    DWORD got = 0;
    if (!ReadFile(file, into, static_cast<DWORD>(std::min<std::size_t>(most, 1U << 30)), &got,
                  nullptr)) {
      return std::nullopt;
    }
    return got;
  };
  LARGE_INTEGER size{};
  const std::size_t expected =
      GetFileSizeEx(file, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
  if (!ReadSized(outcome.bytes, expected, limit, readSome)) {
    outcome.reason = SystemReason(static_cast<int>(GetLastError()));
    outcome.bytes = std::string();
    CloseHandle(file);
    return outcome;
  }
  CloseHandle(file);
  outcome.ok = true;
  return outcome;
}

namespace {

// Writes the pieces to `file` one after the other; the error code of the failure, or 0.
DWORD WriteAll(HANDLE file, std::span<const std::string_view> pieces) {
  for (std::string_view bytes : pieces) {
    while (!bytes.empty()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
      DWORD done = 0;
      if (!WriteFile(file, bytes.data(), chunk, &done, nullptr)) {
        return GetLastError();
      }
      if (done == 0) {
        return ERROR_WRITE_FAULT;  // no progress: never loop on a device that takes nothing
      }
      bytes.remove_prefix(done);
    }
  }
  return 0;
}

// Refusals of a replace that mean another program holds the file open; the file itself is
// unchanged and can still be written where it is.
bool HeldByAnotherProgram(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
         code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_LOCK_VIOLATION;
}

// Rewrites the file where it stands: not atomic, but the only way past a program (the game, a
// virus scanner) that keeps the file open without sharing delete access.
DWORD WriteInPlace(const std::wstring& target, std::span<const std::string_view> pieces) {
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError();
  }
  DWORD failure = WriteAll(file, pieces);
  if (failure == 0 && !SetEndOfFile(file)) {
    failure = GetLastError();
  }
  if (failure == 0 && !FlushFileBuffers(file)) {
    failure = GetLastError();
  }
  CloseHandle(file);
  return failure;
}

// The path a handle's file has after every symbolic link and junction on the way, without the
// "\\?\" prefix that the system puts before it; nothing when the system cannot say.
std::optional<std::wstring> FinalPathOf(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        file, name.data(), static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
    if (length == 0) {
      return std::nullopt;
    }
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(length);  // too small: `length` is the size needed, with the final NUL
  }
  constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kPrefix = L"\\\\?\\";
  if (name.starts_with(kUncPrefix)) {
    return L"\\\\" + name.substr(kUncPrefix.size());
  }
  if (name.starts_with(kPrefix)) {
    return name.substr(kPrefix.size());
  }
  return name;
}

// What a save needs to know about the file a path names.
struct SaveTarget {
  std::wstring path;  // the file itself, after any symbolic links
  bool exists = false;
  bool held = false;  // open in another program that does not share delete access
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;  // the ones the new content keeps
};

// Finds the file a save writes and refuses what must not be replaced: a folder, a device, a file
// with the read-only attribute. A missing file is a new one (its folder must exist).
Result<SaveTarget> InspectTarget(const std::string& path) {
  SaveTarget target{FsPath(path).wstring()};
  // No access asked for: only the file's name, kind and attributes are read. Opening follows
  // symbolic links, so the handle is the final target's.
  HANDLE file =
      CreateFileW(target.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      return target;
    }
    return Error{kCouldNotSave, path, SystemReason(static_cast<int>(code))};
  }
  const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  const DWORD infoFailure = known ? 0 : GetLastError();
  const auto finalPath = FinalPathOf(file);
  CloseHandle(file);
  if (!onDisk) {
    return Error{kCouldNotSave, path, NotRegularReason(false, "a device")};
  }
  if (!known) {
    return Error{kCouldNotSave, path, SystemReason(static_cast<int>(infoFailure))};
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error{kCouldNotSave, path, NotRegularReason(true, "")};
  }
  // A rename would replace a file the user made read-only; honour the protection instead.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Error{kCouldNotSave, path, SystemReason(ERROR_ACCESS_DENIED)};
  }
  if (finalPath) {
    target.path = *finalPath;
  }
  target.exists = true;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if ((info.dwFileAttributes & kKept) != 0) {
    target.attributes = info.dwFileAttributes & kKept;
  }
  // A file that cannot be opened for deletion cannot be replaced by a rename either.
  HANDLE probe = CreateFileW(target.path.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    target.held = GetLastError() == ERROR_SHARING_VIOLATION;
  } else {
    CloseHandle(probe);
  }
  return target;
}

// Temporary files an interrupted replace left behind; see the POSIX version. A replace in
// progress holds its temporary file open without sharing delete access, so the system itself
// refuses to delete that one; folders and links of the name are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  for (const std::filesystem::path& stale : TemporariesBeside(target)) {
    const DWORD attributes = GetFileAttributesW(stale.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      DeleteFileW(stale.c_str());
    }
  }
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
  if (auto inspected = InspectTarget(path)) {
    RemoveStaleTemporaries(std::filesystem::path(inspected.value().path));
  }
}

Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces) {
  auto inspected = InspectTarget(path);
  if (!inspected) {
    return inspected.error();
  }
  const SaveTarget& target = inspected.value();
  const std::wstring& targetName = target.path;
  if (target.held) {
    // Another program (the game, a virus scanner) keeps the file open without sharing delete
    // access, so no rename can replace it: the one way left is writing it where it stands.
    const DWORD failure = WriteInPlace(targetName, pieces);
    if (failure != 0) {
      return Error{kCouldNotSave, path, SystemReason(static_cast<int>(failure))};
    }
    return std::nullopt;
  }

  RemoveStaleTemporaries(std::filesystem::path(targetName));
  std::wstring tempName;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    tempName = TemporaryBeside(std::filesystem::path(targetName), attempt).wstring();
    // The new content starts with the old file's attributes: ReplaceFileW is meant to carry
    // them over, but not every implementation does (Wine's does not).
    file = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, target.attributes,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS || attempt >= 100) {
        return Error{kCouldNotSave, path, SystemReason(static_cast<int>(code))};
      }
    }
  }
  DWORD failure = WriteAll(file, pieces);
  if (failure == 0 && !FlushFileBuffers(file)) {
    failure = GetLastError();
  }
  CloseHandle(file);
  if (failure != 0) {
    DeleteFileW(tempName.c_str());
    return Error{kCouldNotSave, path, SystemReason(static_cast<int>(failure))};
  }

  if (!target.exists) {
    if (!MoveFileExW(tempName.c_str(), targetName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      failure = GetLastError();
      DeleteFileW(tempName.c_str());
      return Error{kCouldNotSave, path, SystemReason(static_cast<int>(failure))};
    }
    return std::nullopt;
  }

  // ReplaceFileW keeps the old file's attributes and security settings on the new content.
  if (ReplaceFileW(targetName.c_str(), tempName.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return std::nullopt;
  }
  failure = GetLastError();
  if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
      failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is already out of the way; put the new content in its place.
    if (MoveFileExW(tempName.c_str(), targetName.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return std::nullopt;
    }
    failure = GetLastError();
    return Error{kCouldNotSave, path,
                 SystemReason(static_cast<int>(failure)) + " (the new content is in " +
                     Utf8Of(std::filesystem::path(tempName)) + ")"};
  }
  DeleteFileW(tempName.c_str());
  // The file may have been opened by another program since it was inspected.
  if (HeldByAnotherProgram(failure)) {
    failure = WriteInPlace(targetName, pieces);
    if (failure == 0) {
      return std::nullopt;
    }
  }
  return Error{kCouldNotSave, path, SystemReason(static_cast<int>(failure))};
}

#endif

}  // namespace zorvia::os
