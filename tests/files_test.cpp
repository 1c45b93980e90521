// The file layer's whole-file read and replace on both systems: a read sized from the file gives
// exactly its bytes up to the limit, a replace given its content in pieces writes them in order,
// however many there are, and what the next read does with a killed in-place save's journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cache_in.hpp"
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

// The journal of a killed or cut-off in-place save, as written for `record` and `fresh`.
std::string JournalText(const os::detail::JournalRecord& record, std::string_view fresh) {
  std::string storage;
  const std::string_view pieces[] = {fresh};
  std::string text;
  for (const std::string_view piece : os::detail::JournalPieces(record, pieces, storage)) {
    text += piece;
  }
  return text;
}

// A killed in-place save's journal against the file it finds: the old content goes back only
// into a file that the save itself left part old, part new (or cleared where it shrank); a file
// another program wrote since is kept, with the old content beside it and a word to the player;
// the journal goes only once no good copy depends on it.
// The link rule both systems keep, over owners as either system names them (a number here).
TEST(ForeignLink, FollowsOnlyLinksOfTheUserOrOfTheTargetsOwner) {
  struct Row {
    const char* name;
    std::vector<int> links;
    std::vector<int> running;
    int target;
    std::optional<std::size_t> refused;
  };
  const Row rows[] = {
      {"the user's link to another's file", {1}, {1}, 2, std::nullopt},
      {"the file owner's link", {2}, {1}, 2, std::nullopt},
      {"a third user's link", {3}, {1}, 2, 0},
      {"a third user's link after the user's", {1, 3}, {1}, 2, 1},
      {"the user's other owner (an administrator's group)", {5}, {1, 5}, 2, std::nullopt},
      {"the user's own file through a third user's link", {3}, {1, 5}, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::detail::ForeignLink<int>(row.links, row.running, row.target), row.refused);
  }
  EXPECT_EQ(os::detail::ForeignLinkReason("/g/zorvia.ini", "/x/y"),
            "\"/g/zorvia.ini\" is a link to \"/x/y\" that another user made; it is not followed");
}

TEST(SettleJournal, DecidesFromTheRecordAlone) {
  const std::string old = "[a]\nk=1\nx=old\n";
  const std::string fresh = "[a]\nk=2\n";
  const std::string target = "/games/zorvia/zorvia.ini";
  os::detail::JournalRecord record;
  record.target = target;
  record.fileId = 7;
  record.written = {990, 0};
  record.writesEndBy = {1000, 0};
  record.old = old;
  const std::string journal = JournalText(record, fresh);
  std::string damaged = journal;
  damaged[damaged.size() / 2] ^= 0x20;
  os::detail::JournalRecord elsewhere = record;
  elsewhere.target = "/games/other/zorvia.ini";
  const auto inTime = [](std::string bytes) {
    return os::detail::FileNow{std::move(bytes), 7, {995, 0}};
  };
  const auto late = [](std::string bytes) {
    return os::detail::FileNow{std::move(bytes), 7, {1001, 0}};
  };
  const std::string mixed = fresh + old.substr(fresh.size());
  enum class Kept { kNothing, kOld, kJournal };
  struct Case {
    const char* name;
    std::optional<std::string> journal;
    std::optional<os::detail::FileNow> file;  // nothing: it cannot be read
    bool putBack;
    Kept kept;
    bool journalGoes;
    bool told;
    bool putBackWorks = true;
    bool keepWorks = true;
  };
  const Case cases[] = {
      {"new", journal, inTime(fresh), false, Kept::kNothing, true, false},
      {"old", journal, inTime(old), false, Kept::kNothing, true, false},
      {"new, written later", journal, late(fresh), false, Kept::kNothing, true, false},
      {"new padded with zeros", journal,
       inTime(fresh + std::string(old.size() - fresh.size(), '\0')), true, Kept::kNothing, true,
       false},
      {"new, then old", journal, inTime(mixed), true, Kept::kNothing, true, false},
      {"old cut to the new length", journal, inTime(old.substr(0, fresh.size())), true,
       Kept::kNothing, true, false},
      {"new, zeros, then old", journal, inTime(fresh + std::string(2, '\0') + old.substr(10)), true,
       Kept::kNothing, true, false},
      {"putting back fails", journal, inTime(mixed), true, Kept::kNothing, false, false, false},
      {"another program's bytes", journal, inTime("[a]\nk=3\n"), false, Kept::kOld, true, true},
      {"another program's length", journal, inTime(old + "y=1\n"), false, Kept::kOld, true, true},
      {"the save's bytes, written after its time", journal, late(mixed), false, Kept::kOld, true,
       true},
      {"another file under the name", journal, os::detail::FileNow{mixed, 8, {995, 0}}, false,
       Kept::kOld, true, true},
      {"the copy cannot be made", journal, inTime("[a]\nk=3\n"), false, Kept::kOld, false, false,
       true, false},
      {"a damaged journal", damaged, inTime(mixed), false, Kept::kJournal, true, true},
      {"a journal cut short", journal.substr(0, journal.size() - 1), inTime(mixed), false,
       Kept::kNothing, true, false},
      {"a journal cut in its header", journal.substr(0, 40), inTime(mixed), false, Kept::kNothing,
       true, false},
      {"an empty journal", std::string(), inTime(mixed), false, Kept::kNothing, true, false},
      {"another path's journal", JournalText(elsewhere, fresh), inTime(mixed), false,
       Kept::kNothing, false, false},
      {"the file cannot be read", journal, std::nullopt, false, Kept::kNothing, false, false},
      {"the journal cannot be read", std::nullopt, inTime(mixed), false, Kept::kNothing, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> putBack;
    std::optional<std::string> kept;
    const os::detail::Settled settled = os::detail::SettleJournal(
        c.journal, target, [&] { return c.file; },
        [&](std::string_view bytes) {
          putBack = std::string(bytes);
          return c.putBackWorks;
        },
        [&](std::string_view bytes) -> std::optional<std::string> {
          kept = std::string(bytes);
          return c.keepWorks ? std::optional<std::string>("/cache/zorvia.ini.1.old") : std::nullopt;
        });
    EXPECT_EQ(putBack.has_value(), c.putBack);
    if (putBack) {
      EXPECT_EQ(*putBack, old);
    }
    EXPECT_EQ(kept, c.kept == Kept::kOld       ? std::optional(old)
                    : c.kept == Kept::kJournal ? c.journal
                                               : std::nullopt);
    EXPECT_EQ(settled.journalGoes, c.journalGoes);
    if (c.told) {
      EXPECT_NE(settled.notice.find(target), std::string::npos) << settled.notice;
      EXPECT_NE(settled.notice.find("/cache/zorvia.ini.1.old"), std::string::npos)
          << settled.notice;
    } else {
      EXPECT_EQ(settled.notice, "");
    }
  }
}

// The in-place write over steps that fail in turn, each system's steps being a file in memory
// here: whichever step fails (and, in a second round, every one after it, so that putting the old
// content back fails too), the file ends holding the new content and says saved, or the old
// and says unchanged; possibly damaged only when it holds neither. A shorter file is cut only
// after its new content was flushed, and no write starts once the journal's time is up.
TEST(WriteInPlaceSteps, EveryFailingStepLeavesTheOldOrTheNewContentAndSaysWhich) {
  struct Sizes {
    const char* name;
    std::string old;
    std::string fresh;
  };
  const Sizes sizes[] = {
      {"longer", "[s]\r\nk=1\r\n", "[s]\r\nk=a longer value\r\n; more\r\n"},
      {"shorter", "[s]\r\nk=a longer value\r\n; more\r\n", "[s]\r\nk=1\r\n"},
      {"the same length", "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n"},
  };
  struct Fake {
    std::string bytes;
    int calls = 0;
    int failAt = -1;
    bool failAfter = false;
    bool timeUp = false;
    std::vector<std::string> log;

    bool Fails(const std::string& what) {
      log.push_back(what);
      const int index = calls++;
      return index == failAt || (failAfter && failAt >= 0 && index > failAt);
    }
  };
  constexpr int kFailure = 5;
  for (const Sizes& size : sizes) {
    Fake fake;
    os::detail::InPlaceSteps steps;
    steps.takeRoom = [&](std::uint64_t, std::uint64_t newSize) {
      if (fake.Fails("room")) {
        return kFailure;
      }
      fake.bytes.resize(newSize, '\0');
      return 0;
    };
    steps.writeFromStart = [&](std::span<const std::string_view> pieces, bool guarded) {
      if (guarded && fake.timeUp) {
        return os::detail::kPastJournalTime;
      }
      std::string all;
      for (const std::string_view piece : pieces) {
        all += piece;
      }
      const bool fails = fake.Fails(guarded ? "write" : "put back");
      const std::size_t written = fails ? all.size() / 2 : all.size();  // a short write
      if (fake.bytes.size() < written) {
        fake.bytes.resize(written);
      }
      fake.bytes.replace(0, written, all, 0, written);
      return fails ? kFailure : 0;
    };
    steps.flush = [&] { return fake.Fails("flush") ? kFailure : 0; };
    steps.setLength = [&](std::uint64_t length) {
      if (fake.Fails("length " + std::to_string(length))) {
        return kFailure;
      }
      fake.bytes.resize(length, '\0');
      return 0;
    };
    steps.inTime = [&] { return !fake.timeUp; };
    steps.readBack = [&]() -> std::optional<std::string> { return fake.bytes; };
    const std::string_view pieces[] = {size.fresh};

    fake.bytes = size.old;
    ASSERT_EQ(os::detail::WriteInPlaceSteps(steps, size.old, pieces).end,
              os::detail::InPlaceEnd::kSaved)
        << size.name;
    EXPECT_EQ(fake.bytes, size.fresh) << size.name;
    const std::vector<std::string> clean = fake.log;
    if (size.fresh.size() < size.old.size()) {
      const auto cut =
          std::find(clean.begin(), clean.end(), "length " + std::to_string(size.fresh.size()));
      ASSERT_NE(cut, clean.end());
      EXPECT_NE(std::find(clean.begin(), cut, "flush"), cut) << "cut before the flush";
    }

    for (const bool failAfter : {false, true}) {
      for (int call = 0; call < static_cast<int>(clean.size()); ++call) {
        SCOPED_TRACE(std::string(size.name) + ", " + clean[call] + " (call " +
                     std::to_string(call) + ") fails" + (failAfter ? ", and all after it" : ""));
        fake = Fake{};
        fake.bytes = size.old;
        fake.failAt = call;
        fake.failAfter = failAfter;
        const os::detail::InPlaceResult result =
            os::detail::WriteInPlaceSteps(steps, size.old, pieces);
        EXPECT_EQ(result.failure, kFailure);
        switch (result.end) {
          case os::detail::InPlaceEnd::kSaved:
            ADD_FAILURE() << "said saved";
            break;
          case os::detail::InPlaceEnd::kUnchanged:
            EXPECT_EQ(fake.bytes, size.old);
            break;
          case os::detail::InPlaceEnd::kPossiblyDamaged:
            EXPECT_TRUE(failAfter);
            EXPECT_NE(fake.bytes, size.old);
            break;
        }
      }
    }

    SCOPED_TRACE(std::string(size.name) + ", the journal's time is up");
    fake = Fake{};
    fake.bytes = size.old;
    fake.timeUp = true;
    const os::detail::InPlaceResult late = os::detail::WriteInPlaceSteps(steps, size.old, pieces);
    EXPECT_EQ(late.end, os::detail::InPlaceEnd::kUnchanged);
    EXPECT_EQ(late.failure, os::detail::kPastJournalTime);
    EXPECT_EQ(fake.bytes, size.old);
    EXPECT_EQ(std::find(fake.log.begin(), fake.log.end(), "write"), fake.log.end());
  }
}

// The same decisions on disk, through the next read of the file: a journal planted as a killed
// or cut-off save leaves it, beside the file as that save, a power cut or another program left
// it. What the read gives, whether the journal stays, what is kept in the cache folder and what
// the player is told.
TEST(KilledInPlaceSave, NextReadSettlesItsJournalFromTheRecord) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "cache");
  const testing::CacheIn cache(dir.path() / "cache");
  const fs::path kept = dir.path() / "cache" / "zorvia-utilities";
  const std::string ini = dir.File("zorvia.ini");
  const std::string old = "[s]\r\nk=1\r\n; the game's own line\r\n";
  const std::string fresh = "[s]\r\nk=2\r\n";
  const std::string mixed = fresh + old.substr(fresh.size());
  enum class Planted { kWhole, kLate, kOtherFile, kDamaged };
  struct Row {
    const char* name;
    std::string file;
    Planted journal;
    std::string after;  // what the read gives
    std::string copy;   // what the cache folder keeps beside the journal (empty: nothing)
  };
  const Row rows[] = {
      {"new", fresh, Planted::kWhole, fresh, ""},
      {"old", old, Planted::kWhole, old, ""},
      {"new padded with zeros", fresh + std::string(old.size() - fresh.size(), '\0'),
       Planted::kWhole, old, ""},
      {"a mix of old and new", mixed, Planted::kWhole, old, ""},
      {"written by another program after the journal", "[s]\r\nk=3\r\n", Planted::kWhole,
       "[s]\r\nk=3\r\n", old},
      {"the save's own bytes, written after its time", mixed, Planted::kLate, mixed, old},
      {"another file under the name", mixed, Planted::kOtherFile, mixed, old},
      {"a damaged journal", mixed, Planted::kDamaged, mixed, "journal"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(kept);
    WriteBytes(ini, row.file);
    const auto place = os::detail::JournalPlaceOf(ini);
    ASSERT_TRUE(place);
    os::detail::JournalRecord record;
    record.target = place->fullPath;
    record.fileId = place->fileId + (row.journal == Planted::kOtherFile ? 1 : 0);
    record.written = place->now;
    record.writesEndBy = os::detail::WritesEndBy(place->now, old.size() + fresh.size());
    if (row.journal == Planted::kLate) {
      record.written.seconds -= 60;
      record.writesEndBy = {place->now.seconds - 50, 0};
    }
    record.old = old;
    std::string journal = JournalText(record, fresh);
    if (row.journal == Planted::kDamaged) {
      journal[journal.size() - 20] ^= 1;
    }
    WriteBytes(place->journal, journal);
    (void)os::TakeFileNotices();

    const os::ReadOutcome read = os::ReadWholeFile(ini);
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.bytes.view(), row.after);
    EXPECT_EQ(ReadBytes(ini), row.after);
    EXPECT_FALSE(fs::exists(place->journal));
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(kept)) {
      copies.push_back(entry.path().string());
    }
    const std::vector<std::string> notices = os::TakeFileNotices();
    if (row.copy.empty()) {
      EXPECT_TRUE(copies.empty());
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(ReadBytes(copies[0]), row.copy == "journal" ? journal : row.copy);
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_NE(notices[0].find(place->fullPath), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(copies[0]), std::string::npos) << notices[0];
  }
}

// The save's story over steps that each log their name and end as the row says: the order of
// the steps, which end each refusal or failure takes (a refusal writes an existing file in
// place, the temporary goes whenever it did not take the name) and what the save says.
TEST(SaveWithSteps, EachStepsEndLeadsWhereItShould) {
  using os::SaveState;
  using os::detail::StepEnd;
  struct Row {
    const char* name;
    bool exists;
    const char* step;  // the one that does not simply go on ("" for none)
    StepEnd end;
    SaveState given;  // in the step's outcome
    const char* log;
    SaveState said;
  };
  constexpr auto kGoOn = StepEnd::kGoOn;
  constexpr auto kInPlace = StepEnd::kInPlace;
  constexpr auto kChanged = StepEnd::kChanged;
  constexpr auto kFailed = StepEnd::kFailed;
  constexpr auto kSaved = SaveState::kSaved;
  constexpr auto kUnchanged = SaveState::kUnchanged;
  const Row rows[] = {
      {"replaced", true, "", kGoOn, kSaved,
       "inspect turn choose clean create give fill check place", kSaved},
      {"new file", false, "", kGoOn, kSaved, "inspect turn clean create give fill check place",
       kSaved},
      {"not confirmed", true, "place", kGoOn, SaveState::kNotConfirmed,
       "inspect turn choose clean create give fill check place", SaveState::kNotConfirmed},
      {"refused target", true, "inspect", kFailed, kUnchanged, "inspect", kUnchanged},
      {"changed before", true, "stamp", kChanged, kSaved, "inspect", SaveState::kFileChanged},
      {"created since read", false, "stamp", kChanged, kSaved, "inspect", SaveState::kFileChanged},
      {"no turn", true, "turn", kFailed, kUnchanged, "inspect turn", kUnchanged},
      {"in place only", true, "choose", kInPlace, kSaved, "inspect turn choose clean in-place",
       kSaved},
      {"folder refuses the temporary", true, "create", kInPlace, kUnchanged,
       "inspect turn choose clean create in-place", kSaved},
      {"folder refuses a new file", false, "create", kInPlace, kUnchanged,
       "inspect turn clean create", kUnchanged},
      {"temporary not made", true, "create", kFailed, kUnchanged,
       "inspect turn choose clean create", kUnchanged},
      {"owner not given", true, "give", kInPlace, kUnchanged,
       "inspect turn choose clean create give discard in-place", kSaved},
      {"disk full", true, "fill", kFailed, kUnchanged,
       "inspect turn choose clean create give fill discard", kUnchanged},
      {"written since the check", true, "check", kChanged, kSaved,
       "inspect turn choose clean create give fill check discard", SaveState::kFileChanged},
      {"place refused", true, "place", kInPlace, kUnchanged,
       "inspect turn choose clean create give fill check place discard in-place", kSaved},
      {"place refused, new file", false, "place", kInPlace, kUnchanged,
       "inspect turn clean create give fill check place discard", kUnchanged},
      {"written during the replace", true, "place", kChanged, kSaved,
       "inspect turn choose clean create give fill check place discard", SaveState::kFileChanged},
      {"not put back", true, "place", kFailed, SaveState::kPossiblyDamaged,
       "inspect turn choose clean create give fill check place discard",
       SaveState::kPossiblyDamaged},
  };
  const os::FileStamp read{true, 10, 1, 2, 3, 4};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string_view special = row.step;
    std::string log;
    const auto note = [&](const char* step) {
      log += log.empty() ? "" : " ";
      log += step;
    };
    const auto ends = [&](const char* step) {
      note(step);
      return special == step ? os::detail::StepResult{row.end, {row.given, step, ""}}
                             : os::detail::StepResult{};
    };
    os::detail::SaveSteps steps;
    steps.inspect = [&]() -> Result<os::detail::TargetFound> {
      note("inspect");
      if (special == "inspect") {
        return Error{"", "", "inspect"};
      }
      os::detail::TargetFound found{row.exists, row.exists ? read : os::FileStamp{}};
      if (special == "stamp") {
        found.stamp = row.exists ? os::FileStamp{true, 11, 1, 2, 3, 4} : read;
        found.exists = !row.exists;
      }
      return found;
    };
    steps.takeTurn = [&]() -> std::optional<std::string> {
      note("turn");
      return special == "turn" ? std::optional<std::string>("turn") : std::nullopt;
    };
    steps.inPlaceOnly = [&] {
      note("choose");
      return special == "choose";
    };
    steps.removeStaleTemporaries = [&] { note("clean"); };
    steps.createTemporary = [&] { return ends("create"); };
    steps.giveWhatTheFileIs = [&] { return ends("give"); };
    steps.fill = [&] { return ends("fill"); };
    steps.stillAsRead = [&] { return ends("check"); };
    steps.place = [&] { return ends("place"); };
    steps.discard = [&] { note("discard"); };
    steps.writeInPlace = [&] {
      note("in-place");
      return os::SaveOutcome{};
    };
    const std::optional<os::FileStamp> expected = row.exists ? read : os::FileStamp{};
    const os::SaveOutcome outcome = os::detail::SaveWithSteps(steps, expected);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(outcome.state, row.said) << outcome.reason;
    if (row.said == row.given && row.said != kSaved) {
      EXPECT_EQ(outcome.reason, special);  // the step's own reason reaches the caller
    }
  }
}

}  // namespace
}  // namespace zorvia
