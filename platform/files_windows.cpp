#include "platform/files.hpp"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_guard.hpp"
#include "platform/files_shared.hpp"

// The file layer on Windows, through the wide-character calls so that every path is reached.

namespace zorvia::os {
namespace {

using detail::FsPath;
using detail::IsTemporaryNameFor;
using detail::kCouldNotSave;
using detail::NotRegularReason;
using detail::ReadSized;
using detail::TemporaryBeside;
using detail::Utf8Of;

// The entries beside `target` that carry the name of one of our temporary files for it.
std::vector<std::filesystem::path> TemporariesBeside(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  const std::string name = Utf8Of(target.filename());
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (IsTemporaryNameFor(name, Utf8Of(it->path().filename()))) {
      found.push_back(it->path());
    }
  }
  return found;
}

}  // namespace

char PathSeparator() { return '\\'; }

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

// Temporary files an interrupted replace left behind; see files_posix.cpp. A replace in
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

// The outcome of a save that ended with the system's error code `failure`, 0 for none.
Status Outcome(const std::string& path, DWORD failure) {
  if (failure == 0) {
    return std::nullopt;
  }
  return Error{kCouldNotSave, path, SystemReason(static_cast<int>(failure))};
}

// The new file a replace writes its content to, beside the target, open for writing.
struct TemporaryFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
};

// Makes the temporary file under a name that no other file beside the target has.
Result<TemporaryFile> CreateTemporary(const SaveTarget& target, const std::string& path) {
  TemporaryFile temporary;
  for (unsigned attempt = 0;; ++attempt) {
    temporary.name = TemporaryBeside(std::filesystem::path(target.path), attempt).wstring();
    // The new content starts with the old file's attributes: ReplaceFileW is meant to carry
    // them over, but not every implementation does (Wine's does not).
    temporary.handle = CreateFileW(temporary.name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   target.attributes, nullptr);
    if (temporary.handle != INVALID_HANDLE_VALUE) {
      return temporary;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS || attempt >= 100) {
      return Error{kCouldNotSave, path, SystemReason(static_cast<int>(code))};
    }
  }
}

// Writes the pieces to the temporary file, flushes them to disk and closes it; the error code of
// the failure, or 0. A temporary file that failed is deleted.
DWORD FillTemporary(const TemporaryFile& temporary, std::span<const std::string_view> pieces) {
  DWORD failure = WriteAll(temporary.handle, pieces);
  if (failure == 0 && !FlushFileBuffers(temporary.handle)) {
    failure = GetLastError();
  }
  CloseHandle(temporary.handle);
  if (failure != 0) {
    DeleteFileW(temporary.name.c_str());
  }
  return failure;
}

// A file that did not exist: the temporary file takes its name.
Status NameNewFile(const std::wstring& tempName, const SaveTarget& target,
                   const std::string& path) {
  if (MoveFileExW(tempName.c_str(), target.path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  const DWORD failure = GetLastError();
  DeleteFileW(tempName.c_str());
  return Outcome(path, failure);
}

// An existing file: the temporary file's content takes its place. ReplaceFileW keeps the old
// file's attributes and security settings on the new content.
Status ReplaceExistingFile(const std::wstring& tempName, const SaveTarget& target,
                           std::span<const std::string_view> pieces, const std::string& path) {
  if (ReplaceFileW(target.path.c_str(), tempName.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return std::nullopt;
  }
  DWORD failure = GetLastError();
  if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
      failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file is already out of the way; put the new content in its place.
    if (MoveFileExW(tempName.c_str(), target.path.c_str(),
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
    failure = WriteInPlace(target.path, pieces);
  }
  return Outcome(path, failure);
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
  if (auto inspected = InspectTarget(path)) {
    RemoveStaleTemporaries(std::filesystem::path(inspected.value().path));
  }
}

Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces,
                           const FileStamp* unchangedSince) {
  auto inspected = InspectTarget(path);
  if (!inspected) {
    return inspected.error();
  }
  const SaveTarget& target = inspected.value();
  const auto changed = [&] {
    return unchangedSince != nullptr &&
           StampOf(Utf8Of(std::filesystem::path(target.path))) != *unchangedSince;
  };
  if (target.held) {
    if (changed()) {
      return Error{kCouldNotSave, path, std::string(kChangedMeanwhile)};
    }
    // Another program (the game, a virus scanner) keeps the file open without sharing delete
    // access, so no rename can replace it: the one way left is writing it where it stands.
    return Outcome(path, WriteInPlace(target.path, pieces));
  }

  RemoveStaleTemporaries(std::filesystem::path(target.path));
  auto temporary = CreateTemporary(target, path);
  if (!temporary) {
    return temporary.error();
  }
  if (const DWORD failure = FillTemporary(temporary.value(), pieces); failure != 0) {
    return Outcome(path, failure);
  }
  const std::wstring& tempName = temporary.value().name;
  // The last moment another program's write to the file can be noticed before it is replaced.
  if (changed()) {
    DeleteFileW(tempName.c_str());
    return Error{kCouldNotSave, path, std::string(kChangedMeanwhile)};
  }
  if (!target.exists) {
    return NameNewFile(tempName, target, path);
  }
  return ReplaceExistingFile(tempName, target, pieces, path);
}

}  // namespace zorvia::os
