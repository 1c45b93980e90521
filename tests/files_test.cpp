// The file layer's whole-file read and replace on both systems: a read sized from the file gives
// exactly its bytes up to the limit, a replace given its content in pieces writes them in order,
// however many there are, and what the next read does with a killed in-place save's journal.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "platform/files_shared.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Bytes that differ from one position to the next, so that a piece read or written to the wrong
// place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  }
  return bytes;
}

TEST(ReadFileStart, GivesTheFileUpToItsLimit) {
  ScratchDir dir;
  struct Case {
    std::size_t size;
    std::size_t limit;
  };
  constexpr std::size_t kChunk = 65536;
  const Case cases[] = {
      {0, SIZE_MAX},
      {1, SIZE_MAX},
      {kChunk - 1, SIZE_MAX},
      {kChunk, SIZE_MAX},
      {kChunk + 1, SIZE_MAX},
      {3 * kChunk + 17, SIZE_MAX},
      {3 * kChunk + 17, 0},
      {3 * kChunk + 17, 1},
      {3 * kChunk + 17, kChunk + 5},
      {3 * kChunk + 17, 3 * kChunk + 17},
      {100, 101},
      {100, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", limit " + std::to_string(c.limit));
    const std::string path = dir.File("file");
    const std::string bytes = Pattern(c.size);
    WriteBytes(path, bytes);
    const os::ReadOutcome read = os::ReadFileStart(path, c.limit);
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.bytes.view(), bytes.substr(0, c.limit));
    if (c.limit == SIZE_MAX) {
      EXPECT_EQ(os::ReadWholeFile(path).bytes.view(), bytes);
    }
  }
  const os::ReadOutcome missing = os::ReadWholeFile(dir.File("missing"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.notFound);
  EXPECT_FALSE(missing.reason.empty());
}

// The system gives the size of some regular files as 0 although they hold text (those under
// /proc on Linux); what follows the size the file had when it was opened is read all the same.
TEST(ReadFileStart, ReadsPastTheSizeTheSystemGave) {
  const std::string path = "/proc/self/status";
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != 0 || error) {
    GTEST_SKIP() << "no file here whose size the system gives as 0";
  }
  const os::ReadOutcome read = os::ReadWholeFile(path);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_TRUE(read.bytes.view().starts_with("Name:")) << read.bytes.view();
  EXPECT_EQ(os::ReadFileStart(path, 3).bytes.view(), "Nam");
}

TEST(ReplaceFileContents, WritesThePiecesInOrder) {
  ScratchDir dir;
  const std::string big = Pattern(3 * 1024 * 1024 + 5);
  // More pieces than one system call takes (1024 on Linux).
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) {
    many.push_back(std::to_string(i) + (i % 7 == 0 ? "" : ","));
  }
  struct Case {
    const char* what;
    std::vector<std::string_view> pieces;
  };
  std::vector<Case> cases = {
      {"no pieces", {}},
      {"only empty pieces", {"", ""}},
      {"empty pieces between", {"", "[s]\r\n", "", "k=1", "", "\r\n", ""}},
      {"a large piece between small ones",
       {"[s]\r\nk=", big, "\r\n", std::string_view(big).substr(7, 1000)}},
      {"many pieces", {}},
  };
  for (const std::string& piece : many) {
    cases.back().pieces.emplace_back(piece);
  }
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini, "old content that is longer than some of the new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    for (const std::string_view piece : c.pieces) {
      expected.append(piece);
    }
    ASSERT_EQ(os::ReplaceFileContents(ini, c.pieces), std::nullopt);
    EXPECT_EQ(ReadBytes(ini), expected);
    // The same through a new file, which the replace creates.
    const std::string fresh = dir.File("fresh.ini");
    ASSERT_EQ(os::ReplaceFileContents(fresh, c.pieces), std::nullopt);
    EXPECT_EQ(ReadBytes(fresh), expected);
    fs::remove(fresh);
  }
  // Nothing but the file itself is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"zorvia.ini"});
}

// A read gives the file's stamp, and a save given that stamp refuses once another program has
// changed the file (or made the missing one) since, leaving what that program wrote.
TEST(SaveFileContents, RefusesAFileChangedSinceItWasRead) {
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  const std::string_view mine[] = {"[s]\r\nk=mine\r\n"};
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    const char* since;   // what another program wrote after the read; nullptr: nothing
  };
  const Case cases[] = {
      {"unchanged", "[s]\r\nk=1\r\n", nullptr},
      {"changed", "[s]\r\nk=1\r\n", "[s]\r\nk=the game's\r\n"},
      {"still missing", nullptr, nullptr},
      {"made since", nullptr, "[s]\r\nk=the game's\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(ini);
    if (c.before != nullptr) {
      WriteBytes(ini, c.before);
    }
    const os::ReadOutcome read = os::ReadWholeFile(ini);
    EXPECT_EQ(read.stamp.exists, c.before != nullptr);
    const Result<os::FileStamp> current = os::CurrentStamp(ini);
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value(), read.stamp);
    if (c.since != nullptr) {
      WriteBytes(ini, c.since);
      EXPECT_NE(os::CurrentStamp(ini).value(), read.stamp);
    }
    const os::SaveOutcome saved = os::SaveFileContents(ini, mine, read.stamp);
    if (c.since == nullptr) {
      EXPECT_EQ(saved.state, os::SaveState::kSaved) << saved.reason;
      EXPECT_EQ(ReadBytes(ini), mine[0]);
    } else {
      EXPECT_EQ(saved.state, os::SaveState::kFileChanged);
      EXPECT_EQ(saved.reason, os::kChangedSinceRead);
      EXPECT_EQ(ReadBytes(ini), c.since);
    }
  }
}

// A file with a second name (a hard link) is written where it stands, so that both names keep
// showing the one file.
TEST(SaveFileContents, KeepsHardLinks) {
  ScratchDir dir;
#ifndef _WIN32
  // Where the in-place write keeps the old content aside: here, not in the user's home.
  ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
#endif
  const std::string ini = dir.File("zorvia.ini");
  const std::string also = dir.File("also.ini");
  WriteBytes(ini, "[s]\r\nk=1\r\n");
  std::error_code error;
  fs::create_hard_link(ini, also, error);
  if (error) {
    GTEST_SKIP() << "no hard links here: " << error.message();
  }
  ASSERT_EQ(os::ReplaceFileContents(ini, "[s]\r\nk=a longer value\r\n"), std::nullopt);
  EXPECT_EQ(ReadBytes(also), "[s]\r\nk=a longer value\r\n");
  ASSERT_EQ(os::ReplaceFileContents(ini, "[s]\r\n"), std::nullopt);
  EXPECT_EQ(ReadBytes(also), "[s]\r\n");
  // Still one file: a change through the other name shows through this one.
  ASSERT_EQ(os::ReplaceFileContents(also, "[t]\r\n"), std::nullopt);
  EXPECT_EQ(ReadBytes(ini), "[t]\r\n");
#ifndef _WIN32
  ::unsetenv("XDG_CACHE_HOME");
#endif
}

// A killed in-place save's journal against the file it finds: the old content goes back only into
// a file that is still part old, part new; the journal stays only for another try.
TEST(SettleJournal, PutsBackOnlyAFileThatIsStillAMixOfOldAndNew) {
  const std::string old = "[a]\nk=1\n";
  const std::string fresh = "[a]\nk=22\n";
  const std::string header = os::detail::JournalHeader("zorvia.ini", old.size(), fresh.size());
  std::string journal;
  const std::string_view pieces[] = {fresh};
  for (const std::string_view piece : os::detail::JournalPieces(header, old, pieces)) {
    journal += piece;
  }
  struct Case {
    const char* name;
    std::optional<std::string> journal;
    std::optional<std::string> file;  // nothing: it cannot be read
    bool putBackWorks;
    bool putBack;
    bool journalGoes;
  };
  const Case cases[] = {
      {"torn", journal, "[a]\nk=2\n", true, true, true},
      {"room taken, then torn", journal, "[a]\nk=2\n\0", true, true, true},
      {"old, room taken", journal, old + '\0', true, true, true},
      {"putting back fails", journal, "[a]\nk=2\n", false, true, false},
      {"old", journal, old, true, false, true},
      {"new", journal, fresh, true, false, true},
      {"another program's byte", journal, "[a]\nk=3\n", true, false, true},
      {"another program's length", journal, "[a]\nk=1\nx=1\n", true, false, true},
      {"a journal cut short", journal.substr(0, journal.size() - 1), "[a]\nk=2\n", true, false,
       true},
      {"the file cannot be read", journal, std::nullopt, true, false, false},
      {"the journal cannot be read", std::nullopt, "[a]\nk=2\n", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> putBack;
    const bool goes = os::detail::SettleJournal(
        c.journal, [&] { return c.file; },
        [&](std::string_view bytes) {
          putBack = std::string(bytes);
          return c.putBackWorks;
        });
    EXPECT_EQ(putBack.has_value(), c.putBack);
    if (putBack) {
      EXPECT_EQ(*putBack, old);
    }
    EXPECT_EQ(goes, c.journalGoes);
  }
}

}  // namespace
}  // namespace zorvia
