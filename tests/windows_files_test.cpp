// First on purpose: the project's headers must hold up after <windows.h> and its macros.
#include <windows.h>
// After <windows.h>, which it needs.
#include <aclapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/files_shared.hpp"
#include "platform/files_windows_calls.hpp"
#include "settings/profile_store.hpp"
#include "test_support.hpp"
#include "windows_support.hpp"

// The Windows counterparts of the POSIX tests of links, permission bits, protected files and
// killed saves: how a save meets links, attributes and other programs that hold the file open,
// and what the next read makes of an in-place save that was killed.

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunningUnderWine;
using testing::Wide;
using testing::WriteBytes;

class WindowsFilesTest : public ::testing::Test {
 protected:
  [[nodiscard]] Status Write(std::string_view value) const {
    return store_.WriteProfileString("s", "k", value, ini_);
  }
  [[nodiscard]] std::string Read() const {
    return store_.ReadProfileString("s", "k", "-", 100, ini_);
  }
  // The names in the scratch folder: no temporary file may be left behind.
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // A handle on the settings file as another program holds it, with the given sharing.
  [[nodiscard]] HANDLE Hold(DWORD sharing) const {
    return CreateFileW(Wide(ini_).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  testing::ScratchDir dir_;
  std::string ini_ = dir_.File("zorvia.ini");
  ProfileStore store_;
};

void ExpectRefused(const Status& status, const std::string& path) {
  ASSERT_TRUE(status) << "the write reported success";
  EXPECT_EQ(status->what, "Could not save the settings file");
  EXPECT_EQ(status->path, path);
  EXPECT_FALSE(status->reason.empty());
}

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The file layer's call table, put back as the system's when the test ends.
class CallsReplaced {
 public:
  CallsReplaced() = default;
  CallsReplaced(const CallsReplaced&) = delete;
  CallsReplaced& operator=(const CallsReplaced&) = delete;
  CallsReplaced(CallsReplaced&&) = delete;
  CallsReplaced& operator=(CallsReplaced&&) = delete;
  ~CallsReplaced() { os::detail::Calls() = os::detail::SystemCalls(); }
};

const os::detail::WindowsCalls& Real() { return os::detail::SystemCalls(); }

// What a test does around the replace: before it (another program writing), in its place (a
// replace that fails), after it (another editor cleaning up). The table's ReplaceFileW calls it.
std::function<BOOL(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup)> aroundReplace;

BOOL WINAPI ReplaceThroughTest(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
  if (!aroundReplace) {
    return Real().replaceFile(replaced, replacement, backup, flags, exclude, reserved);
  }
  return aroundReplace(replaced, replacement, backup);
}

BOOL RealReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) {
  return Real().replaceFile(replaced, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr);
}

TEST_F(WindowsFilesTest, WritesThroughSymbolicLinkToItsTarget) {
  fs::create_directory(dir_.path() / "real");
  const std::string target = dir_.File("real/zorvia.ini");
  WriteBytes(target, "[s]\r\nk=1\r\n");
  // Without administrator rights a link can be made only in developer mode, with this flag.
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(Wide(ini_).c_str(), L"real\\zorvia.ini", kUnprivileged)) {
    GTEST_SKIP() << "the system refuses to make a symbolic link here: "
                 << os::SystemReason(static_cast<int>(GetLastError()));
  }
  if (!IsLink(ini_)) {
    // Wine 8.0 reports success and makes nothing.
    GTEST_SKIP() << "the system said it made a symbolic link, but there is none";
  }
  ASSERT_FALSE(Write("2"));
  EXPECT_TRUE(IsLink(ini_));
  EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
  EXPECT_EQ(Read(), "2");
}

// A link that another user made leads nowhere. Giving a link another owner needs the restore
// privilege (an administrator's), and Wine 8 makes no Windows links: the case runs only on
// Windows, where the account can.
TEST_F(WindowsFilesTest, RefusesALinkAnotherUserMade) {
  if (RunningUnderWine()) {
    GTEST_SKIP() << "Wine 8 cannot make Windows symbolic links; the rule itself is tested in "
                    "ForeignLink.FollowsOnlyLinksOfTheUserOrOfTheTargetsOwner";
  }
  fs::create_directory(dir_.path() / "real");
  const std::string target = dir_.File("real/zorvia.ini");
  WriteBytes(target, "[s]\r\nk=1\r\n");
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(Wide(ini_).c_str(), L"real\\zorvia.ini", kUnprivileged) ||
      !IsLink(ini_)) {
    GTEST_SKIP() << "the system refuses to make a symbolic link here";
  }
  HANDLE token = nullptr;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool enabled =
      OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) &&
      LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &privileges.Privileges[0].Luid) &&
      AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
      GetLastError() == ERROR_SUCCESS;
  if (token != nullptr) {
    CloseHandle(token);
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  HANDLE link = CreateFileW(
      Wide(ini_).c_str(), WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool given = enabled && link != INVALID_HANDLE_VALUE &&
                     SetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, system,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if (link != INVALID_HANDLE_VALUE) {
    CloseHandle(link);
  }
  FreeSid(system);
  if (!given) {
    GTEST_SKIP() << "giving the link another owner needs the restore privilege, which this "
                    "account lacks";
  }
  const Status status = Write("2");
  ExpectRefused(status, ini_);
  EXPECT_THAT(status->reason, ::testing::HasSubstr("that another user made; it is not followed"));
  EXPECT_EQ(ReadBytes(target), "[s]\r\nk=1\r\n");
}

// Under Wine a Linux symbolic link is what a Windows program meets. The build makes one in its
// own folder (tests/CMakeLists.txt), pointing at real/zorvia.ini beside it.
TEST(WindowsHostLink, WritesThroughLinuxSymbolicLinkToItsTarget) {
  if (!RunningUnderWine()) {
    GTEST_SKIP() << "the link is made by the Linux build for runs under Wine";
  }
  const fs::path folder = fs::path(Wide(ZORVIA_TEST_HOST_LINK_DIR));
  const std::string link = (folder / "zorvia.ini").string();
  const std::string target = (folder / "real" / "zorvia.ini").string();
  WriteBytes(target, "[s]\r\nk=1\r\n");
  const ProfileStore store;
  const Status status = store.WriteProfileString("s", "k", "2", link);
  ASSERT_FALSE(status) << status->Describe();
  EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
  EXPECT_EQ(store.ReadProfileString("s", "k", "-", 100, link), "2");
  // The link is still there: writing the target again shows through it.
  WriteBytes(target, "[s]\r\nk=3\r\n");
  EXPECT_EQ(store.ReadProfileString("s", "k", "-", 100, link), "3");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "real")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, KeepsAttributes) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  const std::wstring wide = Wide(ini_);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  if ((GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    // Wine 8.0 reports the attribute set and keeps nothing.
    GTEST_SKIP() << "the file system does not keep the hidden attribute";
  }
  ASSERT_FALSE(Write("2"));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=2\r\n");
}

TEST_F(WindowsFilesTest, ReadOnlyFileIsAnErrorAndUnchanged) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  const std::wstring wide = Wide(ini_);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectRefused(Write("2"), ini_);
  EXPECT_EQ(Read(), "1");
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

// The game keeps its file open while it runs, sharing reading and writing but not deletion.
// No rename can replace such a file, so the save writes it where it stands.
TEST_F(WindowsFilesTest, FileHeldWithoutDeleteSharingIsWrittenInPlace) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n; the game's\r\n");
  // What a killed replace left goes all the same.
  WriteBytes(dir_.File(".zorvia.ini.123.tmp"), "left over");
  HANDLE holder = Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Status status = Write("22");
  // The holder's own handle sees the new content: the same file, not a new one renamed over it.
  char seen[64] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(holder, seen, sizeof seen, &got, nullptr);
  CloseHandle(holder);
  ASSERT_FALSE(status) << status->Describe();
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(seen, got), "[s]\r\nk=22\r\n; the game's\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, FileHeldWithoutAnySharingIsAnErrorAndUnchanged) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  HANDLE holder = Hold(0);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Status status = Write("2");
  CloseHandle(holder);
  ExpectRefused(status, ini_);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, DeviceIsNotAFile) {
  for (const std::string& device : {std::string("\\\\.\\NUL"), dir_.File("NUL")}) {
    SCOPED_TRACE(device);
    ExpectRefused(store_.WriteProfileString("s", "k", "1", device), device);
    EXPECT_EQ(store_.ReadProfileString("s", "k", "-", 100, device), "-");
  }
  EXPECT_TRUE(Names().empty());
}

// ---- Another program writing between the last check and the replace ----

const std::string kOld = "[s]\r\nk=1\r\n; the game's\r\n";
const std::string kNew = "[s]\r\nk=22\r\n; the game's\r\n";
const std::string kTheirs = "[s]\r\nk=1\r\n; the game's, written just now\r\n";

// What another program does to the file just before the replace; it returns the handle it
// keeps open, if any.
struct RaceRow {
  const char* name;
  std::function<HANDLE(const std::string& ini)> write;
  os::SaveState state;
  std::string after;
};

TEST_F(WindowsFilesTest, ReplaceNeverUndoesAWriteAfterTheCheck) {
  const RaceRow rows[] = {
      {"nobody", [](const std::string&) { return INVALID_HANDLE_VALUE; }, os::SaveState::kSaved,
       "[s]\r\nk=22\r\n"},
      {"written where it stands",
       [](const std::string& ini) {
         WriteBytes(ini, kTheirs);
         return INVALID_HANDLE_VALUE;
       },
       os::SaveState::kFileChanged, kTheirs},
      {"replaced by a new file",
       [](const std::string& ini) {
         WriteBytes(ini + ".new", kTheirs);
         EXPECT_TRUE(
             MoveFileExW(Wide(ini + ".new").c_str(), Wide(ini).c_str(), MOVEFILE_REPLACE_EXISTING));
         return INVALID_HANDLE_VALUE;
       },
       os::SaveState::kFileChanged, kTheirs},
      // Sharing deletion, the replace goes ahead; the program's writes would go to the file that
      // came out, so that one comes back and takes the new content where it stands.
      {"held open for writing",
       [](const std::string& ini) {
         return CreateFileW(Wide(ini).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       os::SaveState::kSaved, "[s]\r\nk=22\r\n"},
  };
  for (const RaceRow& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(ini_, kOld);
    const auto read = os::CurrentStamp(ini_);
    ASSERT_TRUE(read);
    HANDLE held = INVALID_HANDLE_VALUE;
    std::optional<os::FileStamp> written;
    const CallsReplaced restore;
    os::detail::Calls().replaceFile = ReplaceThroughTest;
    aroundReplace = [&](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) {
      held = row.write(ini_);
      if (const auto now = os::CurrentStamp(ini_)) {
        written = now.value();
      }
      return RealReplace(replaced, replacement, backup);
    };
    const std::array<std::string_view, 1> pieces = {"[s]\r\nk=22\r\n"};
    const os::SaveOutcome outcome = os::SaveFileContents(ini_, pieces, read.value());
    aroundReplace = nullptr;
    if (held != INVALID_HANDLE_VALUE) {
      // What the program writes through its handle still reaches the file of that name.
      BY_HANDLE_FILE_INFORMATION info{};
      EXPECT_TRUE(GetFileInformationByHandle(held, &info));
      EXPECT_EQ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                os::CurrentStamp(ini_).value().fileId);
      CloseHandle(held);
    }
    EXPECT_EQ(outcome.state, row.state) << outcome.reason;
    EXPECT_EQ(ReadBytes(ini_), row.after);
    if (row.state == os::SaveState::kFileChanged) {
      // Their file itself came back, not a copy: the same file, size and last-write time.
      ASSERT_TRUE(written);
      EXPECT_EQ(os::CurrentStamp(ini_).value(), *written);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
  }
}

// ---- In-place saves that were killed ----

// An in-place save's journal lives in %LOCALAPPDATA%\zorvia-utilities; the tests move that into
// their scratch folder (the kill test's child inherits it).
class KilledInPlaceSaveTest : public WindowsFilesTest {
 protected:
  void SetUp() override {
    wchar_t saved[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      savedLocal_ = saved;
    }
    fs::create_directories(dir_.path() / "local" / "zorvia-utilities");
    SetEnvironmentVariableW(L"LOCALAPPDATA", Wide(dir_.File("local")).c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"LOCALAPPDATA", savedLocal_ ? savedLocal_->c_str() : nullptr);
  }

  // Where a save of the settings file keeps its journal.
  [[nodiscard]] std::string JournalPath() const {
    const auto place = os::detail::JournalPlaceOf(ini_);
    EXPECT_TRUE(place);
    return place ? place->journal : std::string();
  }

  // The journal a save of `fresh` over `old` writes before it touches the file, as it is now.
  void PlantJournal(std::string_view old, std::string_view fresh) const {
    const auto place = os::detail::JournalPlaceOf(ini_);
    ASSERT_TRUE(place);
    os::detail::JournalRecord record;
    record.target = place->fullPath;
    record.fileId = place->fileId;
    record.written = place->now;
    record.writesEndBy = os::detail::WritesEndBy(place->now, old.size() + fresh.size());
    record.old = old;
    const std::array<std::string_view, 1> pieces = {fresh};
    std::string storage;
    std::string text;
    for (const std::string_view piece : os::detail::JournalPieces(record, pieces, storage)) {
      text += piece;
    }
    WriteBytes(place->journal, text);
  }

  std::optional<std::wstring> savedLocal_;
};

// The file as a killed save left it (or as another program wrote it since), and what the next
// read, or a save that had read the file before, finds.
struct KilledRow {
  const char* name;
  std::string file;
  bool stillRunning;  // the journal is held open, as the running save holds it
  bool bySave;        // a save settles it rather than a read
  std::string after;
  bool journalStays;
};

TEST_F(KilledInPlaceSaveTest, NextReadOrSavePutsBackOnlyATornFile) {
  const std::string torn = kNew.substr(0, 8) + kOld.substr(8);
  const std::string grown = kNew.substr(0, 5) + kOld.substr(5) + '\0';
  const std::string gameWrote = "[s]\r\nk=1\r\n; the game's, and more\r\n";
  const KilledRow rows[] = {
      {"torn", torn, false, false, kOld, false},
      {"grown and torn", grown, false, false, kOld, false},
      {"torn, then saved", torn, false, true, kOld, false},
      {"rewritten by another program", gameWrote, false, false, gameWrote, false},
      {"the save still running", torn, true, false, torn, true},
  };
  for (const KilledRow& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(ini_, row.file);
    PlantJournal(kOld, kNew);
    const std::string journal = JournalPath();
    HANDLE running = INVALID_HANDLE_VALUE;
    if (row.stillRunning) {
      running = CreateFileW(Wide(journal).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(running, INVALID_HANDLE_VALUE);
    }
    if (row.bySave) {
      // The stamp of the torn file: the save puts the old content back first, so it no longer
      // matches and nothing new is written.
      const auto stamp = os::CurrentStamp(ini_);
      ASSERT_TRUE(stamp);
      const std::array<std::string_view, 1> pieces = {"[s]\r\nk=3\r\n"};
      EXPECT_EQ(os::SaveFileContents(ini_, pieces, stamp.value()).state,
                os::SaveState::kFileChanged);
      EXPECT_EQ(ReadBytes(ini_), row.after);
    } else {
      const os::ReadOutcome read = os::ReadWholeFile(ini_);
      ASSERT_TRUE(read.ok) << read.reason;
      EXPECT_EQ(read.bytes.view(), row.after);
    }
    if (running != INVALID_HANDLE_VALUE) {
      CloseHandle(running);
    }
    EXPECT_EQ(fs::exists(journal), row.journalStays);
    std::error_code ignored;
    fs::remove(journal, ignored);
  }
  // The file another program rewrote is kept, and the player told where its old content is.
  EXPECT_EQ(os::TakeFileNotices().size(), 1U);
  EXPECT_THAT(Names(), ::testing::UnorderedElementsAre("local", "zorvia.ini"));
}

constexpr const wchar_t* kChildFile = L"ZORVIA_TEST_KILLED_SAVE_FILE";
constexpr const wchar_t* kChildEvent = L"ZORVIA_TEST_KILLED_SAVE_EVENT";

std::optional<std::wstring> Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return std::nullopt;
  }
  return value;
}

HANDLE childReady = nullptr;

// The kill test's child, started by the test below with the file and an event named in its
// environment: an in-place save (the file held open as the game holds it) that stops after its
// first piece, tells the parent and waits to be killed.
TEST(KilledInPlaceSaveChild, StopsInsideTheWrite) {
  const auto file = Environment(kChildFile);
  const auto event = Environment(kChildEvent);
  if (!file || !event) {
    GTEST_SKIP() << "started only by the kill test";
  }
  HANDLE holder = CreateFileW(file->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, event->c_str());
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ASSERT_NE(ready, nullptr);
  childReady = ready;
  os::detail::Calls().writeFile = [](HANDLE handle, LPCVOID bytes, DWORD size, LPDWORD done,
                                     LPOVERLAPPED at) -> BOOL {
    const BOOL wrote = Real().writeFile(handle, bytes, size, done, at);
    // The first piece written into the settings file itself (not its journal).
    wchar_t name[MAX_PATH] = {};
    const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH, VOLUME_NAME_DOS);
    if (length > 0 && length < MAX_PATH && fs::path(name).filename() == L"zorvia.ini") {
      SetEvent(childReady);
      Sleep(INFINITE);
    }
    return wrote;
  };
  const std::array<std::string_view, 2> pieces = {std::string_view(kNew).substr(0, 8),
                                                  std::string_view(kNew).substr(8)};
  (void)os::SaveFileContents(fs::path(*file).string(), pieces);
  ADD_FAILURE() << "the save ended instead of stopping inside the write";
}

TEST_F(KilledInPlaceSaveTest, SaveKilledInsideTheWriteIsPutBackByTheNextRead) {
  WriteBytes(ini_, kOld);
  const std::wstring event = L"zorvia-test-killed-save-" + std::to_wstring(GetCurrentProcessId());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
  ASSERT_NE(ready, nullptr);
  wchar_t program[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0U);
  std::wstring command =
      L"\"" + std::wstring(program) + L"\" --gtest_filter=KilledInPlaceSaveChild.*";
  SetEnvironmentVariableW(kChildFile, Wide(ini_).c_str());
  SetEnvironmentVariableW(kChildEvent, event.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(kChildFile, nullptr);
  SetEnvironmentVariableW(kChildEvent, nullptr);
  ASSERT_TRUE(started) << os::SystemReason(static_cast<int>(GetLastError()));
  const std::array<HANDLE, 2> waits = {ready, child.hProcess};
  const DWORD woke = WaitForMultipleObjects(2, waits.data(), FALSE, 60000);
  TerminateProcess(child.hProcess, 1);
  WaitForSingleObject(child.hProcess, 60000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(ready);
  ASSERT_EQ(woke, WAIT_OBJECT_0) << "the child did not stop inside the write";

  const std::string journal = JournalPath();
  EXPECT_TRUE(fs::exists(journal));
  EXPECT_EQ(ReadBytes(ini_), kNew.substr(0, 8) + kOld.substr(8) + '\0');
  const os::ReadOutcome read = os::ReadWholeFile(ini_);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.bytes.view(), kOld);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_THAT(Names(), ::testing::UnorderedElementsAre("local", "zorvia.ini"));
}

// A replace killed after moving the old file out of the way leaves it under its backup name;
// it may be another program's write the save was about to put back, so the clean-up keeps it.
TEST_F(KilledInPlaceSaveTest, CleanUpKeepsAKilledReplacesBackupInTheCacheFolder) {
  WriteBytes(ini_, kNew);
  WriteBytes(dir_.File(".zorvia.ini.123.bak"), kOld);
  WriteBytes(dir_.File(".zorvia.ini.456.tmp"), "[s]\r\nk=3\r\n");
  os::RemoveLeftoverTemporaries(ini_);
  EXPECT_THAT(Names(), ::testing::UnorderedElementsAre("local", "zorvia.ini"));
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir_.path() / "local" / "zorvia-utilities")) {
    EXPECT_EQ(entry.path().extension(), ".old");
    kept.push_back(ReadBytes(entry.path().string()));
  }
  EXPECT_EQ(kept, std::vector<std::string>{kOld});
  EXPECT_EQ(ReadBytes(ini_), kNew);
}

}  // namespace
}  // namespace zorvia

namespace zorvia {
namespace {

// ---- What the new content may be read by before it takes the file's place ----

// Whether the access list of the file at `path` lets everyone read it.
bool EveryoneMayRead(const std::wstring& path) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    ADD_FAILURE() << "no access list for the file";
    return true;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  bool may = list == nullptr;  // no list at all: everyone may do anything
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (GetAce(list, i, &entry) &&
        static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      may = may || (EqualSid(&allowed->SidStart, everyone) &&
                    (allowed->Mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) != 0);
    }
  }
  FreeSid(everyone);
  LocalFree(descriptor);
  return may;
}

// Writes `bytes` to a new file at `path` whose access list lets only this user in.
void WriteOwnerOnly(const std::wstring& path, std::string_view bytes) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::array<char, 256> user{};
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), user.size(), &size));
  CloseHandle(token);
  PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  std::array<char, 256> storage{};
  auto* list = reinterpret_cast<PACL>(storage.data());
  ASSERT_TRUE(InitializeAcl(list, storage.size(), ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, self));
  SECURITY_DESCRIPTOR descriptor{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
  CloseHandle(file);
}

TEST_F(WindowsFilesTest, TemporaryIsReadableByNoMoreThanTheFile) {
  for (const bool ownerOnly : {true, false}) {
    SCOPED_TRACE(ownerOnly ? "owner only" : "as the folder has it");
    if (ownerOnly) {
      WriteOwnerOnly(Wide(ini_), kOld);
    } else {
      WriteBytes(ini_, kOld);
    }
    const bool fileMay = EveryoneMayRead(Wide(ini_));
    ASSERT_NE(fileMay, ownerOnly);
    std::optional<bool> temporaryMay;
    const CallsReplaced restore;
    os::detail::Calls().replaceFile = ReplaceThroughTest;
    aroundReplace = [&](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) {
      temporaryMay = EveryoneMayRead(replacement);
      return RealReplace(replaced, replacement, backup);
    };
    const std::array<std::string_view, 1> pieces = {kNew};
    const os::SaveOutcome outcome = os::SaveFileContents(ini_, pieces);
    aroundReplace = nullptr;
    EXPECT_EQ(outcome.state, os::SaveState::kSaved) << outcome.reason;
    EXPECT_EQ(temporaryMay, fileMay);
    EXPECT_EQ(EveryoneMayRead(Wide(ini_)), fileMay);
    EXPECT_EQ(ReadBytes(ini_), kNew);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
    fs::remove(ini_);
  }
}

// ---- Another editor's clean-up, and failing calls of the replace and its putting back ----

std::vector<std::string> Kept(const fs::path& cache) {
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(cache)) {
    kept.push_back(ReadBytes(entry.path().string()));
  }
  return kept;
}

TEST_F(KilledInPlaceSaveTest, CleanUpWaitsForTheSaveThatHasTheOldFileAside) {
  WriteBytes(ini_, kOld);
  const auto read = os::CurrentStamp(ini_);
  ASSERT_TRUE(read);
  const CallsReplaced restore;
  os::detail::Calls().replaceFile = ReplaceThroughTest;
  std::thread cleaner;
  aroundReplace = [&](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) {
    WriteBytes(ini_, kTheirs);  // the game writes after the check: its file goes aside
    const BOOL done = RealReplace(replaced, replacement, backup);
    // Another editor's clean-up starts while the game's file stands under the backup name.
    std::packaged_task<void()> task([this] { os::RemoveLeftoverTemporaries(ini_); });
    std::future<void> cleaned = task.get_future();
    cleaner = std::thread(std::move(task));
    cleaned.wait_for(std::chrono::milliseconds(500));
    return done;
  };
  const std::array<std::string_view, 1> pieces = {kNew};
  const os::SaveOutcome outcome = os::SaveFileContents(ini_, pieces, read.value());
  aroundReplace = nullptr;
  cleaner.join();
  EXPECT_EQ(outcome.state, os::SaveState::kFileChanged) << outcome.reason;
  EXPECT_EQ(ReadBytes(ini_), kTheirs);
  EXPECT_THAT(Names(), ::testing::UnorderedElementsAre("local", "zorvia.ini"));
  EXPECT_TRUE(Kept(dir_.path() / "local" / "zorvia-utilities").empty());
}

// Which file a handle has open: "zorvia.ini", "journal" (an in-place save's, in the cache
// folder) or "" for any other.
std::string_view FileOf(HANDLE handle) {
  std::array<wchar_t, MAX_PATH> name{};
  const DWORD length = GetFinalPathNameByHandleW(handle, name.data(), name.size(), VOLUME_NAME_DOS);
  if (length == 0 || length >= name.size()) {
    return "";
  }
  const fs::path path(name.data());
  if (path.filename() == L"zorvia.ini") {
    return "zorvia.ini";
  }
  return path.parent_path().filename() == L"zorvia-utilities" && path.extension() != L".old"
             ? "journal"
             : "";
}

// The calls that fail: the `nth` call (from 0) named `call`, counting only those into `file`
// (any, when empty) and, with `afterReplace`, only those from the start of the replace; with
// `always`, every such call after it too.
struct Fault {
  std::string_view call{};
  std::string_view file{};
  int nth = 0;
  bool always = false;
  bool afterReplace = false;
  int seen = 0;
  bool replaceStarted = false;

  bool Now(std::string_view name, HANDLE handle = INVALID_HANDLE_VALUE) {
    if (call != name || (afterReplace && !replaceStarted) ||
        (!file.empty() && FileOf(handle) != file)) {
      return false;
    }
    const int index = seen++;
    return index == nth || (always && index > nth);
  }
};
Fault fault;

struct FaultRow {
  const char* name = "";
  Fault fault{};
  bool held = false;            // the game holds the file open, so the save writes in place
  bool halfwayReplace = false;  // the replace moves the old file aside and then fails
  bool theyWrite = false;       // another program writes just before the replace
  os::SaveState state = os::SaveState::kUnchanged;
  std::optional<std::string> after = kOld;  // nothing: no file of that name
  std::vector<std::string> kept{};          // the copies in the cache folder
  bool journalStays = false;                // and the next read puts the old content back
};

// The contents of the copies of old content in the cache folder.
std::vector<std::string> Copies(const fs::path& cache) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(cache)) {
    if (entry.path().extension() == ".old") {
      copies.push_back(ReadBytes(entry.path().string()));
    }
  }
  return copies;
}

TEST_F(KilledInPlaceSaveTest, FailingCallsLeaveTheOldFileOrTheNewAndSayWhich) {
  using State = os::SaveState;
  const FaultRow rows[] = {
      // Replacing the file.
      {.name = "writing the temporary", .fault = {.call = "writeFile"}},
      {.name = "flushing the temporary", .fault = {.call = "flushFileBuffers"}},
      {.name = "the replace, having moved the old file aside; it goes back",
       .fault = {},
       .halfwayReplace = true},
      {.name = "that, and putting it back",
       .fault = {.call = "moveFileEx", .afterReplace = true},
       .halfwayReplace = true,
       .state = State::kPossiblyDamaged,
       .after = std::nullopt,
       .kept = {kOld}},
      {.name = "putting another program's file back",
       .fault = {.call = "moveFileEx", .afterReplace = true},
       .theyWrite = true,
       .state = State::kPossiblyDamaged,
       .after = kNew,
       .kept = {kTheirs}},
      // Writing it where it stands.
      {.name = "the journal's write",
       .fault = {.call = "writeFile", .file = "journal"},
       .held = true},
      {.name = "the journal's flush",
       .fault = {.call = "flushFileBuffers", .file = "journal"},
       .held = true},
      {.name = "taking room in the file",
       .fault = {.call = "setEndOfFile", .file = "zorvia.ini"},
       .held = true},
      {.name = "the write into the file",
       .fault = {.call = "writeFile", .file = "zorvia.ini"},
       .held = true},
      {.name = "flushing the file",
       .fault = {.call = "flushFileBuffers", .file = "zorvia.ini"},
       .held = true},
      {.name = "every write into the file",
       .fault = {.call = "writeFile", .file = "zorvia.ini", .always = true},
       .held = true,
       .state = State::kPossiblyDamaged,
       .after = kOld + '\0',
       .kept = {kOld},
       .journalStays = true},
  };
  const fs::path cache = dir_.path() / "local" / "zorvia-utilities";
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(ini_, kOld);
    const auto read = os::CurrentStamp(ini_);
    ASSERT_TRUE(read);
    HANDLE holder = row.held ? Hold(FILE_SHARE_READ | FILE_SHARE_WRITE) : INVALID_HANDLE_VALUE;
    const CallsReplaced restore;
    fault = row.fault;
    auto& calls = os::detail::Calls();
    calls.writeFile = [](HANDLE file, LPCVOID bytes, DWORD size, LPDWORD done,
                         LPOVERLAPPED at) -> BOOL {
      if (fault.Now("writeFile", file)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
      }
      return Real().writeFile(file, bytes, size, done, at);
    };
    calls.flushFileBuffers = [](HANDLE file) -> BOOL {
      if (fault.Now("flushFileBuffers", file)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
      }
      return Real().flushFileBuffers(file);
    };
    calls.setEndOfFile = [](HANDLE file) -> BOOL {
      if (fault.Now("setEndOfFile", file)) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
      }
      return Real().setEndOfFile(file);
    };
    calls.moveFileEx = [](LPCWSTR from, LPCWSTR to, DWORD flags) -> BOOL {
      if (fault.Now("moveFileEx")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      return Real().moveFileEx(from, to, flags);
    };
    calls.replaceFile = ReplaceThroughTest;
    aroundReplace = [&](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup) -> BOOL {
      if (row.theyWrite) {
        WriteBytes(ini_, kTheirs);
      }
      fault.replaceStarted = true;
      if (row.halfwayReplace) {
        EXPECT_TRUE(Real().moveFileEx(replaced, backup, 0));
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
      }
      return RealReplace(replaced, replacement, backup);
    };
    const std::array<std::string_view, 1> pieces = {kNew};
    const os::SaveOutcome outcome = os::SaveFileContents(ini_, pieces, read.value());
    aroundReplace = nullptr;
    os::detail::Calls() = os::detail::SystemCalls();
    if (holder != INVALID_HANDLE_VALUE) {
      CloseHandle(holder);
    }
    EXPECT_EQ(outcome.state, row.state) << outcome.reason;
    EXPECT_FALSE(outcome.reason.empty());
    if (row.after) {
      EXPECT_EQ(ReadBytes(ini_), *row.after);
    } else {
      EXPECT_FALSE(fs::exists(ini_));
    }
    EXPECT_EQ(Copies(cache), row.kept);
    if (!row.kept.empty()) {
      // The outcome names the copy of the old content.
      EXPECT_EQ(fs::path(outcome.oldCopy).parent_path(), cache);
    }
    if (row.after) {
      const std::string journal = JournalPath();
      EXPECT_EQ(fs::exists(journal), row.journalStays);
      if (row.journalStays) {
        const os::ReadOutcome next = os::ReadWholeFile(ini_);
        EXPECT_EQ(next.bytes.view(), kOld);
        EXPECT_FALSE(fs::exists(journal));
      }
    }
    std::vector<std::string> names = {"local"};
    if (row.after) {
      names.emplace_back("zorvia.ini");
    }
    EXPECT_THAT(Names(), ::testing::UnorderedElementsAreArray(names));
    for (const auto& entry : fs::directory_iterator(cache)) {
      fs::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace zorvia
