#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "catalogues/catalogue_files.hpp"
#include "platform/files.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

using ::testing::HasSubstr;

// A catalogue file of 128-byte records, each holding `name` at `offset` padded with `pad`, and
// filler in every other byte so that a misplaced name field shows.
std::string Catalogue(const std::vector<std::string>& names, std::size_t offset, std::size_t width,
                      char pad = ' ') {
  std::string bytes;
  for (const std::string& name : names) {
    std::string record(kRecordLength, 'x');
    std::string field = name;
    field.resize(width, pad);
    record.replace(offset, width, field);
    bytes += record;
  }
  return bytes;
}

std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(stem + " " + std::to_string(i));
  }
  return names;
}

class CatalogueTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
  std::string magic_ = dir_.File("magic.dat");
  std::string skills_ = dir_.File("skills.dat");
};

TEST_F(CatalogueTest, RecordOneIsTheFirstElementAndIdOne) {
  testing::WriteBytes(magic_, Catalogue(Numbered("Spell", 60), 4, 50));
  testing::WriteBytes(skills_, Catalogue(Numbered("Skill", 35), 0, 20, '\0'));
  const auto magic = ReadMagicFile(magic_);
  const auto skills = ReadSkillsFile(skills_);
  ASSERT_TRUE(magic.ok());
  ASSERT_TRUE(skills.ok());
  const ActionList actions = BuildActionList(magic.value(), skills.value());

  EXPECT_EQ(actions[0].name, "(none)");
  EXPECT_EQ(actions[0].id, 0);
  for (int i = 1; i <= 60; ++i) {
    EXPECT_EQ(actions[static_cast<std::size_t>(i)].name, "Spell " + std::to_string(i));
    EXPECT_EQ(actions[static_cast<std::size_t>(i)].id, i);
  }
  for (int j = 0; j < 35; ++j) {
    EXPECT_EQ(actions[static_cast<std::size_t>(61 + j)].name, "Skill " + std::to_string(j + 1));
    EXPECT_EQ(actions[static_cast<std::size_t>(61 + j)].id, 1025 + j);
  }
  EXPECT_EQ(IndexOfId(actions, 1025), 61);
  EXPECT_EQ(IndexOfId(actions, 1024), std::nullopt);
  EXPECT_EQ(IndexOfId(actions, 7.5), std::nullopt);
}

TEST_F(CatalogueTest, ShortFilesGiveEmptyNamesAndLongFilesAreCut) {
  std::string magic = Catalogue(Numbered("Spell", 3), 4, 50);
  magic += std::string(70, 'y');  // part of a fourth record
  testing::WriteBytes(magic_, magic);
  testing::WriteBytes(skills_, Catalogue(Numbered("Skill", 40), 0, 20));
  const auto records = ReadMagicFile(magic_);
  ASSERT_TRUE(records.ok());
  const auto skills = ReadSkillsFile(skills_);
  ASSERT_TRUE(skills.ok());
  const ActionList actions = BuildActionList(records.value(), skills.value());

  EXPECT_EQ(actions[3].name, "Spell 3");
  EXPECT_EQ(actions[4].name, std::string(50, 'y'));  // the cut-off record still has its name bytes
  EXPECT_EQ(actions[5].name, "");
  EXPECT_EQ(actions[60].name, "");
  EXPECT_EQ(actions[60].id, 60);
  EXPECT_EQ(actions[95].name, "Skill 35");
}

TEST_F(CatalogueTest, UnreadableFileIsAnErrorNamingThePathAndReason) {
  struct Case {
    std::string path;
    std::string reason;
  };
  std::filesystem::create_directory(dir_.File("folder.dat"));
#ifdef _WIN32
  // Windows' own texts, for the codes it gives: a missing file, a folder (which it refuses to
  // open as a file) and a missing folder on the way.
  constexpr int kFileNotFound = 2;
  constexpr int kAccessDenied = 5;
  constexpr int kPathNotFound = 3;
  const Case cases[] = {{dir_.File("missing.dat"), os::SystemReason(kFileNotFound)},
                        {dir_.File("folder.dat"), os::SystemReason(kAccessDenied)},
                        {dir_.File("nowhere/magic.dat"), os::SystemReason(kPathNotFound)}};
#else
  const Case cases[] = {{dir_.File("missing.dat"), "No such file or directory"},
                        {dir_.File("folder.dat"), "Is a directory"},
                        {dir_.File("nowhere/magic.dat"), "No such file or directory"}};
#endif
  for (const Case& c : cases) {
    ASSERT_FALSE(c.reason.empty());
    const auto result = ReadMagicFile(c.path);
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_EQ(result.error().path, c.path);
    EXPECT_EQ(result.error().reason, c.reason);
    EXPECT_THAT(result.error().what, HasSubstr("spell catalogue"));
  }
  EXPECT_THAT(ReadSkillsFile(dir_.File("missing.dat")).error().what, HasSubstr("skill catalogue"));
}

TEST(DisplayName, TrimsBlanksThenEndsBeforeTheFirstNul) {
  struct Case {
    std::string field;
    std::string shown;
  };
  const Case cases[] = {
      {"Fireball" + std::string(42, ' '), "Fireball"},
      {std::string("Fireball") + std::string(42, '\0'), "Fireball"},
      {"   Frost Nova   ", "Frost Nova"},
      {std::string("  Mend \0\0", 9), "Mend "},  // the NUL ends the trim, the blank before it stays
      {std::string("\0Hidden", 7), ""},
      {std::string(50, ' '), ""},
      {"Caf\xE9 \x93Spell\x94", "Caf\u00e9 \u201cSpell\u201d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayName(c.field), c.shown);
  }
}

TEST(ActionList, BlankAndDuplicateRecordsKeepTheirPlaceAndId) {
  MagicRecords magic{};
  SkillRecords skills{};
  const std::string heal = "Heal";
  std::copy(heal.begin(), heal.end(), magic[0].bytes.begin() + 4);
  std::copy(heal.begin(), heal.end(), magic[1].bytes.begin() + 4);
  const ActionList actions = BuildActionList(magic, skills);
  EXPECT_EQ(actions[1].name, "Heal");
  EXPECT_EQ(actions[2].name, "Heal");
  EXPECT_NE(actions[1].id, actions[2].id);
  EXPECT_EQ(actions[3].name, "");
  EXPECT_EQ(actions[61].id, 1025);
}

// What a name typed into a hotkey box is taken as, and what typing it completes it to.
TEST(ActionList, TypedNamesMatchInAnyLetterCaseAndCompleteFromTheList) {
  ActionList actions;
  const char* const names[] = {"(none)",     "Fire",       "FIRE",    "Bartering", "\u00c9clair",
                               "Root Snare", "Root Snare", "Skill 3", "Skill 30"};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    actions[i].name = i < std::size(names) ? names[i] : "Spell " + std::to_string(i);
  }
  struct Case {
    const char* typed;
    std::optional<std::size_t> entry;  // nothing: refused
    std::vector<std::string> couldBe;  // the names a refused text matches in another case
    std::optional<std::string> completed;
  };
  const Case cases[] = {
      {"Bartering", 3, {}, "Bartering"},
      {"bARTERING", 3, {}, "Bartering"},        // another letter case, shown in the entry's own
      {"bart", std::nullopt, {}, "Bartering"},  // a unique beginning, completed
      {"(NONE)", 0, {}, "(none)"},
      {"\u00e9CLAIR", 4, {}, "\u00c9clair"},  // Latin-1 letters have cases too
      {"Fire", 1, {}, "Fire"},                // exactly one of two names
      {"FIRE", 2, {}, "FIRE"},
      {"fir", std::nullopt, {}, "fire"},                 // either of the two: as typed
      {"fire", std::nullopt, {"Fire", "FIRE"}, "fire"},  // names differing only in case
      {"root snare", 5, {}, "Root Snare"},               // one name held twice: the first
      {"skill 3", 7, {}, "Skill 3"},                     // a whole name before a longer one
      {"Nothing Such", std::nullopt, {}, std::nullopt},  // unknown
      {"", std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const NameMatch match = MatchName(actions, c.typed);
    EXPECT_EQ(match.entry, c.entry);
    EXPECT_EQ(match.names, c.couldBe);
    EXPECT_EQ(CompleteName(actions, c.typed), c.completed);
  }
}

}  // namespace
}  // namespace zorvia
