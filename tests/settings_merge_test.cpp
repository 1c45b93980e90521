/*
 * Checks what a load and a save do to a real settings file, above all when something else writes
 * to it in between. The merge tests share one sequence: write a file, load it into EditorFields
 * while keeping a StoredSettings, edit the fields, perhaps write an entry directly, then save with
 * that same StoredSettings and a callback that settles conflicts. The order matters, as a write
 * made before the load would belong to the starting state. Later tests use the LoadFile and
 * SaveTyped helpers on a file in a scratch folder, and one runs two threads against the save lock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/file_guard.hpp"
#include "settings/profile_store.hpp"
#include "settings/settings_merge.hpp"
#include "settings_session.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Gives each action an id equal to its index, so a stored number, a selection and a name can be
// matched by eye: sos_f5=3 is entry 3, "Action 3".
ActionList MergeActions() {
  ActionList actions;
  actions[0] = {"(none)", 0};
  for (std::size_t i = 1; i < actions.size(); ++i) {
    actions[i] = {"Action " + std::to_string(i), static_cast<std::int16_t>(i)};
  }
  return actions;
}

// Reads through a new ProfileStore, so the check sees what is in the file and not what the fields
// hold. An absent entry comes back as "(missing)", which no case expects, so a lost key fails the
// comparison.
std::string Entry(const std::string& path, const char* section, const char* key) {
  return ProfileStore().ReadProfileString(section, key, "(missing)", 1000, path);
}

// One setting through a load, the player's edit, another program's write and a save.
struct MergeCase {
  const char* name;
  const char* section;
  const char* key;
  // Runs after the load, so whatever it changes differs from the remembered values and counts as
  // the player's edit.
  void (*edit)(EditorFields& fields);  // null: the player leaves it alone
  const char* outside;                 // what another program writes after the load; null: nothing
  ConflictAnswer answer;               // what the player answers if asked
  const char* written;                 // the entry after the save
  std::string (*shown)(const EditorFields& fields);
  const char* shownValue;  // what the window shows after the save
  // True only in the cases where both sides changed the same entry to different values. The
  // callback must run in those and stay unused in the others.
  bool asked;
};

std::string Screenshot(const EditorFields& fields) { return fields.Text24; }
std::string Fading(const EditorFields& fields) { return std::to_string(fields.FadeCheck); }
// Prints the whole swatch as one decimal number, so a wrong value in a neighbouring byte shows up
// as well as one in the byte under test.
std::string Yells(const EditorFields& fields) { return std::to_string(fields.Command8[2]); }
void TypeTwenty(EditorFields& fields) { fields.Text24 = "20"; }
void TypeThirteen(EditorFields& fields) { fields.Text24 = "13"; }
// Sets the middle byte, which is the green entry, and leaves red and blue at the 0 they were
// loaded with.
void YellsGreen(EditorFields& fields) { fields.Command8[2] = 0x00FF00; }

constexpr ConflictAnswer kMine = ConflictAnswer::kKeepMine;
// The screenshot cases start from the stored 12: the player's value is 20 or 13, the other
// program's is 13. In SwatchBytesApart the file's red 7 joins the player's green 255, giving
// 0x07FF00, which is 7 * 65536 + 255 * 256 = 524032.
const MergeCase kMergeCases[] = {
    {"NeitherChanged", "display", "screenshot", nullptr, nullptr, kMine, "12", Screenshot, "12",
     false},
    {"OnlyAnotherProgram", "display", "screenshot", nullptr, "13", kMine, "13", Screenshot, "13",
     false},
    {"OnlyThePlayer", "display", "screenshot", TypeTwenty, nullptr, kMine, "20", Screenshot, "20",
     false},
    {"BothTheSame", "display", "screenshot", TypeThirteen, "13", kMine, "13", Screenshot, "13",
     false},
    {"BothKeepMine", "display", "screenshot", TypeTwenty, "13", kMine, "20", Screenshot, "20",
     true},
    {"BothKeepTheFiles", "display", "screenshot", TypeTwenty, "13", ConflictAnswer::kKeepFile, "13",
     Screenshot, "13", true},
    {"BothCancelled", "display", "screenshot", TypeTwenty, "13", ConflictAnswer::kCancel, "13",
     Screenshot, "20", true},
    {"CheckOnlyAnotherProgram", "Eye Candy", "Fading", nullptr, "1", kMine, "1", Fading, "1",
     false},
    // Another byte of the same swatch: the player's green and the other program's red both stay.
    {"SwatchBytesApart", "Chat Colours", "colour2_red", YellsGreen, "7", kMine, "7", Yells,
     "524032", false},
};

class MergeRulesTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRulesTest, SaveWritesShowsAndAsksAsTheRulesSay) {
  const MergeCase& c = GetParam();
  const ActionList actions = MergeActions();
  const ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini,
             "[display]\r\nscreenshot=12\r\n[Eye Candy]\r\nFading=0\r\n"
             "[Chat Colours]\r\ncolour2_red=0\r\nColour2_green=0\r\nColour2_blue=0\r\n");
  EditorFields fields;
  // Keeps what the file held at this moment. The save needs it as the third value: without it, a
  // difference between field and file could not be put down to the player or to the other program.
  StoredSettings stored = LoadSettingsRemembered(fields, actions, ini);
  if (c.edit != nullptr) {
    c.edit(fields);
  }
  if (c.outside != nullptr) {
    // Writes straight to the file, past the fields and the remembered values, just as a second
    // program would.
    ASSERT_EQ(ProfileStore().WriteProfileString(c.section, c.key, c.outside, ini), std::nullopt);
  }
  bool asked = false;
  const MergedSave saved =
      SaveSettingsMerged(fields, actions, ini, stored, [&](const std::vector<Conflict>& conflicts) {
        // Set inside the callback, so it stays false when the save settles everything by itself.
        // That is how the cases without a conflict are told apart.
        asked = true;
        // Every case that asks is the screenshot one with 20 typed against 13 in the file, so one
        // fixed expectation serves them all. The player's value comes before the file's.
        EXPECT_EQ(conflicts, (std::vector<Conflict>{{"Current screenshot number", "20", "13"}}));
        return c.answer;
      });
  EXPECT_EQ(saved.failed, std::nullopt);
  // A cancel is a result of its own and not a failure, so saved.failed is still empty in that
  // case.
  EXPECT_EQ(saved.cancelled, c.answer == ConflictAnswer::kCancel && c.asked);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(Entry(ini, c.section, c.key), c.written);
  // After a cancel the window and the file differ on purpose: the player's 20 stays in the field
  // while the file keeps 13. In the other cases both end up with the same value.
  EXPECT_EQ(c.shown(fields), c.shownValue);
}

INSTANTIATE_TEST_SUITE_P(EachCase, MergeRulesTest, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& param) {
                           return std::string(param.param.name);
                         });

// The question names each setting both changed with both values as the window shows them: a
// hotkey by its action's name, a swatch by the entry's byte.
TEST(SaveSettingsMerged, AsksWithBothValuesOfEachSetting) {
  const ActionList actions = MergeActions();
  const ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini,
             "[Active Skill Layer]\r\nPickpocket=4\r\n[display]\r\nscreenshot=12\r\n"
             "[hotkeys]\r\nsos_f5=1\r\n[Chat Colours]\r\ncolour6_red=0\r\n");
  EditorFields fields;
  StoredSettings stored = LoadSettingsRemembered(fields, actions, ini);
  // Three edits of three kinds. The swatch goes from 0 to 0xFF0000, which alters only its red
  // byte, so green and blue give no conflict although they belong to the same field.
  fields.Text1 = "77";
  fields.Combo1 = {2, "Action 2", {}};
  fields.Command8[6] = 0xFF0000;
  // The first element names std::tuple so that the list's type can be deduced, and the braced ones
  // after it convert to that type.
  for (const auto& [section, key, value] : {std::tuple{"Active Skill Layer", "Pickpocket", "5"},
                                            {"hotkeys", "sos_f5", "3"},
                                            {"Chat Colours", "colour6_red", "5"}}) {
    ASSERT_EQ(ProfileStore().WriteProfileString(section, key, value, ini), std::nullopt);
  }
  std::vector<Conflict> asked;
  const MergedSave saved =
      SaveSettingsMerged(fields, actions, ini, stored, [&](const std::vector<Conflict>& conflicts) {
        asked = conflicts;
        return ConflictAnswer::kKeepFile;
      });
  EXPECT_EQ(saved.failed, std::nullopt);
  // Screenshot is absent because neither side touched it. The file's hotkey value 3 is shown as
  // "Action 3", and the red byte of 0xFF0000 as 255.
  EXPECT_EQ(asked, (std::vector<Conflict>{{"Pickpocket", "77", "5"},
                                          {"F5", "Action 2", "Action 3"},
                                          {"Whisper (red)", "255", "5"}}));
  // Keeping the file's values also has to bring them into the window, so the typed 77 gives way to
  // 5.
  EXPECT_EQ(fields.Text1, "5");
}

// A stored value longer than its field holds, of each kind: left as it stands unless edited.
struct LongValueCase {
  const char* kind;
  const char* section;
  const char* key;
  char filler;                         // the value: a leading digit, then this character
  void (*edit)(EditorFields& fields);  // the player's edit
  const char* typed;                   // the entry that edit writes
};

// Each edit has to differ from what the load made of the long value, or it would not count as one.
// The colour case loads a huge number, which is held at 255, and sets red to 5; the check case
// loads a value starting with 1 and clears the tick.
const LongValueCase kLongValueCases[] = {
    {"Text", "Active Skill Layer", "Snooping", 'a',
     [](EditorFields& fields) { fields.Text11 = "typed"; }, "typed"},
    // 9 and more nines match no action: a value the editor otherwise keeps as it stood.
    {"Hotkey", "hotkeys", "sos_f5", '9', [](EditorFields& fields) { fields.Combo1.selection = 3; },
     " 3"},
    {"Check", "display", "clearview", '0', [](EditorFields& fields) { fields.CVCheck = 0; }, " 0"},
    {"Colour", "Chat Colours", "colour0_red", '0',
     [](EditorFields& fields) { fields.Command8[0] = 0x050000; }, " 5"},
};

class LongValueTest : public ::testing::TestWithParam<LongValueCase> {};

TEST_P(LongValueTest, UneditedStaysByteForByteAndEditedIsWrittenAsTyped) {
  const LongValueCase& c = GetParam();
  const ActionList actions = MergeActions();
  // A field holds 99 characters, so 99 is the longest value that fits, 100 the first that is cut
  // and 150 one well past the limit.
  for (const std::size_t length : {99, 100, 150}) {
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (edited ? " edited" : " unedited"));
      const ScratchDir dir;
      const std::string ini = dir.File("zorvia.ini");
      // Filler 'a' makes the whole value a's; the other fillers follow a leading 1. For clearview
      // and length 99 that is clearview=1 and then 98 zeros.
      const std::string line = std::string(c.key) + "=" + (c.filler == 'a' ? "a" : "1") +
                               std::string(length - 1, c.filler);
      WriteBytes(ini, "[" + std::string(c.section) + "]\r\n" + line + "\r\n");
      EditorFields fields;
      StoredSettings stored = LoadSettingsRemembered(fields, actions, ini);
      if (edited) {
        c.edit(fields);
      }
      // Nothing writes to the file between load and save, so there is no conflict to ask about and
      // the callback is left empty.
      ASSERT_EQ(SaveSettingsMerged(fields, actions, ini, stored, {}).failed, std::nullopt);
      const std::string after = ReadBytes(ini);
      const std::string expected = edited ? std::string(c.key) + "=" + c.typed : line;
      // The line breaks on both sides make this a match of the whole line. Without them, a value
      // that had been cut or had something added could still match in part.
      EXPECT_NE(after.find("\r\n" + expected + "\r\n"), std::string::npos) << after;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, LongValueTest, ::testing::ValuesIn(kLongValueCases),
                         [](const ::testing::TestParamInfo<LongValueCase>& param) {
                           return std::string(param.param.kind);
                         });

// UTF-16LE units of ASCII text.
std::string Utf16Of(const std::string& ascii) {
  std::string units;
  for (const char c : ascii) {
    units += c;
    units += '\0';
  }
  return units;
}

// A UTF-16 file whose value holds a lone surrogate half, which the editor shows as U+FFFD: a save
// that leaves the setting alone leaves the game's value; an edit is written as typed.
TEST(InexactValue, UneditedStaysUnitForUnitAndEditedIsWrittenAsTyped) {
  const ActionList actions = MergeActions();
  // The length is given because the first byte is NUL; without it the string would end at once and
  // be empty.
  const std::string lone("\x00\xD8", 2);  // U+D800 with no second half
  const std::string entry = Utf16Of("Snooping=a") + lone + Utf16Of("b\r\n");
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "unedited");
    const ScratchDir dir;
    const std::string ini = dir.File("zorvia.ini");
    // The two leading bytes are the UTF-16LE byte order mark, which tells the reader how to decode
    // what follows.
    WriteBytes(ini, "\xFF\xFE" + Utf16Of("[Active Skill Layer]\r\n") + entry +
                        Utf16Of("Pickpocket=4\r\n"));
    EditorFields fields;
    StoredSettings stored = LoadSettingsRemembered(fields, actions, ini);
    EXPECT_EQ(fields.Text11, "a\uFFFDb");
    // Gives the save something to write. With no change at all the file could be left alone, and
    // the unedited case would prove nothing about how the odd value comes through a rewrite.
    fields.Text1 = "5";  // another setting changes
    if (edited) {
      fields.Text11 = "typed";
    }
    ASSERT_EQ(SaveSettingsMerged(fields, actions, ini, stored, {}).failed, std::nullopt);
    const std::string after = ReadBytes(ini);
    EXPECT_NE(after.find(Utf16Of("Pickpocket=5\r\n")), std::string::npos);
    // Looks for the original bytes, lone half included. Had the shown text been written back, they
    // would have turned into U+FFFD and the search would fail.
    EXPECT_EQ(after.find(entry) != std::string::npos, !edited);
    EXPECT_EQ(after.find(Utf16Of("Snooping=typed\r\n")) != std::string::npos, edited);
  }
}

// Two holders of the lock for one file never overlap; the lock of another file is apart.
TEST(SaveLock, HoldersOfOneFileTakeTurns) {
  const ScratchDir dir;
  const ScratchDir other;
  const std::string ini = dir.File("zorvia.ini");
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  // Each round counts itself in while holding the lock. fetch_add returns the count before it, so
  // anything but 0 means the other thread was inside too.
  auto saver = [&] {
    for (int round = 0; round < 50; ++round) {
      Result<os::SaveLock> lock = os::SaveLock::Take(ini);
      ASSERT_TRUE(lock.ok());
      if (inside.fetch_add(1) != 0) {
        ++overlaps;
      }
      // Stretches the time the lock is held, so that two holders would be likely to meet if the
      // lock did not keep them apart.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // Must come before the end of the round, where the lock is given up; otherwise the next
      // holder could still find the count at 1.
      inside.fetch_sub(1);
    }
  };
  std::thread first(saver);
  std::thread second(saver);
  {
    // Held by neither of them for long: a lock on another folder's file is had at once.
    Result<os::SaveLock> elsewhere = os::SaveLock::Take(other.File("zorvia.ini"));
    EXPECT_TRUE(elsewhere.ok());
  }
  // Both threads use this function's locals by reference, so they have to end before the result is
  // read and the locals go.
  first.join();
  second.join();
  EXPECT_EQ(overlaps.load(), 0);
}

// The program's load and save over the real settings file.
class SettingsFileTest : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
  // Built from dir_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  const std::string ini_ = dir_.File("zorvia.ini");
  const ActionList actions_ = testing::TestActions();
};

TEST_F(SettingsFileTest, MissingFileLoadsDefaultsAndFirstSaveCreatesEveryKey) {
  EditorFields fields;
  testing::LoadFile(fields, actions_, ini_);
  EXPECT_EQ(fields.Text1, "strange");
  EXPECT_EQ(fields.Combo1.selection, 0);
  // The returned Status converts to true when it carries an error, so a successful save reads as
  // false here and below.
  ASSERT_FALSE(testing::SaveTyped(fields, actions_, ini_));

  const std::string written = testing::ReadBytes(ini_);
  // An entry that was not in the file is created under the lower-case key the save uses; an
  // existing one keeps its own spelling, as the next test shows.
  EXPECT_THAT(written, HasSubstr("[Active Skill Layer]\r\npickpocket=strange\r\n"));
  EXPECT_THAT(written, HasSubstr("sos_f5= 0\r\n"));
  EditorFields again;
  testing::LoadFile(again, actions_, ini_);
  EXPECT_EQ(again, fields);
}

TEST_F(SettingsFileTest, LoadSaveLoadGivesTheSameFieldsAndKeepsForeignLines) {
  // Section and key names differ in letter case from the ones the passes use, and values carry
  // blanks or quotes, so the load has to match and trim them. Gamma and [Network] belong to no
  // field and must come through unchanged.
  const std::string original =
      "; the game's own settings\r\n"
      "[Display]\r\nClearView=1\r\nWidth=800\r\nHeight=600\r\nScreenshot=41\r\nGamma=3\r\n"
      "[Active Skill Layer]\r\nPickpocket=12\r\nMana Thief=  7  \r\nCarpentry=\"3\"\r\n"
      "[HotKeys]\r\nsos_f5=7\r\nsos_shiftf5=1025\r\nsos_f6=4096\r\n"
      "[Chat Colours]\r\ncolour0_red=255\r\nColour0_green=128\r\nColour0_blue=0\r\n"
      "[Network]\r\nServer=play.example\r\n";
  testing::WriteBytes(ini_, original);
  EditorFields first;
  testing::LoadFile(first, actions_, ini_);
  EXPECT_EQ(first.CVCheck, 1);
  EXPECT_EQ(first.Text4, "7");
  EXPECT_EQ(first.Text15, "3");
  // Ids and list positions part ways here: id 1025 is entry 61. 4096 is no entry's id, so Combo3
  // gets selection -1 and keeps the text.
  EXPECT_EQ(first.Combo2.selection, 61);
  EXPECT_EQ(first.Combo3, (HotkeyField{-1, "4096", "4096"}));
  EXPECT_EQ(first.Command8[0], 0x00FF8000U);  // "_red" is the high byte

  ASSERT_FALSE(testing::SaveTyped(first, actions_, ini_));
  EditorFields second;
  testing::LoadFile(second, actions_, ini_);
  EXPECT_EQ(second, first);

  const std::string written = testing::ReadBytes(ini_);
  EXPECT_THAT(written, HasSubstr("; the game's own settings\r\n[Display]\r\nClearView= 1\r\n"));
  EXPECT_THAT(written, HasSubstr("Gamma=3\r\n"));
  EXPECT_THAT(written, HasSubstr("Pickpocket=12\r\n"));  // the key keeps its spelling
  EXPECT_THAT(written, HasSubstr("sos_f6=4096\r\n"));
  EXPECT_THAT(written, HasSubstr("[Network]\r\nServer=play.example\r\n"));
  EXPECT_EQ(written.find("pickpocket"), std::string::npos);  // no second entry in lower case
}

TEST_F(SettingsFileTest, UnknownHotkeyValueTheReaderWouldChangeIsSavedAsItStood) {
  // Values whose quotes or outer blanks the reader's rules would lose if written bare.
  using namespace std::string_view_literals;
  // The sv suffix matters in the third row: it keeps the characters after the NUL, which a plain C
  // string would drop before they reached the file.
  const struct {
    std::string_view stored;
    std::string_view shown;
    bool bytesKept;
  } kCases[] = {
      {"\" 2000 \""sv, " 2000 "sv, true},
      {"\"2000\t\""sv, "2000\t"sv, true},
      {"2000\t\0x"sv, "2000\t"sv, false},  // the value ends at the NUL, after the tab
  };
  for (const auto& c : kCases) {
    const std::string file = "[hotkeys]\r\nsos_f6=" + std::string(c.stored) + "\r\n";
    SCOPED_TRACE(c.stored);
    testing::WriteBytes(ini_, file);
    EditorFields fields;
    testing::LoadFile(fields, actions_, ini_);
    // Selection -1 marks a value that matches no action. Text and kept value are equal until the
    // player edits the text.
    EXPECT_EQ(fields.Combo3, (HotkeyField{-1, std::string(c.shown), std::string(c.shown)}));
    ASSERT_FALSE(testing::SaveTyped(fields, actions_, ini_));
    if (c.bytesKept) {
      EXPECT_THAT(testing::ReadBytes(ini_), HasSubstr(file));
    }
    EditorFields again;
    testing::LoadFile(again, actions_, ini_);
    EXPECT_EQ(again, fields);
  }
}

TEST_F(SettingsFileTest, SavedTextReadsBackAsTheEditorHeldIt) {
  struct Case {
    std::string_view stored;  // in the file before
    std::string_view shown;   // in the editor after the load
    std::string_view saved;   // in the file after a save with no edit
  };
  // One outer pair of matching quotes, single or double, is taken off on load. The save puts
  // double quotes back where a bare value would lose its own outer quotes or blanks, so '5\v'
  // returns as "5\v". A lone or mismatched quote is ordinary text and stays bare.
  const Case cases[] = {
      {R"(""5"")", R"("5")", R"(""5"")"},
      {R"(" 5 ")", " 5 ", R"(" 5 ")"},
      {"\"\t5\"", "\t5", "\"\t5\""},
      {"'5\v'", "5\v", "\"5\v\""},
      {R"("'x'")", "'x'", R"("'x'")"},
      {R"("x')", R"("x')", R"("x')"},
      {R"(")", R"(")", R"(")"},
      {"", "", ""},
      {R"( a "b" c )", R"(a "b" c)", R"(a "b" c)"},
      {"''", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    testing::WriteBytes(
        ini_, "[Active Skill Layer]\r\nPickpocket=" + std::string(c.stored) + "\r\n; next\r\n");
    EditorFields fields;
    testing::LoadFile(fields, actions_, ini_);
    EXPECT_EQ(fields.Text1, c.shown);
    ASSERT_FALSE(testing::SaveTyped(fields, actions_, ini_));
    // The new telekenesis entry lands directly below Pickpocket, above the comment line. Including
    // it in the match also fixes where the saved value ends.
    EXPECT_THAT(testing::ReadBytes(ini_),
                HasSubstr("[Active Skill Layer]\r\nPickpocket=" + std::string(c.saved) +
                          "\r\ntelekenesis=strange\r\n"));
    EditorFields again;
    testing::LoadFile(again, actions_, ini_);
    EXPECT_EQ(again, fields);
  }
}

TEST_F(SettingsFileTest, FailedSaveChangesNothingAndSaysSo) {
  EditorFields fields;
  testing::LoadFile(fields, actions_, ini_);
  fields.Text1 = "9";
  // A folder where the file should be cannot be read; in a missing folder nothing can be created.
  std::filesystem::create_directory(ini_);
  const std::string missing = dir_.File("missing/zorvia.ini");
  for (const std::string& path : {ini_, missing}) {
    SCOPED_TRACE(path);
    const Status failed = testing::SaveTyped(fields, actions_, path);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->what, "Could not save the settings file; nothing in it was changed");
    EXPECT_EQ(failed->path, path);
    EXPECT_FALSE(failed->reason.empty());
  }
  EXPECT_TRUE(std::filesystem::is_directory(ini_));
  // A failed save must not leave a newly made parent folder behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

TEST_F(SettingsFileTest, SaveWithNothingChangedLeavesTheFileAlone) {
  EditorFields fields;
  testing::LoadFile(fields, actions_, ini_);
  ASSERT_FALSE(testing::SaveTyped(fields, actions_, ini_));
  const auto written = std::filesystem::last_write_time(ini_);
  // Moves the time back an hour, so that a second write would show even on a file system with
  // coarse time stamps.
  std::filesystem::last_write_time(ini_, written - std::chrono::hours(1));
  ASSERT_FALSE(testing::SaveTyped(fields, actions_, ini_));
  EXPECT_EQ(std::filesystem::last_write_time(ini_), written - std::chrono::hours(1));
}

TEST_F(SettingsFileTest, LongTextIsCutToNinetyNineCharacters) {
  testing::WriteBytes(ini_, "[Active Skill Layer]\nHealing=" + std::string(120, '9') + "\n");
  EditorFields fields;
  testing::LoadFile(fields, actions_, ini_);
  EXPECT_EQ(fields.Text8, std::string(99, '9'));
}

}  // namespace
}  // namespace zorvia
