#include "platform/files.hpp"

#include <wchar.h>
#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/file_guard.hpp"
#include "platform/files_shared.hpp"
#include "platform/files_windows_calls.hpp"

// The file layer on Windows, through the wide-character calls so that every path is reached.

namespace zorvia::os {

const detail::WindowsCalls& detail::SystemCalls() {
  static const WindowsCalls calls = {
      CreateFileW,  ReadFile,    WriteFile,    FlushFileBuffers,
      SetEndOfFile, MoveFileExW, ReplaceFileW, DeleteFileW,
  };
  return calls;
}

detail::WindowsCalls& detail::Calls() {
  static WindowsCalls calls = SystemCalls();
  return calls;
}

namespace {

using detail::Calls;
using detail::FsPath;
using detail::IsTemporaryNameFor;
using detail::JournalFileName;
using detail::kCouldNotSave;
using detail::NotRegularReason;
using detail::ReadRequested;
using detail::ReadSized;
using detail::SettleJournal;
using detail::StepEnd;
using detail::StepResult;
using detail::TemporaryBeside;
using detail::TotalSize;
using detail::Utf8Of;

// The file a replace moves out of the way keeps this name until it is known to be the file the
// save read: the temporary file's name with another ending, so the clean-up tells the two apart.
constexpr std::wstring_view kBackupEnding = L".bak";
constexpr std::wstring_view kTemporaryEnding = L".tmp";

std::wstring BackupBeside(const std::filesystem::path& target, unsigned attempt) {
  std::wstring name = TemporaryBeside(target, attempt).wstring();
  return name.replace(name.size() - kTemporaryEnding.size(), kTemporaryEnding.size(),
                      kBackupEnding);
}

// Whether `candidate` is a name BackupBeside gives for a target called `name`.
bool IsBackupNameFor(const std::string& name, const std::filesystem::path& candidate) {
  std::wstring wide = candidate.filename().wstring();
  if (!wide.ends_with(kBackupEnding)) {
    return false;
  }
  wide.replace(wide.size() - kBackupEnding.size(), kBackupEnding.size(), kTemporaryEnding);
  return IsTemporaryNameFor(name, Utf8Of(std::filesystem::path(wide)));
}

// The entries beside `target` that carry the name of one of our temporary files or backups for
// it.
std::vector<std::filesystem::path> TemporariesBeside(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  const std::string name = Utf8Of(target.filename());
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (IsTemporaryNameFor(name, Utf8Of(it->path().filename())) ||
        IsBackupNameFor(name, it->path())) {
      found.push_back(it->path());
    }
  }
  return found;
}

// The stamp of an open file: its size, last-write time and which file of which volume it is.
FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const std::uint64_t ticks = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                              info.ftLastWriteTime.dwLowDateTime;  // 100 ns since 1601
  stamp.modifiedSeconds = static_cast<std::int64_t>(ticks / 10000000);
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(ticks % 10000000) * 100;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.fileId = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return stamp;
}

// Writes the pieces to `file` one after the other; the error code of the failure, or 0.
DWORD WriteAll(HANDLE file, std::span<const std::string_view> pieces) {
  for (std::string_view bytes : pieces) {
    while (!bytes.empty()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
      DWORD done = 0;
      if (!Calls().writeFile(file, bytes.data(), chunk, &done, nullptr)) {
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

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  const std::string_view pieces[] = {bytes};
  return WriteAll(file, pieces);
}

// Moves the end of `file` to `size`, allocating the room when it grows; the error code, or 0.
DWORD SetLength(HANDLE file, std::uint64_t size) {
  auto high = static_cast<LONG>(size >> 32);
  if (SetFilePointer(file, static_cast<LONG>(size & 0xFFFFFFFFU), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    return GetLastError();
  }
  return Calls().setEndOfFile(file) ? 0 : GetLastError();
}

DWORD Rewind(HANDLE file) {
  LONG high = 0;
  if (SetFilePointer(file, 0, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    return GetLastError();
  }
  return 0;
}

// The user's cache folder for this program, %LOCALAPPDATA%\zorvia-utilities, made when `create`
// asks for it and it is missing; never the game's folder. Nothing when the system gives no such
// folder.
std::optional<std::wstring> CacheFolder(bool create) {
  std::wstring local(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), static_cast<DWORD>(local.size()));
    if (length == 0) {
      return std::nullopt;
    }
    if (length < local.size()) {
      local.resize(length);
      break;
    }
    local.resize(length);  // too small: `length` is the size needed, with the final NUL
  }
  std::wstring folder = local + L"\\zorvia-utilities";
  if (create && _wmkdir(folder.c_str()) != 0 && errno != EEXIST) {
    return std::nullopt;
  }
  return folder;
}

// The decimal digits of `number`. (std::to_wstring would bring the C library's wide printf.)
std::wstring Digits(std::uint64_t number) {
  const std::string narrow = std::to_string(number);
  return {narrow.begin(), narrow.end()};
}

// Where the cache folder keeps what a save could not put back: the target's name and the time,
// then the attempt's number for a name already taken.
std::wstring CopyStem(const std::wstring& folder, const std::wstring& target) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return folder + L"\\" + std::filesystem::path(target).filename().wstring() + L"." +
         Digits(now.dwHighDateTime) + L"-" + Digits(now.dwLowDateTime);
}

std::wstring CopyName(const std::wstring& stem, int attempt) {
  return stem + (attempt == 0 ? L"" : L"-" + Digits(attempt)) + L".old";
}

// Writes a copy of `old` to the cache folder, for a save that could not put it back; its path,
// or nothing.
std::optional<std::string> KeepCopy(const std::wstring& target, std::string_view old) {
  const auto folder = CacheFolder(true);
  if (!folder) {
    return std::nullopt;
  }
  const std::wstring stem = CopyStem(*folder, target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = CopyName(stem, attempt);
    HANDLE copy = Calls().createFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) {
        continue;
      }
      return std::nullopt;
    }
    const bool kept = WriteAll(copy, old) == 0 && Calls().flushFileBuffers(copy);
    CloseHandle(copy);
    if (kept) {
      return Utf8Of(std::filesystem::path(name));
    }
    Calls().deleteFile(name.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// Reads `file` a piece at a time from where its pointer stands, as ReadSized asks.
struct ReadFromHandle {
  HANDLE file = INVALID_HANDLE_VALUE;

  std::optional<std::size_t> operator()(char* into, std::size_t most) const {
    DWORD got = 0;
    if (!Calls().readFile(file, into, static_cast<DWORD>(std::min<std::size_t>(most, 1U << 30)),
                          &got, nullptr)) {
      return std::nullopt;
    }
    return got;
  }
};

// The whole content of `file`, which held `expected` bytes, read from its start; nothing on
// failure, with the error code where GetLastError finds it.
std::optional<std::string> ReadAll(HANDLE file, std::uint64_t expected) {
  std::string bytes;
  if (Rewind(file) != 0 || !ReadSized(bytes, expected, SIZE_MAX, ReadFromHandle{file})) {
    return std::nullopt;
  }
  return bytes;
}

// ---- What an in-place save keeps aside, for the next read after a crash ----
//
// The journal (see files_shared.hpp) is named after the file's full path, and held open by its
// save with no sharing: the system closes a killed process's handles, so a journal that opens
// without sharing is one that a killed save left.

std::optional<std::wstring> FinalPathOf(HANDLE file);

// Now, in the time base of the file stamps (since 1601).
detail::StampTime Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  return {static_cast<std::int64_t>(ticks / 10000000),
          static_cast<std::int64_t>(ticks % 10000000) * 100};
}

struct Journal {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
  detail::StampTime writesEndBy;
};

std::optional<std::wstring> JournalName(const std::wstring& fullPath, bool create) {
  const auto folder = CacheFolder(create);
  if (!folder) {
    return std::nullopt;
  }
  const std::string name = JournalFileName(Utf8Of(std::filesystem::path(fullPath)));
  return *folder + L"\\" + std::wstring(name.begin(), name.end());
}

// Once closed, the journal may be opened as a killed save's before it is deleted; the file is
// then whole, so it is left alone. A later save's journal, held without sharing, cannot be
// deleted by this name.
void DropJournal(Journal& journal) {
  if (journal.handle != INVALID_HANDLE_VALUE) {
    CloseHandle(journal.handle);
    Calls().deleteFile(journal.name.c_str());
    journal.handle = INVALID_HANDLE_VALUE;
  }
}

// Writes and flushes the journal of an in-place save; without it the save does not start. The
// journal, or the reason it could not be written.
std::variant<Journal, std::string> WriteJournal(const std::wstring& target,
                                                const BY_HANDLE_FILE_INFORMATION& info,
                                                std::string_view old,
                                                std::span<const std::string_view> pieces) {
  Journal journal;
  const auto name = JournalName(target, true);
  if (!name) {
    return std::string(
        "the cache folder for the journal that guards an in-place save cannot be used");
  }
  journal.name = *name;
  const auto failed = [&](DWORD code) {
    return "the journal that guards an in-place save could not be written to \"" +
           Utf8Of(std::filesystem::path(journal.name)) +
           "\": " + SystemReason(static_cast<int>(code));
  };
  journal.handle = Calls().createFile(journal.name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (journal.handle == INVALID_HANDLE_VALUE) {
    return failed(GetLastError());
  }
  const std::string fullPath = Utf8Of(std::filesystem::path(target));
  detail::JournalRecord record;
  record.target = fullPath;
  record.fileId = StampOf(info).fileId;
  record.written = Now();
  record.writesEndBy = detail::WritesEndBy(record.written, old.size() + TotalSize(pieces));
  record.old = old;
  journal.writesEndBy = record.writesEndBy;
  std::string storage;
  DWORD failure = WriteAll(journal.handle, detail::JournalPieces(record, pieces, storage));
  if (failure == 0 && !Calls().flushFileBuffers(journal.handle)) {
    failure = GetLastError();
  }
  if (failure != 0) {
    DropJournal(journal);
    return failed(failure);
  }
  return journal;
}

// Settles what an in-place save of the file open for writing as `file` (at `fullPath`) left when
// it was killed or cut off; see SettleJournal. Does nothing when there is no journal for it or
// its save is still running, and keeps the journal for another try when the file cannot be read
// or written.
void RecoverFromJournal(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info,
                        const std::wstring& fullPath) {
  const auto name = JournalName(fullPath, false);
  if (!name) {
    return;
  }
  HANDLE journal = Calls().createFile(name->c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (journal == INVALID_HANDLE_VALUE) {
    return;
  }
  LARGE_INTEGER size{};
  const detail::Settled settled = SettleJournal(
      GetFileSizeEx(journal, &size) ? ReadAll(journal, static_cast<std::uint64_t>(size.QuadPart))
                                    : std::nullopt,
      Utf8Of(std::filesystem::path(fullPath)),
      [&]() -> std::optional<detail::FileNow> {
        auto bytes = ReadAll(file, StampOf(info).size);
        BY_HANDLE_FILE_INFORMATION now{};
        if (!bytes || !GetFileInformationByHandle(file, &now)) {
          return std::nullopt;
        }
        const FileStamp stamp = StampOf(now);
        return detail::FileNow{
            std::move(*bytes), stamp.fileId, {stamp.modifiedSeconds, stamp.modifiedNanoseconds}};
      },
      [&](std::string_view old) {
        return Rewind(file) == 0 && WriteAll(file, old) == 0 && SetLength(file, old.size()) == 0 &&
               Calls().flushFileBuffers(file);
      },
      [&](std::string_view bytes) { return KeepCopy(fullPath, bytes); });
  CloseHandle(journal);
  if (settled.journalGoes) {
    Calls().deleteFile(name->c_str());
  }
  if (!settled.notice.empty()) {
    detail::Tell(settled.notice);
  }
}

// Before the file open as `file` (named `path`) is read or saved: when a journal of this file
// stands in the cache folder, what its killed save left is settled through a handle of our own
// that may write, and `info` is told again. False when that fails.
bool SettleKilledSave(HANDLE file, const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const std::wstring fullPath = FinalPathOf(file).value_or(path);
  const auto name = JournalName(fullPath, false);
  if (!name || GetFileAttributesW(name->c_str()) == INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  HANDLE writable = Calls().createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writable == INVALID_HANDLE_VALUE) {
    return true;  // read-only, or held by a program that shares no writing: left for later
  }
  BY_HANDLE_FILE_INFORMATION now{};
  if (GetFileInformationByHandle(writable, &now) &&
      now.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
      now.nFileIndexHigh == info.nFileIndexHigh && now.nFileIndexLow == info.nFileIndexLow) {
    RecoverFromJournal(writable, now, fullPath);
  }
  CloseHandle(writable);
  return GetFileInformationByHandle(file, &info) != 0;
}

SaveOutcome Failed(DWORD code) {
  return {SaveState::kUnchanged, SystemReason(static_cast<int>(code)), ""};
}

// Rewrites the file where it stands: not atomic, but the only way past a program (the game, a
// virus scanner) that keeps the file open without sharing delete access, or to keep a file's
// other hard links. The old bytes stay in memory, and in a journal for a crash, until the new
// ones are flushed to disk; any failure puts them back, and the outcome says what the file holds.
// The order of the steps is detail::WriteInPlaceSteps's, shared with POSIX.
SaveOutcome WriteInPlace(const std::wstring& target, std::span<const std::string_view> pieces,
                         const std::optional<FileStamp>& expected) {
  HANDLE file = Calls().createFile(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failed(GetLastError());
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    return Failed(code);
  }
  if (expected && StampOf(info) != *expected) {
    CloseHandle(file);
    return {SaveState::kFileChanged, kChangedSinceRead, ""};
  }
  const auto read = ReadAll(file, StampOf(info).size);
  if (!read) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    return Failed(code);
  }
  const std::string& old = *read;
  auto journalled = WriteJournal(target, info, old, pieces);
  if (auto* why = std::get_if<std::string>(&journalled)) {
    CloseHandle(file);
    return {SaveState::kUnchanged, std::move(*why), ""};
  }
  Journal journal = std::get<Journal>(std::move(journalled));
  detail::InPlaceSteps steps;
  steps.takeRoom = [file](std::uint64_t /*oldSize*/, std::uint64_t newSize) {
    return static_cast<int>(SetLength(file, newSize));
  };
  steps.writeFromStart = [&](std::span<const std::string_view> bytes, bool guarded) {
    if (const DWORD failure = Rewind(file); failure != 0) {
      return static_cast<int>(failure);
    }
    for (const std::string_view piece : bytes) {
      // Each write moves the file's last-write time, which must stay within the journal's.
      if (guarded && Now() > journal.writesEndBy) {
        return detail::kPastJournalTime;
      }
      if (const DWORD failure = WriteAll(file, piece); failure != 0) {
        return static_cast<int>(failure);
      }
    }
    return 0;
  };
  steps.flush = [file] {
    return Calls().flushFileBuffers(file) ? 0 : static_cast<int>(GetLastError());
  };
  steps.setLength = [file](std::uint64_t size) { return static_cast<int>(SetLength(file, size)); };
  steps.inTime = [&] { return Now() <= journal.writesEndBy; };
  steps.readBack = [file]() -> std::optional<std::string> {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? ReadAll(file, static_cast<std::uint64_t>(size.QuadPart))
                                      : std::nullopt;
  };
  const detail::InPlaceResult result = detail::WriteInPlaceSteps(steps, old, pieces);
  CloseHandle(file);
  return detail::InPlaceOutcome(
      result, [&] { DropJournal(journal); }, [&] { CloseHandle(journal.handle); },
      [&] { return KeepCopy(target, old).value_or(Utf8Of(std::filesystem::path(journal.name))); });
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

// A handle closed when it goes out of scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&&) = delete;
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  ~OwnedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// What the system allocates for a security descriptor, freed with LocalFree.
struct LocalFreed {
  void operator()(void* memory) const { LocalFree(memory); }
};
using SecurityDescriptor = std::unique_ptr<void, LocalFreed>;

// Opens `path` to read its security, the link itself when `link`; the handle may be invalid.
HANDLE OpenForSecurity(const std::wstring& path, bool link) {
  return Calls().createFile(
      path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// The access list of the file at `path`, with its protection from the folder's inheritance, for
// the temporary file that will take its place: nobody who cannot read the file reads the new
// content before the replace, and ReplaceFileW gives the new file the rest of what the file is.
// (Its owner stays the user saving: giving another one needs a privilege.) Nothing when it
// cannot be read.
SecurityDescriptor AccessListOf(const std::wstring& path) {
  const OwnedHandle file(OpenForSecurity(path, false));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!file.valid() ||
      GetSecurityInfo(file.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return nullptr;
  }
  return SecurityDescriptor(descriptor);
}

// The owner of what `file` opens, as the bytes of its security identifier; empty when the system
// cannot say.
std::string OwnerOf(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  const SecurityDescriptor freed(descriptor);
  if (owner == nullptr || !IsValidSid(owner)) {
    return {};
  }
  return {static_cast<const char*>(owner), GetLengthSid(owner)};
}

// The owners this process gives what it makes: its user and its token's default owner (the
// Administrators group, for an elevated administrator).
std::vector<std::string> RunningOwners() {
  std::vector<std::string> owners;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return owners;
  }
  for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) {
      continue;
    }
    PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                 : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    if (sid != nullptr && IsValidSid(sid)) {
      owners.emplace_back(static_cast<const char*>(sid), GetLengthSid(sid));
    }
  }
  CloseHandle(token);
  return owners;
}

// The head of a symbolic link's reparse data, as the file system gives it (ntifs.h, which
// MinGW-w64 keeps for drivers).
struct SymbolicLinkData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  ULONG flags;
};

// Where the symbolic link open as `link` (named `path`) leads; nothing when it is another kind of
// reparse point (a cloud file's placeholder, a deduplicated file), which is the file itself.
std::optional<std::wstring> LinkTarget(HANDLE link, const std::wstring& path) {
  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                       static_cast<DWORD>(data.size()), &got, nullptr) ||
      got < sizeof(SymbolicLinkData)) {
    return std::nullopt;
  }
  SymbolicLinkData head{};
  std::memcpy(&head, data.data(), sizeof head);
  if (head.tag != IO_REPARSE_TAG_SYMLINK ||
      sizeof head + head.substituteOffset + head.substituteLength > got) {
    return std::nullopt;
  }
  std::wstring target(head.substituteLength / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), data.data() + sizeof head + head.substituteOffset,
              head.substituteLength);
  if ((head.flags & SYMLINK_FLAG_RELATIVE) != 0) {
    return (std::filesystem::path(path).parent_path() / target).wstring();
  }
  constexpr std::wstring_view kNtUncPrefix = L"\\??\\UNC\\";
  constexpr std::wstring_view kNtPrefix = L"\\??\\";
  if (target.starts_with(kNtUncPrefix)) {
    return L"\\\\" + target.substr(kNtUncPrefix.size());
  }
  if (target.starts_with(kNtPrefix)) {
    return target.substr(kNtPrefix.size());
  }
  return target;
}

// The link rule (detail::ForeignLink) over the symbolic links that `path` leads through: the
// reason a save refuses, or nothing when it may follow them (or there are none).
std::optional<std::string> RefusedLink(const std::wstring& path) {
  std::wstring current = path;
  std::vector<std::wstring> links;
  std::vector<std::string> owners;
  // The system follows no more than 63 links; a longer chain fails when the file is opened.
  for (int hop = 0; hop < 63; ++hop) {
    const DWORD attributes = GetFileAttributesW(current.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      break;
    }
    const OwnedHandle link(OpenForSecurity(current, true));
    if (!link.valid()) {
      break;
    }
    auto next = LinkTarget(link.get(), current);
    if (!next) {
      break;
    }
    links.push_back(current);
    // An owner the system does not tell is nobody's (a security identifier begins with byte 1,
    // so neither text can pass for one).
    std::string owner = OwnerOf(link.get());
    owners.push_back(owner.empty() ? "no known owner of a link" : std::move(owner));
    current = std::move(*next);
  }
  if (links.empty()) {
    return std::nullopt;
  }
  // The file the links lead to, or for a link to nothing yet the folder it would be made in.
  std::string targetOwner = "no known owner of the target";
  for (const std::wstring& owned :
       {current, std::filesystem::path(current).parent_path().wstring()}) {
    const OwnedHandle file(OpenForSecurity(owned, false));
    if (file.valid()) {
      if (std::string owner = OwnerOf(file.get()); !owner.empty()) {
        targetOwner = std::move(owner);
      }
      break;
    }
  }
  const std::vector<std::string> running = RunningOwners();
  if (const auto foreign = detail::ForeignLink<std::string>(owners, running, targetOwner)) {
    return detail::ForeignLinkReason(Utf8Of(std::filesystem::path(links[*foreign])),
                                     Utf8Of(std::filesystem::path(current)));
  }
  return std::nullopt;
}

// What a save needs to know about the file a path names.
struct SaveTarget {
  std::wstring path;  // the file itself, after any symbolic links
  bool exists = false;
  bool held = false;    // open in another program that does not share delete access
  bool linked = false;  // has other hard links, which a replace would leave with the old content
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;  // the ones the new content keeps
  FileStamp stamp;
};

// Finds the file a save writes and refuses what must not be replaced: a folder, a device, a file
// with the read-only attribute. A missing file is a new one (its folder must exist).
Result<SaveTarget> InspectTarget(const std::string& path) {
  SaveTarget target;
  target.path = FsPath(path).wstring();
  if (auto refused = RefusedLink(target.path)) {
    return Error{kCouldNotSave, path, std::move(*refused)};
  }
  // No access asked for: only the file's name, kind and attributes are read. Opening follows
  // symbolic links, so the handle is the final target's.
  HANDLE file = Calls().createFile(target.path.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      return target;
    }
    return Error{kCouldNotSave, path, SystemReason(static_cast<int>(code))};
  }
  const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
  const auto finalPath = FinalPathOf(file);
  BY_HANDLE_FILE_INFORMATION info{};
  // What a killed in-place save left is settled first, so that the stamp is the file's after it.
  const bool known = GetFileInformationByHandle(file, &info) != 0 &&
                     (!onDisk || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                      SettleKilledSave(file, finalPath.value_or(target.path), info));
  const DWORD infoFailure = known ? 0 : GetLastError();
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
  target.stamp = StampOf(info);
  target.linked = info.nNumberOfLinks > 1;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if ((info.dwFileAttributes & kKept) != 0) {
    target.attributes = info.dwFileAttributes & kKept;
  }
  // A file that cannot be opened for deletion cannot be replaced by a rename either.
  HANDLE probe = Calls().createFile(target.path.c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    target.held = GetLastError() == ERROR_SHARING_VIOLATION;
  } else {
    CloseHandle(probe);
  }
  return target;
}

// A name for the backup that no file beside the target has yet.
std::wstring FreeBackupName(const std::wstring& target) {
  std::wstring name;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    name = BackupBeside(std::filesystem::path(target), attempt);
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
      break;
    }
  }
  return name;
}

// Moves a file the save must not lose into the cache folder, out of the game folder; its path
// there, or its own path when it could not be moved.
std::string KeepAside(const std::wstring& file, const std::wstring& target) {
  if (const auto folder = CacheFolder(true)) {
    const std::wstring stem = CopyStem(*folder, target);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name = CopyName(stem, attempt);
      if (Calls().moveFileEx(file.c_str(), name.c_str(),
                             MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        return Utf8Of(std::filesystem::path(name));
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) {
        break;
      }
    }
  }
  return Utf8Of(std::filesystem::path(file));
}

// What interrupted replaces left behind; see files_posix.cpp. It runs under the lock of the file
// (LockOf), so no save of the file is in progress; folders and links of the name are left alone.
// A backup is the file a killed save had moved out of the way, which may be another program's
// write the save was about to put back: it is kept, in the cache folder, rather than deleted.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::string name = Utf8Of(target.filename());
  for (const std::filesystem::path& stale : TemporariesBeside(target)) {
    const DWORD attributes = GetFileAttributesW(stale.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      if (IsBackupNameFor(name, stale)) {
        (void)KeepAside(stale.wstring(), target.wstring());
      } else {
        Calls().deleteFile(stale.c_str());
      }
    }
  }
}

// The new file a replace writes its content to, beside the target, open for writing.
struct TemporaryFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
};

// Makes the temporary file under a name that no other file beside the target has, with the
// target's access list (`security`; none for a new file, which takes the folder's).
Result<TemporaryFile> CreateTemporary(const SaveTarget& target, const std::string& path,
                                      const SecurityDescriptor& security) {
  TemporaryFile temporary;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
  for (unsigned attempt = 0;; ++attempt) {
    temporary.name = TemporaryBeside(std::filesystem::path(target.path), attempt).wstring();
    // The new content starts with the old file's attributes: ReplaceFileW is meant to carry
    // them over, but not every implementation does (Wine's does not).
    temporary.handle = Calls().createFile(temporary.name.c_str(), GENERIC_WRITE, 0,
                                          security ? &attributes : nullptr, CREATE_NEW,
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
// the failure, or 0.
DWORD FillTemporary(TemporaryFile& temporary, std::span<const std::string_view> pieces) {
  DWORD failure = WriteAll(temporary.handle, pieces);
  if (failure == 0 && !Calls().flushFileBuffers(temporary.handle)) {
    failure = GetLastError();
  }
  CloseHandle(temporary.handle);
  temporary.handle = INVALID_HANDLE_VALUE;
  return failure;
}

// Whether the file at the target is still the one the caller read.
bool StillAsRead(const std::wstring& path, const std::optional<FileStamp>& expected) {
  if (!expected) {
    return true;
  }
  HANDLE file =
      Calls().createFile(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND && !expected->exists;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool same = GetFileInformationByHandle(file, &info) && StampOf(info) == *expected;
  CloseHandle(file);
  return same;
}

StepResult StepFailed(DWORD code) { return {StepEnd::kFailed, Failed(code)}; }

// A file that did not exist: the temporary file takes its name.
StepResult NameNewFile(const std::wstring& tempName, const SaveTarget& target) {
  if (Calls().moveFileEx(tempName.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) {
    return {StepEnd::kChanged, {}};  // made by another program since
  }
  return StepFailed(failure);
}

// How the file a replace moved out of the way compares with the one the save read.
enum class CameOut {
  kAsRead,   // the file read: the save is done
  kChanged,  // another program wrote or replaced it since the check
  kHeld,     // another program has it open for writing and may write yet
  kGone,     // nothing under the backup name any more
};

CameOut Compare(const std::wstring& backup, const std::optional<FileStamp>& expected) {
  // Not sharing write access: the open fails while any other handle may still write to it.
  HANDLE file =
      Calls().createFile(backup.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      return CameOut::kGone;
    }
    return code == ERROR_SHARING_VIOLATION ? CameOut::kHeld : CameOut::kChanged;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool same =
      !expected || (GetFileInformationByHandle(file, &info) && StampOf(info) == *expected);
  CloseHandle(file);
  return same ? CameOut::kAsRead : CameOut::kChanged;
}

// The file under the backup name takes the target's name again, renamed, so that it comes back
// whole: its content, attributes, security and file index.
bool PutBack(const std::wstring& backup, const std::wstring& target, DWORD flags) {
  return Calls().moveFileEx(backup.c_str(), target.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

// The file under the backup name could not take its name back: it goes to the cache folder, and
// the outcome names it there.
StepResult Damaged(DWORD failure, const std::wstring& backup, const std::wstring& target) {
  return {StepEnd::kFailed,
          {SaveState::kPossiblyDamaged, SystemReason(static_cast<int>(failure)),
           KeepAside(backup, target)}};
}

// An existing file: the temporary file's content takes its place. ReplaceFileW keeps the old
// file's attributes and security settings on the new content, and the old file itself under a
// backup name. No call swaps two names in one step, so a program could write between the check
// and the replace: the file that came out is looked at, and one that is not the file read goes
// back in place.
StepResult ReplaceExistingFile(const std::wstring& tempName, const SaveTarget& target,
                               const std::optional<FileStamp>& expected) {
  const std::wstring backup = FreeBackupName(target.path);
  if (!Calls().replaceFile(target.path.c_str(), tempName.c_str(), backup.c_str(),
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    const DWORD failure = GetLastError();
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // The old file was moved out of the way, the new content not moved in: the old goes back.
      return PutBack(backup, target.path, 0) ? StepFailed(failure)
                                             : Damaged(GetLastError(), backup, target.path);
    }
    // The file may have been opened by another program since it was inspected.
    return HeldByAnotherProgram(failure) ? StepResult{StepEnd::kInPlace, Failed(failure)}
                                         : StepFailed(failure);
  }
  switch (Compare(backup, expected)) {
    case CameOut::kAsRead:
      Calls().deleteFile(backup.c_str());
      return {};
    case CameOut::kGone:
      // Moved away by another program: no clean-up of ours runs while this save holds the lock.
      return {};
    case CameOut::kChanged:
      if (!PutBack(backup, target.path, MOVEFILE_REPLACE_EXISTING)) {
        return Damaged(GetLastError(), backup, target.path);
      }
      return {StepEnd::kChanged, {}};
    case CameOut::kHeld:
      // Its writes go to the file it holds: that one comes back and is written where it stands.
      if (!PutBack(backup, target.path, MOVEFILE_REPLACE_EXISTING)) {
        return Damaged(GetLastError(), backup, target.path);
      }
      return {StepEnd::kInPlace, {}};
  }
  return {};
}

}  // namespace

std::optional<detail::JournalPlace> detail::JournalPlaceOf(const std::string& path) {
  HANDLE file = Calls().createFile(FsPath(path).wstring().c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const auto fullPath = FinalPathOf(file);
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!fullPath || !known) {
    return std::nullopt;
  }
  const auto journal = JournalName(*fullPath, true);
  if (!journal) {
    return std::nullopt;
  }
  return JournalPlace{Utf8Of(std::filesystem::path(*journal)),
                      Utf8Of(std::filesystem::path(*fullPath)), StampOf(info).fileId, Now()};
}

char PathSeparator() { return '\\'; }

namespace {

// ReadFileStart and StreamFile: the checks of the file, then the read asked for.
ReadOutcome ReadRegularFile(const std::string& path, const detail::ReadRequest& request) {
  ReadOutcome outcome;
  const std::wstring wide = FsPath(path).wstring();
  HANDLE file = Calls().createFile(wide.c_str(), GENERIC_READ,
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
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) && SettleKilledSave(file, wide, info)) {
    outcome.stamp = StampOf(info);
  }
  LARGE_INTEGER size{};
  const std::size_t expected =
      GetFileSizeEx(file, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
  if (!ReadRequested(outcome.bytes, expected, request, ReadFromHandle{file})) {
    outcome.reason = SystemReason(static_cast<int>(GetLastError()));
    outcome.bytes = ByteBuffer();
    CloseHandle(file);
    return outcome;
  }
  CloseHandle(file);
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
  HANDLE file = Calls().createFile(FsPath(path).wstring().c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return FileStamp{};
    }
    return Error{"Could not read the file", path, SystemReason(static_cast<int>(code))};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  const DWORD code = known ? 0 : GetLastError();
  CloseHandle(file);
  if (!known) {
    return Error{"Could not read the file", path, SystemReason(static_cast<int>(code))};
  }
  return StampOf(info);
}

namespace {

// Every clean-up and every save of a file holds the lock of its full path after every link
// (on top of the caller's, which names the path it was given): a clean-up never runs while a
// save has the old file under its backup name, so it never takes away a file the save may still
// have to put back. The same thread takes the same lock again at once.
Result<SaveLock> LockOf(const SaveTarget& target) {
  return SaveLock::Take(Utf8Of(std::filesystem::path(target.path)));
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
  if (auto inspected = InspectTarget(path)) {
    if (const auto lock = LockOf(inspected.value())) {
      RemoveStaleTemporaries(std::filesystem::path(inspected.value().path));
    }
  }
}

SaveOutcome SaveFileContents(const std::string& path, std::span<const std::string_view> pieces,
                             const std::optional<FileStamp>& expected) {
  SaveTarget target;
  std::optional<Result<SaveLock>> lock;
  TemporaryFile temporary;
  detail::SaveSteps steps;
  steps.inspect = [&]() -> Result<detail::TargetFound> {
    auto inspected = InspectTarget(path);
    if (!inspected) {
      return inspected.error();
    }
    target = std::move(inspected.value());
    return detail::TargetFound{target.exists, target.stamp};
  };
  steps.takeTurn = [&]() -> std::optional<std::string> {
    lock.emplace(LockOf(target));
    return *lock ? std::nullopt : std::optional(lock->error().reason);
  };
  // Another program (the game, a virus scanner) keeps the file open without sharing delete
  // access, so no rename can replace it, or other names share the file: the one way left is
  // writing it where it stands.
  steps.inPlaceOnly = [&] { return target.held || target.linked; };
  steps.removeStaleTemporaries = [&] {
    RemoveStaleTemporaries(std::filesystem::path(target.path));
  };
  steps.createTemporary = [&]() -> StepResult {
    SecurityDescriptor security;
    if (target.exists) {
      security = AccessListOf(target.path);
      if (!security) {
        // A new file would be readable as the folder has it, which may be more than the file is.
        return {StepEnd::kInPlace, {}};
      }
    }
    auto created = CreateTemporary(target, path, security);
    if (!created) {
      return {StepEnd::kFailed, {SaveState::kUnchanged, created.error().reason, ""}};
    }
    temporary = std::move(created.value());
    return {};
  };
  // The temporary was made with the file's access list and attributes; ReplaceFileW gives it the
  // rest.
  steps.giveWhatTheFileIs = [] { return StepResult{}; };
  steps.fill = [&]() -> StepResult {
    const DWORD failure = FillTemporary(temporary, pieces);
    return failure == 0 ? StepResult{} : StepFailed(failure);
  };
  steps.stillAsRead = [&] {
    return StillAsRead(target.path, expected) ? StepResult{} : StepResult{StepEnd::kChanged, {}};
  };
  steps.place = [&] {
    return target.exists ? ReplaceExistingFile(temporary.name, target, expected)
                         : NameNewFile(temporary.name, target);
  };
  steps.discard = [&] {
    if (temporary.handle != INVALID_HANDLE_VALUE) {
      CloseHandle(temporary.handle);
      temporary.handle = INVALID_HANDLE_VALUE;
    }
    Calls().deleteFile(temporary.name.c_str());
  };
  steps.writeInPlace = [&] { return WriteInPlace(target.path, pieces, expected); };
  return detail::SaveWithSteps(steps, expected);
}

}  // namespace zorvia::os
