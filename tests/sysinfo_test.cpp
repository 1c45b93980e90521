#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/registry.hpp"
#include "platform/system_info.hpp"
#include "sysinfo_fakes.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include "platform/stand_in_registry.hpp"
#endif

namespace zorvia {
namespace {

using registry::kTypeDword;
using registry::kTypeExpandString;
using registry::kTypeString;
using testing::FakeFiles;
using testing::FakeRegistry;
using testing::FakeStarter;
using testing::FakeValue;

const std::string kKey = "SOFTWARE\\Zorvia Test";

// Takes ints because a value such as 0xE9 would be a narrowing error in a list of signed chars.
// Appending byte by byte also keeps 0 bytes, at which a string made from a plain literal would
// end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string data;
  for (const int byte : bytes) {
    data += static_cast<char>(byte);
  }
  return data;
}

// The three ways GetKeyValue can end: an ok result holding true, an ok result holding false, and
// an error. A missing key or value is kNotFound, not kError.
enum class Outcome { kFound, kNotFound, kError };

// The cases fill these fields by position, so a field added or moved here shifts every row of the
// table.
struct KeyValueCase {
  const char* label = nullptr;
  std::vector<FakeValue> values;
  std::string valueName;
  // Text the caller's string holds before the call; a non-empty one shows whether the call
  // replaces, clears, extends or keeps it.
  std::string keyValBefore;
  std::string keyValAfter;
  Outcome outcome = Outcome::kFound;
  bool opened = false;  // whether the key could be opened, and so must have been closed
};

TEST(GetKeyValue, ReadsEachKindOfValueAndAlwaysClosesTheKey) {
  // Exactly as long as the buffer and without a 0 byte, so all of it must come back; one more byte
  // makes the fake answer "more data".
  const std::string long1024(1024, 'a');
  // Strings with a 0 byte give their length, which counts that byte: the first path has 21
  // characters, hence 22. In the DWORD case the bytes 1F 05 A0 7B are written from the last as 7B,
  // A0, 5, 1F, giving &h7BA051F. In the next, the last 0 byte goes first, then "7" and "10" follow
  // the prefix as &h710.
  const KeyValueCase cases[] = {
      {"text with a terminating 0 byte loses that byte",
       {{kKey, "PATH", kTypeString, std::string("C:\\Tools\\MSINFO32.EXE\0", 22)}},
       "PATH",
       "",
       "C:\\Tools\\MSINFO32.EXE",
       Outcome::kFound,
       true},
      {"text without a terminating 0 byte keeps all its bytes",
       {{kKey, "PATH", kTypeString, "C:\\A"}},
       "PATH",
       "old",
       "C:\\A",
       Outcome::kFound,
       true},
      {"only one 0 byte is dropped",
       {{kKey, "PATH", kTypeString, std::string("ab\0\0", 4)}},
       "PATH",
       "",
       std::string("ab\0", 3),
       Outcome::kFound,
       true},
      {"text is read as ANSI",
       {{kKey, "PATH", kTypeString, Bytes({'C', ':', '\\', 0xE9, 0})}},
       "PATH",
       "",
       "C:\\\xC3\xA9",
       Outcome::kFound,
       true},
      {"a DWORD gives &h and its bytes from the last, one digit for a byte below 16",
       {{kKey, "N", kTypeDword, Bytes({0x1F, 0x05, 0xA0, 0x7B})}},
       "N",
       "",
       "&h7BA051F",
       Outcome::kFound,
       true},
      {"a DWORD's digits follow what the text held, and a last 0 byte is dropped",
       {{kKey, "N", kTypeDword, Bytes({0x10, 0x00})}},
       "N",
       "7",
       "&h710",
       Outcome::kFound,
       true},
      {"another type is found and leaves the text alone",
       {{kKey, "PATH", kTypeExpandString, std::string("%X%\0", 4)}},
       "PATH",
       "kept",
       "kept",
       Outcome::kFound,
       true},
      {"exactly 1024 bytes fit",
       {{kKey, "PATH", kTypeString, long1024}},
       "PATH",
       "",
       long1024,
       Outcome::kFound,
       true},
      {"more than 1024 bytes are not found",
       {{kKey, "PATH", kTypeString, long1024 + "b"}},
       "PATH",
       "old",
       "",
       Outcome::kNotFound,
       true},
      {"a missing value in an existing key",
       {{kKey, "OTHER", kTypeString, "x"}},
       "PATH",
       "old",
       "",
       Outcome::kNotFound,
       true},
      {"a key that cannot be opened", {}, "PATH", "old", "", Outcome::kNotFound, false},
      {"a value with no data is an error and leaves the text alone",
       {{kKey, "PATH", kTypeString, ""}},
       "PATH",
       "kept",
       "kept",
       Outcome::kError,
       true},
  };
  for (const KeyValueCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeRegistry registry(c.values);
    std::string keyVal = c.keyValBefore;
    const auto result =
        sysinfo::GetKeyValue(registry, registry::kLocalMachine, kKey, c.valueName, keyVal);

    // Stops the whole test on a mismatch, so later rows are not run after an unexpected error or
    // an unexpected success.
    ASSERT_EQ(result.ok(), c.outcome != Outcome::kError);
    // An error carries no found flag, so the value is read only from an ok result.
    if (result.ok()) {
      EXPECT_EQ(result.value(), c.outcome == Outcome::kFound);
    }
    // Compared after errors too: a value with no data must leave the text as it was, while a value
    // not found must empty it.
    EXPECT_EQ(keyVal, c.keyValAfter);
    EXPECT_EQ(registry.OpenKeys(), 0U);
    // A key that failed to open has no handle, so neither a query nor a close may follow it.
    const std::vector<std::string> expected =
        c.opened ? std::vector<std::string>{"open " + kKey, "query " + c.valueName, "close " + kKey}
                 : std::vector<std::string>{"open " + kKey};
    EXPECT_EQ(registry.calls, expected);
    // The log has one entry per OpenKey call, so comparing whole vectors also rules out a second
    // attempt.
    EXPECT_EQ(registry.roots, std::vector<std::int32_t>{registry::kLocalMachine});
    EXPECT_EQ(registry.accesses, std::vector<std::uint32_t>{0x2003FU});
    // The fake logs a buffer size only when queried, so there is nothing to compare for a key that
    // never opened.
    if (c.opened) {
      EXPECT_EQ(registry.bufferSizes, std::vector<std::size_t>{1024});
    }
  }
}

// The fake opens keys under kLocalMachine only. The value exists, yet under another root it must
// be reported as not found, and the log shows that the root was passed on unchanged.
TEST(GetKeyValue, PassesTheRootItIsGiven) {
  FakeRegistry registry({{kKey, "PATH", kTypeString, "x"}});
  std::string keyVal = "old";
  // The constant is above the largest int32_t, so it is written unsigned and cast, which gives
  // -2147483647.
  const std::int32_t currentUser = static_cast<std::int32_t>(0x80000001U);
  const auto result = sysinfo::GetKeyValue(registry, currentUser, kKey, "PATH", keyVal);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result.value());
  EXPECT_EQ(registry.roots, std::vector<std::int32_t>{currentUser});
  EXPECT_EQ(keyVal, "");
}

// Kept as std::string so that the expected logs can join them to literals such as "open ".
const std::string kToolKey(registry::kToolKey);
const std::string kFolderKey(registry::kToolFolderKey);

// A row gives the fake system first and the expected logs last. Files and programs are separate
// sets, so a file can exist and still fail to start.
struct StartCase {
  const char* label = nullptr;
  std::vector<FakeValue> values;
  std::set<std::string> files;
  std::set<std::string> programs;
  bool starts = false;
  std::vector<std::string> calls;
  std::vector<std::string> probed;
  std::vector<std::string> started;
};

// PATH decides alone when it is found or gives an error; only a PATH not found leads on to MSINFO.
// The folder read there is joined to the tool's name, tested as a file and then started.
TEST(StartSysInfo, LooksUpTheToolInOrderAndReportsEachFailure) {
  // The lengths 24 and 17 count the terminating 0 byte and must change along with the texts.
  const FakeValue path{kToolKey, "PATH", kTypeString,
                       std::string("C:\\Program Files\\MI.EXE\0", 24)};
  const FakeValue folder{kFolderKey, "MSINFO", kTypeString,
                         std::string("C:\\Shared\\MSInfo\0", 17)};
  const std::string fromFolder = "C:\\Shared\\MSInfo\\MSINFO32.EXE";
  const std::vector<std::string> firstOnly = {"open " + kToolKey, "query PATH",
                                              "close " + kToolKey};
  // Here the first key opens but its value does not fit, so it is closed before the second key is
  // opened.
  const std::vector<std::string> both = {"open " + kToolKey,  "query PATH",
                                         "close " + kToolKey, "open " + kFolderKey,
                                         "query MSINFO",      "close " + kFolderKey};
  // No close of the first key: without a PATH value the fake has no such key, and the open fails.
  const std::vector<std::string> folderOnly = {"open " + kToolKey, "open " + kFolderKey,
                                               "query MSINFO", "close " + kFolderKey};
  // One byte over the 1024-byte buffer.
  const std::string tooLong(1025, 'x');

  // A value of another type counts as found but leaves the text empty. For PATH the starter is
  // then handed "", and for MSINFO the joined path becomes "\MSINFO32.EXE".
  const StartCase cases[] = {
      {"PATH is started as it stands, without a file test, and MSINFO is not read",
       {path, folder},
       {fromFolder},
       {"C:\\Program Files\\MI.EXE", fromFolder},
       true,
       firstOnly,
       {},
       {"C:\\Program Files\\MI.EXE"}},
      {"a PATH that names no program fails without trying MSINFO",
       {path, folder},
       {fromFolder},
       {fromFolder},
       false,
       firstOnly,
       {},
       {"C:\\Program Files\\MI.EXE"}},
      {"without PATH the tool starts from the MSINFO folder",
       {folder},
       {fromFolder},
       {fromFolder},
       true,
       folderOnly,
       {fromFolder},
       {fromFolder}},
      {"a folder ending in a separator gives a doubled one",
       {{kFolderKey, "MSINFO", kTypeString, std::string("D:\\\0", 4)}},
       {"D:\\\\MSINFO32.EXE"},
       {"D:\\\\MSINFO32.EXE"},
       true,
       folderOnly,
       {"D:\\\\MSINFO32.EXE"},
       {"D:\\\\MSINFO32.EXE"}},
      {"no MSINFO32.EXE in the folder",
       {folder},
       {},
       {fromFolder},
       false,
       folderOnly,
       {fromFolder},
       {}},
      {"the tool in the folder fails to start",
       {folder},
       {fromFolder},
       {},
       false,
       folderOnly,
       {fromFolder},
       {fromFolder}},
      {"neither value exists",
       {},
       {},
       {},
       false,
       {"open " + kToolKey, "open " + kFolderKey},
       {},
       {}},
      {"both values are too long",
       {{kToolKey, "PATH", kTypeString, tooLong}, {kFolderKey, "MSINFO", kTypeString, tooLong}},
       {},
       {},
       false,
       both,
       {},
       {}},
      {"a PATH with no data stops at once, though MSINFO would lead to the tool",
       {{kToolKey, "PATH", kTypeString, ""}, folder},
       {fromFolder},
       {fromFolder},
       false,
       firstOnly,
       {},
       {}},
      {"a PATH of another type is found empty, and starting nothing fails",
       {{kToolKey, "PATH", kTypeExpandString, std::string("%X%\0", 4)}, folder},
       {fromFolder},
       {fromFolder},
       false,
       firstOnly,
       {},
       {""}},
      {"an MSINFO of another type looks at the root of the drive",
       {{kFolderKey, "MSINFO", kTypeExpandString, std::string("%X%\0", 4)}},
       {"\\MSINFO32.EXE"},
       {"\\MSINFO32.EXE"},
       true,
       folderOnly,
       {"\\MSINFO32.EXE"},
       {"\\MSINFO32.EXE"}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeRegistry registry(c.values);
    FakeFiles files(c.files);
    FakeStarter starter(c.programs);
    const Status failure = sysinfo::StartSysInfo({registry, files, starter});
    // A Status holds a value only on failure, hence the negation.
    EXPECT_EQ(!failure.has_value(), c.starts);
    EXPECT_EQ(registry.calls, c.calls);
    // For the PATH rows this log must be empty, which shows that PATH is started without a file
    // test.
    EXPECT_EQ(files.probed, c.probed);
    EXPECT_EQ(starter.started, c.started);
    EXPECT_EQ(registry.OpenKeys(), 0U);
  }
}

using testing::ScratchDir;
using testing::WriteBytes;

TEST(SystemFileProbe, AcceptsOrdinaryFilesOnly) {
  const ScratchDir dir;
  WriteBytes(dir.File("MSINFO32.EXE"), "x");
  std::filesystem::create_directory(dir.path() / "folder");
  auto& probe = sysinfo::SystemFileProbe();
  EXPECT_TRUE(probe.IsOrdinaryFile(dir.File("MSINFO32.EXE")));
  EXPECT_FALSE(probe.IsOrdinaryFile(dir.File("folder")));
  EXPECT_FALSE(probe.IsOrdinaryFile(dir.File("missing")));
  // A missing parent folder must also answer false rather than throw.
  EXPECT_FALSE(probe.IsOrdinaryFile(dir.File("missing/MSINFO32.EXE")));
  EXPECT_FALSE(probe.IsOrdinaryFile(""));
}

// Starting programs and the stand-in registry as POSIX systems have them: shell scripts, the
// PATH variable. Windows has the real registry, and its starter takes .exe files only.
#ifndef _WIN32

void MakeProgram(const std::string& path, std::string_view content) {
  WriteBytes(path, content);
  // Replaces the permissions with read, write and execute for the owner; without the execute bit
  // the system refuses to run the script.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The started program runs on its own; wait a while for the file it writes.
std::string WaitForFile(const std::string& path) {
  // Gives up after 200 waits of 50 ms, about 10 seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The shell creates the file before echo writes to it, so its existence does not yet mean its
  // content is there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return testing::ReadBytes(path);
}

TEST(SystemProgramStarter, StartsThePathAsOneProgramNeverSplitAtBlanks) {
  const ScratchDir dir;
  const std::string marker = dir.File("marker");
  // A program named like the first word of the real one, which a start split at blanks would run.
  MakeProgram(dir.File("tool"), "#!/bin/sh\necho wrong > '" + marker + "'\n");
  // In the script, $# is the number of arguments, so "right 0" proves both the right program and
  // an empty argument list.
  MakeProgram(dir.File("tool with blanks"), "#!/bin/sh\necho \"right $#\" > '" + marker + "'\n");

  const Status failure = sysinfo::SystemProgramStarter().Start(dir.File("tool with blanks"));
  ASSERT_FALSE(failure.has_value()) << failure->Describe();
  EXPECT_EQ(WaitForFile(marker), "right 0\n");  // and with no arguments
}

TEST(SystemProgramStarter, ReportsAStartThatFails) {
  const ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  WriteBytes(dir.File("not-executable"), "#!/bin/sh\nexit 0\n");
  // Executable but neither a binary nor a script: only a shell would run it, and none is used.
  const std::string marker = dir.File("marker");
  MakeProgram(dir.File("plain-text"), "echo ran > '" + marker + "'\n");

  // The last path has a 0 byte inside, where a C string would end; the reported path must still
  // hold all of it.
  const std::string paths[] = {dir.File("missing"),
                               dir.File("folder"),
                               dir.File("not-executable"),
                               dir.File("plain-text"),
                               "",
                               dir.File("plain-text") + '\0' + "x"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Status failure = sysinfo::SystemProgramStarter().Start(path);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, path);
  }
  // That nothing runs cannot be polled for, so a wrongly started script gets this long to leave
  // its marker.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The expected answer is hardinfo in b, although a comes earlier and holds a runnable kinfocenter:
// the order of tool names counts before the order of folders. Entries named hardinfo2 that are not
// executable or are folders are passed over.
TEST(StandInRegistry, AnswersPathWithTheFirstInstalledToolOnTheSearchPath) {
  const ScratchDir dir;
  const auto a = dir.path() / "a";
  const auto b = dir.path() / "b";
  const auto c = dir.path() / "c";
  for (const auto& folder : {a, b, c}) {
    std::filesystem::create_directory(folder);
  }
  WriteBytes((a / "hardinfo2").string(), "not executable");
  std::filesystem::create_directory(b / "hardinfo2");
  MakeProgram((a / "kinfocenter").string(), "#!/bin/sh\n");
  MakeProgram((b / "hardinfo").string(), "#!/bin/sh\n");
  MakeProgram((c / "hardinfo2").string(), "#!/bin/sh\n");  // reached only through a relative entry
  const std::string relativeC =
      std::filesystem::relative(c, std::filesystem::current_path()).string();
  // Guards the setup: with an absolute path here, c would be searched and its hardinfo2 could be
  // the answer.
  ASSERT_NE(relativeC.front(), '/');

  // The search path also has an empty entry, from the double colon, and a trailing slash on b that
  // must not be doubled in the answer.
  registry::StandInRegistry standIn(relativeC + "::" + a.string() + ":" + b.string() + "/");
  std::string keyVal;
  auto found = sysinfo::GetKeyValue(standIn, registry::kLocalMachine, kToolKey, "PATH", keyVal);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value());
  EXPECT_EQ(keyVal, (b / "hardinfo").string());

  // Holds no files, which does not matter because a found PATH is started without asking the
  // probe.
  FakeFiles files;
  FakeStarter starter({keyVal});
  EXPECT_FALSE(sysinfo::StartSysInfo({standIn, files, starter}).has_value());
  EXPECT_EQ(starter.started, std::vector<std::string>{(b / "hardinfo").string()});

  // Neither another value name in the tool's key nor the folder key has an answer here; both are
  // plain not-found results that empty the text.
  for (const auto& [key, name] :
       {std::pair{kToolKey, std::string("Other")}, std::pair{kFolderKey, std::string("MSINFO")}}) {
    keyVal = "old";
    found = sysinfo::GetKeyValue(standIn, registry::kLocalMachine, key, name, keyVal);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value()) << key << " " << name;
    EXPECT_EQ(keyVal, "");
  }
}

// The search path is one empty folder. The look-up ends as not found rather than as an error, and
// StartSysInfo fails without handing the starter anything.
TEST(StandInRegistry, HasNoKeyWhenNoToolIsInstalled) {
  const ScratchDir dir;
  registry::StandInRegistry standIn(dir.path().string());
  std::string keyVal = "old";
  const auto found =
      sysinfo::GetKeyValue(standIn, registry::kLocalMachine, kToolKey, "PATH", keyVal);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value());

  FakeFiles files;
  FakeStarter starter;
  EXPECT_TRUE(sysinfo::StartSysInfo({standIn, files, starter}).has_value());
  EXPECT_TRUE(starter.started.empty());
}

#endif

}  // namespace
}  // namespace zorvia
