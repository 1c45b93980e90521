// The file layer against what a game directory may hold besides plain files: named pipes and
// devices at the game's paths, huge catalogues, temporary files left by an interrupted save and
// a folder that refuses new files. POSIX only: the cases are built with fork, mkfifo and setuid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "catalogues/catalogue_files.hpp"
#include "platform/files.hpp"
#include "posix_child.hpp"
#include "settings/profile_store.hpp"
#include "settings/settings_io.hpp"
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
  for (const auto& entry : fs::directory_iterator(folder)) {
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
  LoadSettings(defaults, ActionList{}, dir.File("missing.ini"));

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
      LoadSettings(fields, ActionList{}, path);
      checks.Expect(fields == defaults, "LoadSettings gave no defaults");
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
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
  }
  const auto outcome = RunInChild([&] {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      return std::string("could not give up root's rights");
    }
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
    ::chmod(dir.path().c_str(), 0755);
    return checks.failures;
  });
  EXPECT_TRUE(testing::RanClean(outcome)) << Describe(outcome);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"zorvia.ini"}));
}

}  // namespace
}  // namespace zorvia
