// The file layer against what a game directory may hold besides plain files: named pipes and
// devices at the game's paths, huge catalogues, temporary files left by an interrupted save and
// a folder that refuses new files. POSIX only: the cases are built with fork, mkfifo and setuid.

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "catalogues/catalogue_files.hpp"
#include "platform/file_guard.hpp"
#include "platform/files.hpp"
#include "posix_child.hpp"
#include "settings/profile_store.hpp"
#include "settings_session.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunInChild;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr uid_t kNobody = 65534;

// Collects the failed checks of a child, one per line.
struct Checks {
  std::string failures;
  void Expect(bool holds, const std::string& what) {
    if (!holds) {
      failures += what + "\n";
    }
  }
};

std::string Describe(const testing::ChildOutcome& outcome) {
  if (!outcome.finished) {
    return "still running at the time limit: " + outcome.report;
  }
  if (!outcome.exited) {
    return "ended by signal " + std::to_string(outcome.status) + ": " + outcome.report;
  }
  return outcome.report;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Everything that reads or writes a game file meets a named pipe or a device at its path: each
// is refused at once with a reason saying what it is, and nothing at the path changes. Run in a
// child with a time limit, so that a read that waits on the pipe fails instead of hanging.
TEST(NonRegularFiles, AreRefusedAtOnceByEveryReaderAndWriter) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  fs::create_symlink(dir.File("pipe"), dir.File("link-to-pipe"));
  fs::create_symlink("/dev/zero", dir.File("link-to-zero"));
  struct Case {
    const char* name;
    std::string reason;
  };
  const Case cases[] = {
      {"pipe", "Not a regular file (a named pipe)"},
      {"link-to-pipe", "Not a regular file (a named pipe)"},
      {"link-to-zero", "Not a regular file (a device)"},
  };
  EditorFields defaults;
  testing::LoadFile(defaults, ActionList{}, dir.File("missing.ini"));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    const auto outcome = RunInChild([&] {
      Checks checks;
      const os::ReadOutcome read = os::ReadWholeFile(path);
      checks.Expect(!read.ok && !read.notFound && read.reason == c.reason,
                    "ReadWholeFile: " + read.reason);
      for (const auto& error : {ReadMagicFile(path).error(), ReadSkillsFile(path).error()}) {
        checks.Expect(error.path == path && error.reason == c.reason,
                      "catalogue: " + error.Describe());
      }
      const ProfileStore store;
      checks.Expect(store.ReadProfileString("s", "k", "fallback", 100, path) == "fallback",
                    "ReadProfileString gave no default");
      checks.Expect(store.WriteProfileString("s", "k", "1", path).has_value(),
                    "WriteProfileString wrote");
      const Status replaced = os::ReplaceFileContents(path, "[s]\r\nk=1\r\n");
      checks.Expect(replaced && replaced->reason == c.reason,
                    "ReplaceFileContents: " + (replaced ? replaced->reason : "wrote"));
      EditorFields fields;
      testing::LoadFile(fields, ActionList{}, path);
      checks.Expect(fields == defaults, "the load gave no defaults");
      return checks.failures;
    });
    EXPECT_TRUE(testing::RanClean(outcome)) << Describe(outcome);
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir.File("pipe"))));
  EXPECT_EQ(fs::read_symlink(dir.File("link-to-pipe")), dir.File("pipe"));
  EXPECT_EQ(fs::read_symlink(dir.File("link-to-zero")), "/dev/zero");
}

// The bytes this process has read so far, as the system counts them.
std::optional<long long> BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string label;
  long long count = 0;
  while (io >> label >> count) {
    if (label == "rchar:") {
      return count;
    }
  }
  return std::nullopt;
}

// A catalogue of 1 GiB (sparse, so it costs no disk) is read only as far as its used records:
// the count of bytes read shows it, whatever the memory or the clock say.
TEST(HugeCatalogue, IsReadOnlyAsFarAsItsUsedRecords) {
  if (!BytesReadSoFar()) {
    GTEST_SKIP() << "the system does not count bytes read (/proc/self/io)";
  }
  ScratchDir dir;
  const std::string path = dir.File("huge.dat");
  {
    std::string first(kRecordLength, ' ');
    first.replace(4, 7, "Spell 1");
    first.replace(0, 4, "Sk 1");
    WriteBytes(path, first);
  }
  fs::resize_file(path, std::uintmax_t{1} << 30);

  struct Case {
    const char* name;
    std::function<std::string()> read;
    std::size_t used;
  };
  const Case cases[] = {
      {"magic.dat", [&] { return DisplayName(ReadMagicFile(path).value()[0].NameField()); },
       kMagicRecordCount * kRecordLength},
      {"skills.dat", [&] { return DisplayName(ReadSkillsFile(path).value()[0].NameField()); },
       kSkillRecordCount * kRecordLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long before = *BytesReadSoFar();
    const std::string first = c.read();
    const long long read = *BytesReadSoFar() - before;
    EXPECT_FALSE(first.empty());
    EXPECT_GE(read, static_cast<long long>(c.used));
    // Some slack for the count's own file, read once more at the end.
    EXPECT_LE(read, static_cast<long long>(c.used) + 4096);
  }
}

// Temporary files that an interrupted save left beside zorvia.ini are removed by the next save:
// only regular files of our own name pattern that belong to us and that no live save holds.
TEST(StaleTemporaries, NextSaveRemovesOnlyOurOwnLeftovers) {
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini, "[s]\r\nk=1\r\n");
  WriteBytes(dir.File("target"), "not ours to remove");
  struct Entry {
    const char* name;
    bool removed;
    enum Kind { kFile, kFolder, kLink, kLocked, kForeignOwner } kind = kFile;
  };
  const Entry entries[] = {
      {".zorvia.ini.123.tmp", true},
      {".zorvia.ini.98765432101.tmp", true},
      {".zorvia.ini.tmp", false},
      {".zorvia.ini.12a.tmp", false},
      {".zorvia.ini.5.tmp.bak", false},
      {"zorvia.ini.5.tmp", false},
      {".magic.dat.5.tmp", false},
      {".zorvia.ini.7.tmp", false, Entry::kFolder},
      {".zorvia.ini.8.tmp", false, Entry::kLink},
      {".zorvia.ini.9.tmp", false, Entry::kLocked},  // a save in progress in another editor
      {".zorvia.ini.10.tmp", false, Entry::kForeignOwner},
  };
  int held = -1;
  std::set<std::string> expected = {"zorvia.ini", "target"};
  for (const Entry& e : entries) {
    const std::string path = dir.File(e.name);
    switch (e.kind) {
      case Entry::kFolder:
        fs::create_directory(path);
        break;
      case Entry::kLink:
        fs::create_symlink(dir.File("target"), path);
        break;
      case Entry::kForeignOwner:
        if (::geteuid() != 0) {
          continue;  // only root can give a file away
        }
        WriteBytes(path, "another user's");
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        break;
      case Entry::kLocked:
        WriteBytes(path, "in progress");
        held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        break;
      case Entry::kFile:
        WriteBytes(path, "left over");
        break;
    }
    if (!e.removed) {
      expected.insert(e.name);
    }
  }

  EXPECT_EQ(os::ReplaceFileContents(ini, "[s]\r\nk=2\r\n"), std::nullopt);
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(ReadBytes(ini), "[s]\r\nk=2\r\n");
  EXPECT_EQ(ReadBytes(dir.File("target")), "not ours to remove");
  ::close(held);
}

// A folder that refuses new files (here: read-only to its owner, who is not root) leaves no room
// for a temporary file; a file there that may itself be written is rewritten in place. Run in a
// child that gives up root's rights first, since root ignores folder permissions.
TEST(ReadOnlyFolder, WritableFileIsSavedInPlace) {
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  const std::string before = "[s]\r\nk=1\r\n; the game's own line\r\n";
  WriteBytes(ini, before);
  ::chmod(ini.c_str(), 0640);
  // The in-place save's journal goes to the user's own cache folder.
  const ScratchDir cache;
  const std::string shut = cache.File("shut");
  fs::create_directory(shut);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(cache.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(shut.c_str(), kNobody, kNobody), 0);
  }
  const auto outcome = RunInChild([&] {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      return std::string("could not give up root's rights");
    }
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    Checks checks;
    ::chmod(dir.path().c_str(), 0555);
    // The folder must really refuse a new file, or this test shows nothing.
    const int probe = ::open(dir.File("probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    checks.Expect(probe < 0, "the folder takes new files");
    if (probe >= 0) {
      ::close(probe);
      ::unlink(dir.File("probe").c_str());
    }
    const ProfileStore store;
    checks.Expect(!store.WriteProfileString("s", "k", "a much longer value than before", ini),
                  "longer content refused");
    checks.Expect(ReadBytes(ini) ==
                      "[s]\r\nk=a much longer value than before\r\n; the game's "
                      "own line\r\n",
                  "longer content: " + ReadBytes(ini));
    checks.Expect(!store.WriteProfileString("s", "k", "2", ini), "shorter content refused");
    checks.Expect(ReadBytes(ini) == "[s]\r\nk=2\r\n; the game's own line\r\n",
                  "shorter content: " + ReadBytes(ini));
    struct stat info {};
    checks.Expect(::stat(ini.c_str(), &info) == 0 && (info.st_mode & 07777) == 0640,
                  "the file's permissions changed");
    // No room to grow (a full disk; here a file size limit): refused, with the file as it was.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const struct rlimit tight = {static_cast<rlim_t>(fs::file_size(ini)), limit.rlim_max};
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &tight);
    checks.Expect(
        store.WriteProfileString("s", "k", "a value too long for the room left", ini).has_value(),
        "content with no room to grow written");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    checks.Expect(ReadBytes(ini) == "[s]\r\nk=2\r\n; the game's own line\r\n",
                  "content with no room to grow: " + ReadBytes(ini));
    // What stays refused: a read-only file, and a new file in that folder.
    ::chmod(ini.c_str(), 0440);
    checks.Expect(store.WriteProfileString("s", "k", "3", ini).has_value(),
                  "read-only file written");
    checks.Expect(store.WriteProfileString("s", "k", "3", dir.File("new.ini")).has_value(),
                  "new file created");
    ::chmod(ini.c_str(), 0640);
    checks.Expect(ReadBytes(ini) == "[s]\r\nk=2\r\n; the game's own line\r\n",
                  "read-only file changed");
    // No journal, no in-place save: a cache folder that takes no file refuses it, saying where.
    ::chmod(shut.c_str(), 0500);
    ::setenv("XDG_CACHE_HOME", shut.c_str(), 1);
    const Status unguarded = store.WriteProfileString("s", "k", "4", ini);
    checks.Expect(
        unguarded && unguarded->reason.find(shut) != std::string::npos,
        "a save without a journal: " + (unguarded ? unguarded->Describe() : std::string("saved")));
    checks.Expect(ReadBytes(ini) == "[s]\r\nk=2\r\n; the game's own line\r\n",
                  "a save without a journal changed the file");
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    ::chmod(dir.path().c_str(), 0755);
    return checks.failures;
  });
  EXPECT_TRUE(testing::RanClean(outcome)) << Describe(outcome);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"zorvia.ini"}));
}

// Users and groups of the rows below; none needs an entry in the user database.
constexpr uid_t kAlice = 12345;   // group kAlice too
constexpr uid_t kMember = 23456;  // group kMember, and a member of kShared
constexpr gid_t kShared = 34567;

// The access ACL of a file as the system stores it (an extended attribute), built from its
// entries: tag, permission bits and, for named users and groups, the id.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id = UINT32_MAX;
};
std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto append = [&](auto value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  append(std::uint32_t{2});  // the format's version
  for (const AclEntry& entry : entries) {
    append(entry.tag);
    append(entry.permissions);
    append(entry.id);
  }
  return bytes;
}
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20;
constexpr const char* kAclName = "system.posix_acl_access";

std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return value;
}

// Runs `body` in a child as the user `uid` with the groups `groups` (the first its own), with a
// cache folder of its own; as root when `uid` is 0.
testing::ChildOutcome RunAs(uid_t uid, const std::vector<gid_t>& groups, const fs::path& cache,
                            const std::function<std::string()>& body) {
  fs::create_directories(cache);
  ::chown(cache.c_str(), uid, groups.front());
  return RunInChild([&] {
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                     ::setgid(groups.front()) != 0 || ::setuid(uid) != 0)) {
      return std::string("could not become user ") + std::to_string(uid);
    }
    return body();
  });
}

// A save keeps what the file is: its owner and group, mode, ACL, extended attributes and hard
// links, whoever saves it, and another user's writable file in a sticky folder can be saved.
// Where the new file could not keep all of it, the save writes in place. Needs root, which gives
// the files away and saves as the other users in children.
TEST(SavedFile, KeepsOwnerGroupModeAclAttributesAndLinks) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give files to other users";
  }
  struct Row {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t saver;
    std::vector<gid_t> saverGroups;
    std::string acl = {};  // empty: none
    bool attribute = false;
    bool hardLink = false;
    mode_t folderMode = 0777;
  };
  const Row rows[] = {
      {"ACL entries, saved by root",
       kNobody,
       kNobody,
       0640,
       0,
       {0},
       AclBytes({{kUserObj, 6}, {kUser, 6, kAlice}, {kGroupObj, 4}, {kMask, 6}, {kOther, 0}})},
      {"ACL entries, saved by the owner",
       kAlice,
       kAlice,
       0640,
       kAlice,
       {kAlice},
       AclBytes({{kUserObj, 6}, {kUser, 4, kNobody}, {kGroupObj, 4}, {kMask, 4}, {kOther, 0}})},
      {"an extended attribute, saved by the owner",
       kAlice,
       kAlice,
       0644,
       kAlice,
       {kAlice},
       "",
       true},
      {"a second hard link", kAlice, kAlice, 0644, kAlice, {kAlice}, "", false, true},
      {"another owner, saved by a member of its group",
       kNobody,
       kShared,
       0660,
       kMember,
       {kMember, kShared}},
      {"a group the owner is not in", kAlice, kShared, 0664, kAlice, {kAlice}},
      {"another user's writable file in a sticky folder",
       kNobody,
       kNobody,
       0666,
       kAlice,
       {kAlice},
       "",
       false,
       false,
       01777},
      {"readable by its owner only, saved by root", kAlice, kAlice, 0600, 0, {0}},
  };
  const std::string before = "[s]\r\nk=1\r\n; the game's own line\r\n";
  const std::string after = "[s]\r\nk=a longer value than before\r\n; the game's own line\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDir dir;
    const fs::path game = dir.path() / "game";
    fs::create_directory(game);
    ASSERT_EQ(::chmod(game.c_str(), row.folderMode), 0);
    const std::string ini = (game / "zorvia.ini").string();
    const std::string also = (game / "also.ini").string();
    WriteBytes(ini, before);
    ASSERT_EQ(::chown(ini.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(::chmod(ini.c_str(), row.mode), 0);
    if (!row.acl.empty() &&
        ::setxattr(ini.c_str(), kAclName, row.acl.data(), row.acl.size(), 0) != 0) {
      GTEST_SKIP() << "the file system keeps no ACLs here: " << os::SystemReason(errno);
    }
    if (row.attribute && ::setxattr(ini.c_str(), "user.zorvia", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "the file system keeps no extended attributes here";
    }
    if (row.hardLink) {
      fs::create_hard_link(ini, also);
    }
    struct stat old {};
    ASSERT_EQ(::stat(ini.c_str(), &old), 0);
    const std::string acl = Attribute(ini, kAclName);

    const auto outcome = RunAs(row.saver, row.saverGroups, dir.path() / "cache", [&] {
      const std::string_view pieces[] = {after};
      const os::SaveOutcome saved = os::SaveFileContents(ini, pieces);
      return saved.state == os::SaveState::kSaved ? std::string() : "save: " + saved.reason;
    });
    EXPECT_TRUE(testing::RanClean(outcome)) << Describe(outcome);
    EXPECT_EQ(ReadBytes(ini), after);
    struct stat now {};
    ASSERT_EQ(::stat(ini.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(Attribute(ini, kAclName), acl);
    EXPECT_EQ(Attribute(ini, "user.zorvia"), row.attribute ? "kept" : "");
    std::set<std::string> names = {"zorvia.ini"};
    if (row.hardLink) {
      names.insert("also.ini");
      EXPECT_EQ(ReadBytes(also), after);
      EXPECT_EQ(now.st_nlink, 2U);
    }
    EXPECT_EQ(Names(game), names);
    EXPECT_EQ(Names(dir.path() / "cache" / "zorvia-utilities"), std::set<std::string>{});
  }
}

// A symbolic link named zorvia.ini is followed only when it belongs to the user saving or to the
// owner of what it leads to, as the kernel's protected-symlinks rule has it; a link another user
// planted in a folder they can write is refused by the save and by the single-value write, with a
// message naming the link and its target. A link to nothing yet is followed under the same rule,
// into a folder that exists.
TEST(SavedLink, IsFollowedOnlyWhenItsOwnerMayLeadThere) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to make links and files of other users";
  }
  struct Row {
    const char* what;
    uid_t linkOwner;
    uid_t targetOwner;  // of the target, or of its folder for a link to nothing yet
    uid_t saver;
    bool targetExists;
    bool folderExists;
    bool followed;
  };
  const Row rows[] = {
      {"the saver's own link", kAlice, kNobody, kAlice, true, true, true},
      {"a link of the target's owner", kNobody, kNobody, kAlice, true, true, true},
      {"a link another user planted", kAlice, kNobody, kNobody, true, true, false},
      {"a link another user planted, saved by root", kAlice, 0, 0, true, true, false},
      {"the saver's own link to nothing yet", kAlice, 0, kAlice, false, true, true},
      {"a planted link to nothing yet", kAlice, kNobody, kNobody, false, true, false},
      {"a link into a folder that does not exist", kAlice, 0, kAlice, false, false, false},
  };
  const std::string before = "[s]\r\nk=1\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDir dir;
    const fs::path game = dir.path() / "game";
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(game);
    ASSERT_EQ(::chmod(game.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path target = (row.folderExists ? elsewhere : dir.path() / "missing") / "profile";
    if (row.folderExists) {
      fs::create_directory(elsewhere);
      ASSERT_EQ(::chown(elsewhere.c_str(), row.targetOwner, row.targetOwner), 0);
      ASSERT_EQ(::chmod(elsewhere.c_str(), 0777), 0);
    }
    if (row.targetExists) {
      WriteBytes(target, before);
      ASSERT_EQ(::chown(target.c_str(), row.targetOwner, row.targetOwner), 0);
      ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    }
    const std::string ini = (game / "zorvia.ini").string();
    fs::create_symlink(target, ini);
    ASSERT_EQ(::lchown(ini.c_str(), row.linkOwner, row.linkOwner), 0);

    const auto outcome = RunAs(row.saver, {row.saver}, dir.path() / "cache", [&] {
      Checks checks;
      const std::string_view pieces[] = {"[s]\r\nk=2\r\n"};
      const os::SaveOutcome saved = os::SaveFileContents(ini, pieces);
      const Status single = ProfileStore().WriteProfileString("s", "k", "3", ini);
      if (row.followed) {
        checks.Expect(saved.state == os::SaveState::kSaved, "save refused: " + saved.reason);
        checks.Expect(!single, "single-value write refused");
      } else {
        checks.Expect(saved.state == os::SaveState::kUnchanged, "save: " + saved.reason);
        checks.Expect(single.has_value(), "single-value write wrote");
        for (const std::string& reason : {saved.reason, single ? single->reason : ""}) {
          checks.Expect(reason.find(ini) != std::string::npos &&
                            reason.find(target.string()) != std::string::npos,
                        "the message names not the link and its target: " + reason);
        }
      }
      return checks.failures;
    });
    EXPECT_TRUE(testing::RanClean(outcome)) << Describe(outcome);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ini)));
    if (row.followed) {
      EXPECT_EQ(ReadBytes(target.string()), "[s]\r\nk=3\r\n");
    } else if (row.targetExists) {
      EXPECT_EQ(ReadBytes(target.string()), before);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

// Root saving another user's file gives its temporary file to that user before it takes the
// name; one that a killed save left is root's to remove, though not another user's.
TEST(StaleTemporaries, RootRemovesThoseItGaveToTheFilesOwner) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give files to other users";
  }
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini, "[s]\r\nk=1\r\n");
  ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
  WriteBytes(dir.File(".zorvia.ini.11.tmp"), "root's, given to the file's owner");
  ASSERT_EQ(::chown(dir.File(".zorvia.ini.11.tmp").c_str(), kNobody, kNobody), 0);
  WriteBytes(dir.File(".zorvia.ini.12.tmp"), "a third user's");
  ASSERT_EQ(::chown(dir.File(".zorvia.ini.12.tmp").c_str(), kAlice, kAlice), 0);
  EXPECT_EQ(os::ReplaceFileContents(ini, "[s]\r\nk=2\r\n"), std::nullopt);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"zorvia.ini", ".zorvia.ini.12.tmp"}));
  struct stat info {};
  ASSERT_EQ(::stat(ini.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

// The journal of an in-place save holds the player's old settings: a cache folder that another
// user owns or may change is refused, with the save, and nothing is written there.
TEST(CacheFolder, ThatOthersMayChangeIsRefusedWithTheInPlaceSave) {
  struct Row {
    const char* name;
    mode_t mode;
    bool foreign;  // owned by another user
  };
  const Row rows[] = {
      {"writable by everyone", 0777, false},
      {"writable by its group", 0770, false},
      {"another user's", 0700, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.foreign && ::geteuid() != 0) {
      continue;  // only root can give a folder away
    }
    ScratchDir dir;
    const std::string ini = dir.File("zorvia.ini");
    const std::string before = "[s]\r\nk=1\r\n";
    WriteBytes(ini, before);
    fs::create_hard_link(ini, dir.File("also.ini"));  // written in place
    const fs::path cache = dir.path() / "cache" / "zorvia-utilities";
    fs::create_directories(cache);
    ASSERT_EQ(::chmod(cache.c_str(), row.mode), 0);
    if (row.foreign) {
      ASSERT_EQ(::chown(cache.c_str(), kNobody, kNobody), 0);
    }
    ::setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    const os::SaveOutcome outcome =
        os::SaveFileContents(ini, std::vector<std::string_view>{"[s]\r\nk=2\r\n"});
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(outcome.state, os::SaveState::kUnchanged) << outcome.reason;
    EXPECT_NE(outcome.reason.find(cache.string()), std::string::npos) << outcome.reason;
    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_EQ(Names(cache), std::set<std::string>{});
  }
}

// Another user can open the game folder and hold an flock on it, or on anything in it: the
// player's saves never wait on that, while two of the player's own still take turns.
TEST(SaveLock, NoLockInTheGameFolderHoldsASaveOff) {
  ScratchDir dir;
  const ScratchDir cache;
  ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini, "[s]\r\nk=1\r\n");
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int file = ::open(ini.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::flock(file, LOCK_EX | LOCK_NB), 0);
  {
    Result<os::SaveLock> lock = os::SaveLock::Take(ini);
    EXPECT_TRUE(lock.ok());
  }
  ::close(folder);
  ::close(file);
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace zorvia
