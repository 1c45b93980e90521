// Every system call of a save failing in turn: the file layer calls the system through one table
// (platform/files_posix_calls.hpp), which these tests replace with one that fails the call they
// choose. Whatever fails, the file holds its old content or its new one, nothing is left beside
// it, an interrupted call is only retried, and the outcome says which of the two the file holds.
// POSIX only.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/files_posix_calls.hpp"
#include "platform/files_shared.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using os::SaveState;
using os::detail::PosixCalls;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// What the faulty table does: fail call number `failAt` (counting from 0) with `error`, or, with
// `shortWrite`, let that call (a write) write only half and fail the next write with EIO; from
// that call on, fail every call named `alwaysFails` with EIO. `folder` is watched at every call
// for temporary files that others could read.
struct Plan {
  int failAt = -1;
  int error = 0;
  bool shortWrite = false;
  std::string alwaysFails;
  fs::path folder;
  bool ownerOnly = false;  // the target is 0600: no temporary file may ever be more readable
};

struct Record {
  int calls = 0;
  std::vector<std::string> names;
  bool failNextWrite = false;
  bool permissionsGiven = false;
  std::vector<std::string> readableTemporaries;
};

Plan plan;
Record record;

const PosixCalls& Real() { return os::detail::SystemCalls(); }

void WatchTemporaries(const char* name) {
  if (plan.folder.empty()) {
    return;
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(plan.folder, error)) {
    const std::string file = entry.path().filename().string();
    struct stat info {};
    if (os::detail::IsTemporaryNameFor("zorvia.ini", file) &&
        ::lstat(entry.path().c_str(), &info) == 0 && (info.st_mode & 077) != 0 &&
        (plan.ownerOnly || !record.permissionsGiven)) {
      record.readableTemporaries.push_back(file + " at " + name);
    }
  }
  if (std::string_view(name) == "fchmod") {
    record.permissionsGiven = true;
  }
}

// Whether this call fails; errno is set when it does.
bool Fails(const char* name) {
  WatchTemporaries(name);
  const int index = record.calls++;
  record.names.emplace_back(name);
  if ((index == plan.failAt && !plan.shortWrite) ||
      (plan.failAt >= 0 && index > plan.failAt && plan.alwaysFails == name)) {
    errno = index == plan.failAt ? plan.error : EIO;
    return true;
  }
  return false;
}

ssize_t FaultyWrite(int fd, const iovec* vectors, int count, off_t offset) {
  const int index = record.calls;
  if (Fails("pwritev")) {
    return -1;
  }
  if (record.failNextWrite) {
    record.failNextWrite = false;
    errno = EIO;
    return -1;
  }
  if (plan.shortWrite && index == plan.failAt && count > 0 && vectors[0].iov_len > 1) {
    record.failNextWrite = true;
    const iovec half = {vectors[0].iov_base, vectors[0].iov_len / 2};
    return Real().pwritev(fd, &half, 1, offset);
  }
  return Real().pwritev(fd, vectors, count, offset);
}

PosixCalls FaultyCalls() {
  PosixCalls calls = Real();
  calls.open = [](const char* path, int flags, mode_t mode) {
    return Fails("open") ? -1 : Real().open(path, flags, mode);
  };
  // The system closes the descriptor whatever close reports.
  calls.close = [](int fd) {
    const int result = Real().close(fd);
    return Fails("close") ? -1 : result;
  };
  calls.fstat = [](int fd, struct stat* info) {
    return Fails("fstat") ? -1 : Real().fstat(fd, info);
  };
  calls.lstat = [](const char* path, struct stat* info) {
    return Fails("lstat") ? -1 : Real().lstat(path, info);
  };
  calls.readlink = [](const char* path, char* into, std::size_t size) -> ssize_t {
    return Fails("readlink") ? -1 : Real().readlink(path, into, size);
  };
  calls.pread = [](int fd, void* into, std::size_t size, off_t offset) -> ssize_t {
    return Fails("pread") ? -1 : Real().pread(fd, into, size, offset);
  };
  calls.pwritev = FaultyWrite;
  calls.fallocate = [](int fd, off_t offset, off_t length) {
    return Fails("fallocate") ? -1 : Real().fallocate(fd, offset, length);
  };
  calls.ftruncate = [](int fd, off_t length) {
    return Fails("ftruncate") ? -1 : Real().ftruncate(fd, length);
  };
  calls.fsync = [](int fd) { return Fails("fsync") ? -1 : Real().fsync(fd); };
  calls.fchown = [](int fd, uid_t owner, gid_t group) {
    return Fails("fchown") ? -1 : Real().fchown(fd, owner, group);
  };
  calls.fchmod = [](int fd, mode_t mode) { return Fails("fchmod") ? -1 : Real().fchmod(fd, mode); };
  calls.flistxattr = [](int fd, char* names, std::size_t size) -> ssize_t {
    return Fails("flistxattr") ? -1 : Real().flistxattr(fd, names, size);
  };
  calls.fgetxattr = [](int fd, const char* name, void* value, std::size_t size) -> ssize_t {
    return Fails("fgetxattr") ? -1 : Real().fgetxattr(fd, name, value, size);
  };
  calls.fsetxattr = [](int fd, const char* name, const void* value, std::size_t size, int flags) {
    return Fails("fsetxattr") ? -1 : Real().fsetxattr(fd, name, value, size, flags);
  };
  calls.flock = [](int fd, int operation) {
    return Fails("flock") ? -1 : Real().flock(fd, operation);
  };
  calls.rename = [](const char* from, const char* to) {
    return Fails("rename") ? -1 : Real().rename(from, to);
  };
  calls.exchange = [](const char* from, const char* to) {
    return Fails("exchange") ? -1 : Real().exchange(from, to);
  };
  calls.unlink = [](const char* path) { return Fails("unlink") ? -1 : Real().unlink(path); };
  calls.mkdir = [](const char* path, mode_t mode) {
    return Fails("mkdir") ? -1 : Real().mkdir(path, mode);
  };
  return calls;
}

// Puts the faulty table in for a test, with the cache folder (where in-place saves keep their
// journal) in the test's scratch folder; both go back at the end.
class FaultyCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(game_);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr) {
      savedCache_ = cache;
    }
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    os::detail::Calls() = FaultyCalls();
  }
  void TearDown() override {
    os::detail::Calls() = Real();
    plan = Plan{};
    if (savedCache_) {
      ::setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }

  // Runs a save under `next`, counting its calls from 0.
  os::SaveOutcome Save(const Plan& next, const std::vector<std::string_view>& pieces,
                       const std::optional<os::FileStamp>& expected = std::nullopt) {
    plan = next;
    record = Record{};
    const os::SaveOutcome outcome = os::SaveFileContents(ini_, pieces, expected);
    plan = Plan{};
    return outcome;
  }

  [[nodiscard]] std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchDir dir_;
  fs::path game_ = dir_.path() / "game";
  fs::path cache_ = dir_.path() / "cache";
  std::string ini_ = (game_ / "zorvia.ini").string();
  std::optional<std::string> savedCache_;
};

std::string Describe(const os::SaveOutcome& outcome) {
  const char* states[] = {"saved", "not confirmed", "unchanged", "changed since read",
                          "possibly damaged"};
  return std::string(states[static_cast<int>(outcome.state)]) + " (" + outcome.reason + ")";
}

const std::string kOld = "[s]\r\nk=1\r\n; the game's own line, kept by every save\r\n";
const std::string kLonger =
    "[s]\r\nk=a much longer value\r\n; the game's own line, kept by every "
    "save\r\n[more]\r\nadded=1\r\n";
const std::string kShorter = "[s]\r\nk=2\r\n";

TEST_F(FaultyCallsTest, EveryFailingCallLeavesTheOldOrTheNewFileAndSaysWhich) {
  struct Path {
    const char* what;
    bool exists;
    bool hardLink;  // a second name for the file: the save writes in place
    const std::string& fresh;
  };
  const Path paths[] = {
      {"atomic replace", true, false, kLonger},
      {"atomic replace, shorter", true, false, kShorter},
      {"new file", false, false, kLonger},
      {"in place, longer", true, true, kLonger},
      {"in place, shorter", true, true, kShorter},
  };
  struct Fault {
    const char* what;
    int error;
    bool shortWrite;
  };
  const Fault faults[] = {
      {"EIO", EIO, false},
      {"ENOSPC", ENOSPC, false},
      {"EINTR", EINTR, false},
      {"EPERM", EPERM, false},
      {"short write, then EIO", EIO, true},
  };
  const std::string also = (game_ / "zorvia-also.ini").string();
  for (const Path& path : paths) {
    const std::string_view fresh = path.fresh;
    const std::vector<std::string_view> pieces = {fresh.substr(0, 5), fresh.substr(5, 3),
                                                  fresh.substr(8)};
    const auto setUp = [&] {
      fs::remove_all(game_);
      fs::remove_all(cache_);
      fs::create_directory(game_);
      if (path.exists) {
        WriteBytes(ini_, kOld);
      }
      if (path.hardLink) {
        fs::create_hard_link(ini_, also);
      }
    };
    std::set<std::string> names = {"zorvia.ini"};
    if (path.hardLink) {
      names.insert("zorvia-also.ini");
    }
    // The save knows the file it read, as the editor's do: so the names are swapped.
    const auto stamped = [&]() -> std::optional<os::FileStamp> {
      const auto stamp = os::CurrentStamp(ini_);
      return stamp ? std::optional(stamp.value()) : std::nullopt;
    };
    setUp();
    ASSERT_EQ(Save(Plan{}, pieces, stamped()).state, SaveState::kSaved) << path.what;
    const std::vector<std::string> calls = record.names;
    for (const Fault& fault : faults) {
      for (int call = 0; call < static_cast<int>(calls.size()); ++call) {
        if (fault.shortWrite && calls[call] != "pwritev") {
          continue;
        }
        SCOPED_TRACE(std::string(path.what) + ", " + fault.what + " at call " +
                     std::to_string(call) + " (" + calls[call] + ")");
        setUp();
        const os::SaveOutcome outcome =
            Save(Plan{call, fault.error, fault.shortWrite, "", {}, false}, pieces, stamped());
        const bool exists = fs::exists(ini_);
        const std::string now = exists ? ReadBytes(ini_) : "";
        if (outcome.Written()) {
          EXPECT_EQ(now, fresh) << Describe(outcome);
        } else if (path.exists) {
          EXPECT_EQ(now, kOld) << Describe(outcome);
        } else {
          EXPECT_FALSE(exists) << Describe(outcome);
        }
        EXPECT_NE(outcome.state, SaveState::kPossiblyDamaged) << Describe(outcome);
        EXPECT_NE(outcome.state, SaveState::kFileChanged) << Describe(outcome);
        EXPECT_EQ(outcome.state == SaveState::kSaved, outcome.reason.empty());
        if (fault.error == EINTR) {
          EXPECT_EQ(outcome.state, SaveState::kSaved) << Describe(outcome);
        }
        EXPECT_EQ(Names(game_), exists ? names : std::set<std::string>{});
        if (path.hardLink) {
          EXPECT_EQ(ReadBytes(also), now);
        }
        // What a failed unlink left in the cache folder is settled by the next read, which
        // finds the file whole and changes nothing.
        const os::ReadOutcome read = os::ReadWholeFile(ini_);
        EXPECT_EQ(read.bytes, now);
        EXPECT_EQ(Names(cache_ / "zorvia-utilities"), std::set<std::string>{});
      }
    }
  }
}

// Only when putting the old content back fails too is the file said to be possibly damaged, and
// then a copy of the old content waits in the user's cache folder; the next read puts the old
// content back from what the save kept aside.
TEST_F(FaultyCallsTest, FailedPutBackNamesACopyOfTheOldContent) {
  const std::string also = (game_ / "zorvia-also.ini").string();
  WriteBytes(ini_, kOld);
  fs::create_hard_link(ini_, also);
  const std::vector<std::string_view> pieces = {kLonger};
  Save(Plan{}, pieces);  // makes the cache folder, so that the next save's calls are the same
  WriteBytes(ini_, kOld);
  Save(Plan{}, pieces);
  int fileWrite = -1;
  for (int i = static_cast<int>(record.names.size()) - 1; i >= 0 && fileWrite < 0; --i) {
    if (record.names[i] == "pwritev") {
      fileWrite = i;  // the last write of the save is the file's own
    }
  }
  ASSERT_GE(fileWrite, 0);
  WriteBytes(ini_, kOld);
  // The write stops halfway; the old bytes go back, but its length cannot.
  const os::SaveOutcome outcome = Save(Plan{fileWrite, EIO, true, "ftruncate", {}, false}, pieces);
  ASSERT_EQ(outcome.state, SaveState::kPossiblyDamaged) << Describe(outcome);
  ASSERT_FALSE(outcome.oldCopy.empty());
  EXPECT_EQ(fs::path(outcome.oldCopy).parent_path(), cache_ / "zorvia-utilities");
  EXPECT_EQ(ReadBytes(outcome.oldCopy), kOld);
  const Status status = outcome.AsStatus("Could not save the settings file", ini_);
  ASSERT_TRUE(status);
  EXPECT_NE(status->what.find("may be damaged"), std::string::npos) << status->Describe();
  EXPECT_NE(status->reason.find(outcome.oldCopy), std::string::npos) << status->Describe();
  EXPECT_NE(ReadBytes(ini_), kOld);  // half written, as the failures left it
  EXPECT_EQ(Names(game_), (std::set<std::string>{"zorvia.ini", "zorvia-also.ini"}));

  const os::ReadOutcome read = os::ReadWholeFile(ini_);
  EXPECT_EQ(read.bytes, kOld);
  EXPECT_EQ(ReadBytes(also), kOld);
  EXPECT_EQ(Names(cache_ / "zorvia-utilities"),
            std::set<std::string>{fs::path(outcome.oldCopy).filename().string()});
}

// At every call of a save, no temporary file is readable by anyone but its owner before the
// content is complete, and for a file only its owner may read, never.
TEST_F(FaultyCallsTest, TemporaryFileIsReadableByItsOwnerOnlyUntilComplete) {
  for (const mode_t mode : {0600, 0644, 0664}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    WriteBytes(ini_, kOld);
    ASSERT_EQ(::chmod(ini_.c_str(), mode), 0);
    const std::vector<std::string_view> pieces = {kLonger};
    const os::SaveOutcome outcome = Save(Plan{-1, 0, false, "", game_, mode == 0600}, pieces);
    EXPECT_EQ(outcome.state, SaveState::kSaved) << Describe(outcome);
    EXPECT_TRUE(record.permissionsGiven);
    EXPECT_EQ(record.readableTemporaries, std::vector<std::string>{});
    struct stat info {};
    ASSERT_EQ(::stat(ini_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
}

// The index of the first call named `name` at or after `from` in the last save's record, or -1.
int FirstCall(const std::string& name, int from = 0) {
  for (int i = from; i < static_cast<int>(record.names.size()); ++i) {
    if (record.names[i] == name) {
      return i;
    }
  }
  return -1;
}

// An in-place save never starts unguarded: whichever call of its journal fails (making the
// folder, creating, locking, writing or flushing the journal, flushing its folder), the file is
// not touched and the reason names the journal.
TEST_F(FaultyCallsTest, InPlaceSaveWithoutItsJournalDoesNotStart) {
  const std::string also = (game_ / "zorvia-also.ini").string();
  const std::vector<std::string_view> pieces = {kShorter};
  const auto setUp = [&] {
    fs::remove_all(game_);
    fs::remove_all(cache_);
    fs::create_directory(game_);
    WriteBytes(ini_, kOld);
    fs::create_hard_link(ini_, also);
  };
  setUp();
  ASSERT_EQ(Save(Plan{}, pieces).state, SaveState::kSaved);
  const std::vector<std::string> calls = record.names;
  const int journalWrite = FirstCall("pwritev");
  const int fileWrite = FirstCall("pwritev", journalWrite + 1);
  ASSERT_GE(journalWrite, 0);
  ASSERT_GT(fileWrite, journalWrite);
  const int journalMade = FirstCall("mkdir");
  ASSERT_GE(journalMade, 0);
  std::set<std::string> refusedAt;
  for (int call = journalMade; call < fileWrite; ++call) {
    for (const int error : {EIO, ENOSPC, EDQUOT, EACCES}) {
      SCOPED_TRACE(std::to_string(call) + " (" + calls[call] + "), " + os::SystemReason(error));
      setUp();
      const struct stat before = [&] {
        struct stat info {};
        ::stat(ini_.c_str(), &info);
        return info;
      }();
      const os::SaveOutcome outcome = Save(Plan{call, error, false, "", {}, false}, pieces);
      if (outcome.state == SaveState::kSaved) {
        continue;  // a call the save may do without (a lock on a file system that has none)
      }
      refusedAt.insert(calls[call]);
      EXPECT_EQ(outcome.state, SaveState::kUnchanged) << Describe(outcome);
      EXPECT_NE(outcome.reason.find("journal"), std::string::npos) << Describe(outcome);
      EXPECT_EQ(ReadBytes(ini_), kOld);
      struct stat after {};
      ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
      EXPECT_EQ(os::detail::StampOf(after), os::detail::StampOf(before)) << "the file was touched";
      EXPECT_EQ(Names(cache_ / "zorvia-utilities"), std::set<std::string>{});
    }
  }
  // The journal's own write and flush among them.
  EXPECT_TRUE(refusedAt.contains("pwritev") && refusedAt.contains("fsync"));
}

// A folder that refuses the swap of the two names (an append-only folder refuses it with EPERM)
// is written in place, as for a refused rename, and keeps no temporary file.
TEST_F(FaultyCallsTest, RefusedExchangeIsWrittenInPlaceWithNoTemporaryLeft) {
  const std::vector<std::string_view> pieces = {kLonger};
  // The names are swapped by a save that knows the file it read.
  const auto stamped = [&] {
    const auto stamp = os::CurrentStamp(ini_);
    return stamp ? std::optional(stamp.value()) : std::nullopt;
  };
  for (const int error : {EPERM, EACCES}) {
    SCOPED_TRACE(os::SystemReason(error));
    WriteBytes(ini_, kOld);
    Save(Plan{}, pieces, stamped());  // the same calls as the next save
    const int exchange = FirstCall("exchange");
    ASSERT_GE(exchange, 0);
    WriteBytes(ini_, kOld);
    const os::SaveOutcome outcome =
        Save(Plan{exchange, error, false, "", {}, false}, pieces, stamped());
    EXPECT_EQ(outcome.state, SaveState::kSaved) << Describe(outcome);
    EXPECT_EQ(ReadBytes(ini_), kLonger);
    EXPECT_EQ(Names(game_), std::set<std::string>{"zorvia.ini"});
    EXPECT_EQ(Names(cache_ / "zorvia-utilities"), std::set<std::string>{});
  }
}

// A write refused for want of room that changed nothing (a full file system that copies on
// write refuses the rewrite of a block in place, and then its putting back) leaves the file as
// it was: the save says so, not that the file may be damaged, and keeps nothing aside.
TEST_F(FaultyCallsTest, FullDiskThatChangedNothingIsNotCalledDamage) {
  const std::string also = (game_ / "zorvia-also.ini").string();
  const std::string same = "[s]\r\nk=2\r\n; the game's own line, kept by every save\r\n";
  ASSERT_EQ(same.size(), kOld.size());
  WriteBytes(ini_, kOld);
  fs::create_hard_link(ini_, also);
  const std::vector<std::string_view> pieces = {same};
  Save(Plan{}, pieces);
  WriteBytes(ini_, kOld);
  Save(Plan{}, pieces);
  const int fileWrite = FirstCall("pwritev", FirstCall("pwritev") + 1);
  ASSERT_GT(fileWrite, 0);
  WriteBytes(ini_, kOld);
  const os::SaveOutcome outcome =
      Save(Plan{fileWrite, ENOSPC, false, "pwritev", {}, false}, pieces);
  EXPECT_EQ(outcome.state, SaveState::kUnchanged) << Describe(outcome);
  EXPECT_EQ(outcome.reason, os::SystemReason(ENOSPC));
  EXPECT_EQ(ReadBytes(ini_), kOld);
  EXPECT_EQ(Names(cache_ / "zorvia-utilities"), std::set<std::string>{});
}

}  // namespace
}  // namespace zorvia
