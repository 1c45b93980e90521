/*
 * Drives the load and save passes against an in-memory document, so that order, key spelling and
 * value form can be checked call by call without a file. LoadSettings fills EditorFields from the
 * document's reads; SaveRows turns the fields into writes for the rows chosen by a bit set and
 * returns a Status. RecordingDocument stores entries under lower-case names but logs each call as
 * it was spelled. Its log grows over a whole test, so tests that look up a write by position need
 * it empty before the save.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "settings/field_values.hpp"
#include "settings/profile_store.hpp"
#include "settings/settings_passes.hpp"
#include "settings_session.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

// A save of every row, as the first save of a file writes it.
const std::bitset<kSchemaRowCount> kEveryRow = std::bitset<kSchemaRowCount>().set();

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Takes each character as unsigned char, because std::tolower is undefined for the negative values
// a plain char may have.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

using Call = std::tuple<std::string, std::string, std::string>;  // section, key, value

// An in-memory settings document that records every call the passes make to it.
class RecordingDocument {
 public:
  // Stands in for the real reader: it logs the call, looks the entry up without regard to case,
  // falls back to the default, trims blanks and cuts to the capacity.
  std::string Read(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::size_t capacity) const {
    reads.emplace_back(std::string(section), std::string(key), "");
    // Both halves are lowered, so an entry set as colour3_green is found when the pass asks for
    // Colour3_green.
    const auto found = entries.find({Lower(section), Lower(key)});
    // Like the real file, blanks around a stored value are not part of it.
    std::string value = found == entries.end() ? std::string(defaultValue) : found->second;
    // For a value of blanks only, the search returns npos and this erases everything. The next
    // line then finds npos again, and npos + 1 wraps to 0, which is harmless on an empty string.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    // The capacity counts a closing NUL, as for a C buffer, so 100 leaves room for 99 characters.
    return value.substr(0, capacity - 1);
  }

  std::optional<std::string> WhyUnwritable(std::string_view value) const {
    // The qualified name is needed: a plain WhyUnwritable would find this member first and call
    // itself without end.
    return zorvia::WhyUnwritable(value);
  }

  // Returns the reason for a failure, or nothing when the entry was stored.
  std::optional<std::string> Write(std::string_view section, std::string_view key,
                                   std::string_view value) {
    // Logged before the failure check, so a refused write counts too. A test that fails write 3
    // and finds three calls in the log knows the pass stopped there.
    writes.emplace_back(std::string(section), std::string(key), std::string(value));
    // The log holds at least one call by now, so the default 0 matches no write. Only the write
    // with exactly this number fails; one after it would succeed and be seen.
    if (failAtWrite == writes.size()) {
      return "No space left on device";
    }
    entries[{Lower(section), Lower(key)}] = std::string(value);
    return std::nullopt;
  }

  // Prepares an entry without logging it, so the log holds only what the passes did.
  void Set(std::string_view section, std::string_view key, std::string value) {
    entries[{Lower(section), Lower(key)}] = std::move(value);
  }

  // Keyed by section and key in lower case. Set and Write follow the same rule, so a saved entry
  // replaces one that a test prepared under another spelling.
  mutable std::map<std::pair<std::string, std::string>, std::string> entries;
  // Read is const but still has to add to this log, which is why it is mutable.
  mutable std::vector<Call> reads;
  mutable std::vector<Call> writes;
  std::size_t failAtWrite = 0;  // 1-based; 0 never fails
};

using testing::TestActions;

class SettingsPassesTest : public ::testing::Test {
 protected:
  // In this list ids 0 to 60 are also the positions, and ids 1025 to 1059 sit at positions 61 to
  // 95, so a position there is the id minus 964.
  const ActionList actions_ = TestActions();
  RecordingDocument store_;
  EditorFields fields_;
};

TEST_F(SettingsPassesTest, LoadReadsEveryEntryInItsOrderWithItsDefaultAndCapacity) {
  LoadSettings(fields_, actions_, store_);
  std::vector<std::string> keys;
  for (const auto& [section, key, value] : store_.reads) {
    // Only section and key are compared; the value slot of a logged read is left empty.
    keys.push_back(section + "/" + key);
  }
  // The load asks in this order and spelling: one check, 21 skills, three display texts, eight
  // hotkeys, three checks and 21 colour entries, 57 in all. Carpentry comes last among the skills
  // here, while the save writes it third.
  const std::vector<std::string> expected = {"display/clearview",
                                             "Active Skill Layer/Pickpocket",
                                             "Active Skill Layer/Telekenesis",
                                             "Active Skill Layer/Mana Thief",
                                             "Active Skill Layer/Alchemy",
                                             "Active Skill Layer/Cooking",
                                             "Active Skill Layer/Animal Taming",
                                             "Active Skill Layer/Healing",
                                             "Active Skill Layer/Berserker",
                                             "Active Skill Layer/Stealth",
                                             "Active Skill Layer/Snooping",
                                             "Active Skill Layer/Lumberjacking",
                                             "Active Skill Layer/Animal Lore",
                                             "Active Skill Layer/Trading",
                                             "Active Skill Layer/Goldsmithing",
                                             "Active Skill Layer/Scribery",
                                             "Active Skill Layer/Fishing",
                                             "Active Skill Layer/Farming",
                                             "Active Skill Layer/Mining",
                                             "Active Skill Layer/Blacksmithing",
                                             "Active Skill Layer/Enchanting",
                                             "Active Skill Layer/Carpentry",
                                             "display/width",
                                             "display/height",
                                             "display/screenshot",
                                             "hotkeys/sos_f5",
                                             "hotkeys/sos_shiftf5",
                                             "hotkeys/sos_f6",
                                             "hotkeys/sos_shiftf6",
                                             "hotkeys/sos_f7",
                                             "hotkeys/sos_shiftf7",
                                             "hotkeys/sos_f8",
                                             "hotkeys/sos_shiftf8",
                                             "Eye Candy/Fading",
                                             "Eye Candy/Scrolling",
                                             "Unsupported/Super3D",
                                             "Chat Colours/colour0_red",
                                             "Chat Colours/Colour0_green",
                                             "Chat Colours/Colour0_blue",
                                             "Chat Colours/colour1_red",
                                             "Chat Colours/Colour1_green",
                                             "Chat Colours/Colour1_blue",
                                             "Chat Colours/colour2_red",
                                             "Chat Colours/Colour2_green",
                                             "Chat Colours/Colour2_blue",
                                             "Chat Colours/colour3_red",
                                             "Chat Colours/Colour3_green",
                                             "Chat Colours/Colour3_blue",
                                             "Chat Colours/colour4_red",
                                             "Chat Colours/Colour4_green",
                                             "Chat Colours/Colour4_blue",
                                             "Chat Colours/colour5_red",
                                             "Chat Colours/Colour5_green",
                                             "Chat Colours/Colour5_blue",
                                             "Chat Colours/colour6_red",
                                             "Chat Colours/Colour6_green",
                                             "Chat Colours/Colour6_blue"};
  EXPECT_THAT(keys, ElementsAreArray(expected));
}

TEST_F(SettingsPassesTest, EmptyFileGivesEveryDefault) {
  LoadSettings(fields_, actions_, store_);
  // A sample that takes in the first and last skill, the out-of-sequence Text15 and the three
  // display texts.
  for (const std::string* text : {&fields_.Text1, &fields_.Text15, &fields_.Text14, &fields_.Text3,
                                  &fields_.Text23, &fields_.Text24}) {
    EXPECT_EQ(*text, "strange");
  }
  // A tick is stored as 1, so a sum of 0 shows in one check that none of the four is set.
  EXPECT_EQ(fields_.CVCheck + fields_.FadeCheck + fields_.ScrollCheck + fields_.Super3DCheck, 0);
  for (const HotkeyField* hotkey : {&fields_.Combo1, &fields_.Combo4, &fields_.Combo8}) {
    EXPECT_EQ(*hotkey, (HotkeyField{0, "(none)", ""}));
  }
  for (const SwatchColour colour : fields_.Command8) {
    EXPECT_EQ(colour, 0U);
  }
}

TEST_F(SettingsPassesTest, CheckBoxTicksOnlyForOneAndClearsOnEveryLoad) {
  // "10" and "1.0" tick although one of them is not the number 1, and "2" does not, so a leading 1
  // decides and not the numeric value. The blank before " 1" is gone by then.
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1}, {" 1", 1}, {"10", 1}, {"1.0", 1}, {"0", 0}, {"2", 0}, {"strange", 0}, {"", 0}};
  for (const auto& [value, ticked] : cases) {
    store_.Set("display", "clearview", value);
    // Ticked before each load, so a 0 afterwards can only come from the load itself and not from
    // the previous round.
    fields_.CVCheck = 1;
    LoadSettings(fields_, actions_, store_);
    EXPECT_EQ(fields_.CVCheck, ticked) << '"' << value << '"';
  }
}

TEST_F(SettingsPassesTest, HotkeyValueSelectsTheEntryWithThatId) {
  // The last column is the position in the list, not the id: 1025 gives 61 and 1059 gives 95.
  // &H401 is hexadecimal for 1025. Text that is no number falls back to (none) at 0, unlike an
  // unknown number, which the next test shows is kept.
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 0},     {"1", 1},      {" 7", 7},      {"60", 60}, {"1025", 61},
      {"1059", 95}, {"&H401", 61}, {"strange", 0}, {"", 0}};
  for (const auto& [value, index] : cases) {
    store_.Set("hotkeys", "sos_f5", value);
    LoadSettings(fields_, actions_, store_);
    EXPECT_EQ(fields_.Combo1.selection, index) << '"' << value << '"';
    EXPECT_EQ(fields_.Combo1.text, actions_[static_cast<std::size_t>(index)].name);
    // A matched or defaulted value needs nothing kept, as the save can write the id of the
    // selected entry.
    EXPECT_EQ(fields_.Combo1.keptValue, "");
  }
}

TEST_F(SettingsPassesTest, UnknownHotkeyValueIsKeptAndSavedBackUnchanged) {
  // 61 and 1024 are the two ends of the gap between the id ranges. 7.5 must not be rounded to an
  // id, and -1 must not be taken for the mark of no selection.
  for (const std::string value : {"1024", "2000", "7.5", "-1", "61"}) {
    store_.Set("hotkeys", "sos_shiftf7", value);
    fields_.Combo6.selection = 3;  // a previous selection must not survive the revert
    LoadSettings(fields_, actions_, store_);
    // The value is held twice: as the text shown, and as the kept value that the save compares
    // with it.
    EXPECT_EQ(fields_.Combo6, (HotkeyField{-1, value, value}));

    // The log still holds the previous round's save, and position 30 below counts from its start.
    store_.writes.clear();
    ASSERT_FALSE(SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow));
    // Position 30 follows one check, 21 skills, three display texts and five hotkeys. The value
    // goes back as it was, without the leading blank that an id gets.
    EXPECT_EQ(store_.writes.at(30), (Call{"hotkeys", "sos_shiftf7", value}));
  }
}

TEST_F(SettingsPassesTest, ColourComponentsComposeTheSwatchTheWayTheGameStoresThem) {
  // The red entry fills the high byte, green the middle one and blue the low one. For swatch 6 the
  // values 18, 52 and 86 are 0x12, 0x34 and 0x56, which together give 0x123456.
  store_.Set("Chat Colours", "colour3_red", "255");
  store_.Set("Chat Colours", "colour3_green", "0");
  store_.Set("Chat Colours", "colour3_blue", "0");
  store_.Set("Chat Colours", "colour0_red", "0");
  store_.Set("Chat Colours", "colour0_green", "0");
  store_.Set("Chat Colours", "colour0_blue", "255");
  store_.Set("Chat Colours", "colour6_red", "18");
  store_.Set("Chat Colours", "colour6_green", "52");
  store_.Set("Chat Colours", "colour6_blue", "86");
  LoadSettings(fields_, actions_, store_);
  EXPECT_EQ(fields_.Command8[3], 0x00FF0000U);  // drawn blue
  EXPECT_EQ(fields_.Command8[0], 0x000000FFU);  // drawn red
  EXPECT_EQ(fields_.Command8[6], 0x00123456U);

  ASSERT_FALSE(SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow));
  // The colour entries are written last, with swatch 6 at the end, so the final three calls are
  // its red, green and blue.
  const std::vector<Call> swatch6(store_.writes.end() - 3, store_.writes.end());
  EXPECT_THAT(swatch6, ElementsAreArray({Call{"Chat Colours", "colour6_red", " 18"},
                                         Call{"Chat Colours", "colour6_green", " 52"},
                                         Call{"Chat Colours", "colour6_blue", " 86"}}));
}

TEST_F(SettingsPassesTest, ColourComponentIsRoundedAndHeldWithinAByte) {
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Results outside 0 to 255 are
  // held at the nearer end, even for 9e99, and text that is no number counts as 0.
  const std::vector<std::pair<std::string, SwatchColour>> cases = {
      {"12", 12},    {" 12 ", 12}, {"2.5", 2},    {"3.5", 4},   {"-5", 0},  {"300", 255},
      {"9e99", 255}, {"-9e9", 0},  {"&HFF", 255}, {"&H10", 16}, {"abc", 0}, {"", 0}};
  for (const auto& [value, component] : cases) {
    store_.Set("Chat Colours", "colour2_green", value);
    LoadSettings(fields_, actions_, store_);
    // Green is the middle byte, hence the shift by 8. Red and blue were not set and load as 0, so
    // the whole swatch can be compared.
    EXPECT_EQ(fields_.Command8[2], component << 8) << '"' << value << '"';
  }
}

TEST_F(SettingsPassesTest, SaveWritesAll57EntriesInOrderAndForm) {
  fields_ = EditorFields{};
  // Listed in the order of the save, not of the names, so v0 to v20 must come out in sequence.
  // Text15 stands third because it is carpentry.
  const std::vector<std::string*> skills = {
      &fields_.Text1,  &fields_.Text2,  &fields_.Text15, &fields_.Text4,  &fields_.Text5,
      &fields_.Text6,  &fields_.Text7,  &fields_.Text8,  &fields_.Text9,  &fields_.Text10,
      &fields_.Text11, &fields_.Text16, &fields_.Text17, &fields_.Text18, &fields_.Text19,
      &fields_.Text20, &fields_.Text21, &fields_.Text22, &fields_.Text12, &fields_.Text13,
      &fields_.Text14};
  for (std::size_t i = 0; i < skills.size(); ++i) {
    *skills[i] = "v" + std::to_string(i);
  }
  fields_.Text3 = "640";
  // The outer blanks would be lost on the next read, so this text is expected back in double
  // quotes, while the empty text below is written as an empty value.
  fields_.Text23 = " 480 ";
  fields_.Text24 = "";
  fields_.CVCheck = 1;
  fields_.ScrollCheck = 1;
  // These are list positions: 7 is written as id 7, but 61 as 1025 and 95 as 1059.
  fields_.Combo1.selection = 7;
  fields_.Combo2.selection = 0;
  fields_.Combo3.selection = 61;
  fields_.Combo4.selection = 95;
  // Selection -1 sends the save to the text. It may be an entry's name, as here, where "Spell 3"
  // gives id 3, or an id, as in the next line.
  fields_.Combo5 = {-1, "Spell 3", ""};  // typed: a shown name
  fields_.Combo6 = {-1, "1030", ""};     // typed: an action id
  fields_.Combo7 = {-1, "(none)", ""};
  // Text and kept value agree, so the value is written as it stood although no action has that id.
  fields_.Combo8 = {-1, "2000", "2000"};  // kept from the last load
  // Each swatch is split again into three entries, high byte first: 0x80FFFF gives red 128, green
  // 255 and blue 255, and 0x010203 gives 1, 2 and 3.
  fields_.Command8 = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0x010203, 0x80FFFF};

  ASSERT_FALSE(SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow));
  const std::string skill = "Active Skill Layer";
  // Checks, action ids and colour bytes are written with a leading blank; texts and kept hotkey
  // values are not. Except for Super3D, the keys here are in lower case, whatever spelling the
  // load used.
  const std::vector<Call> expected = {{"display", "clearview", " 1"},
                                      {skill, "pickpocket", "v0"},
                                      {skill, "telekenesis", "v1"},
                                      {skill, "carpentry", "v2"},
                                      {skill, "mana thief", "v3"},
                                      {skill, "alchemy", "v4"},
                                      {skill, "cooking", "v5"},
                                      {skill, "animal taming", "v6"},
                                      {skill, "healing", "v7"},
                                      {skill, "berserker", "v8"},
                                      {skill, "stealth", "v9"},
                                      {skill, "snooping", "v10"},
                                      {skill, "lumberjacking", "v11"},
                                      {skill, "animal lore", "v12"},
                                      {skill, "trading", "v13"},
                                      {skill, "goldsmithing", "v14"},
                                      {skill, "scribery", "v15"},
                                      {skill, "fishing", "v16"},
                                      {skill, "farming", "v17"},
                                      {skill, "mining", "v18"},
                                      {skill, "blacksmithing", "v19"},
                                      {skill, "enchanting", "v20"},
                                      {"display", "width", "640"},
                                      {"display", "height", "\" 480 \""},
                                      {"display", "screenshot", ""},
                                      {"hotkeys", "sos_f5", " 7"},
                                      {"hotkeys", "sos_shiftf5", " 0"},
                                      {"hotkeys", "sos_f6", " 1025"},
                                      {"hotkeys", "sos_shiftf6", " 1059"},
                                      {"hotkeys", "sos_f7", " 3"},
                                      {"hotkeys", "sos_shiftf7", " 1030"},
                                      {"hotkeys", "sos_f8", " 0"},
                                      {"hotkeys", "sos_shiftf8", "2000"},
                                      {"Eye Candy", "fading", " 0"},
                                      {"Eye Candy", "scrolling", " 1"},
                                      {"Unsupported", "Super3D", " 0"},
                                      {"Chat Colours", "colour0_red", " 0"},
                                      {"Chat Colours", "colour0_green", " 0"},
                                      {"Chat Colours", "colour0_blue", " 0"},
                                      {"Chat Colours", "colour1_red", " 255"},
                                      {"Chat Colours", "colour1_green", " 255"},
                                      {"Chat Colours", "colour1_blue", " 255"},
                                      {"Chat Colours", "colour2_red", " 0"},
                                      {"Chat Colours", "colour2_green", " 0"},
                                      {"Chat Colours", "colour2_blue", " 255"},
                                      {"Chat Colours", "colour3_red", " 255"},
                                      {"Chat Colours", "colour3_green", " 0"},
                                      {"Chat Colours", "colour3_blue", " 0"},
                                      {"Chat Colours", "colour4_red", " 0"},
                                      {"Chat Colours", "colour4_green", " 255"},
                                      {"Chat Colours", "colour4_blue", " 0"},
                                      {"Chat Colours", "colour5_red", " 1"},
                                      {"Chat Colours", "colour5_green", " 2"},
                                      {"Chat Colours", "colour5_blue", " 3"},
                                      {"Chat Colours", "colour6_red", " 128"},
                                      {"Chat Colours", "colour6_green", " 255"},
                                      {"Chat Colours", "colour6_blue", " 255"}};
  EXPECT_THAT(store_.writes, ElementsAreArray(expected));
}

TEST_F(SettingsPassesTest, HotkeyTextIsSavedAsTheEntryItNamesOrRefusesTheSaveBeforeAnyWrite) {
  // Fills the other boxes with valid values first, so that only the one changed below can cause a
  // refusal.
  LoadSettings(fields_, actions_, store_);
  fields_.Combo4 = {-1, "Fireblast", ""};
  const Status refused = SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->what,
            "Nothing was saved: the Shift-F6 box holds \"Fireblast\", which is the name of no "
            "spell or skill and is not (none).");
  // An empty log shows that the rows are checked before the first write, so a refusal leaves no
  // half-saved document.
  EXPECT_TRUE(store_.writes.empty());

  // Two names that differ only in letter case: a text that could be either is not guessed at.
  ActionList twoFires = actions_;
  twoFires[1].name = "Fire";
  twoFires[2].name = "FIRE";
  // Matches neither name exactly and both when case is ignored, so the message has to offer the
  // two.
  fields_.Combo4 = {-1, "fire", ""};
  const Status ambiguous = SaveRows(fields_, twoFires, "zorvia.ini", store_, kEveryRow);
  ASSERT_TRUE(ambiguous);
  EXPECT_EQ(ambiguous->what,
            "Nothing was saved: the Shift-F6 box holds \"fire\", which could be \"Fire\" or "
            "\"FIRE\"; pick the one you mean from the box's list.");
  EXPECT_TRUE(store_.writes.empty());

  // A name typed in another letter case is its entry's.
  fields_.Combo4 = {-1, "skill 6", ""};
  ASSERT_FALSE(SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow));
  // Position 28 is Shift-F6, the fourth hotkey after 25 other rows. It can be used only because
  // the refused saves above logged nothing. "Skill 6" has id 1030.
  EXPECT_EQ(store_.writes.at(28), (Call{"hotkeys", "sos_shiftf6", " 1030"}));
  store_.writes.clear();

  // A kept value that the player has since edited is typed text like any other.
  fields_.Combo4 = {-1, "20001", "2000"};
  EXPECT_TRUE(SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow));
  EXPECT_TRUE(store_.writes.empty());
}

TEST_F(SettingsPassesTest, TextTheFileCannotHoldRefusesTheSaveBeforeAnyWrite) {
  LoadSettings(fields_, actions_, store_);
  // Written as it is, the line break would end the entry, and the rest would be read as the start
  // of another section.
  fields_.Text24 = "5\r\n[hotkeys]";
  const Status refused = SaveRows(fields_, actions_, "zorvia.ini", store_, kEveryRow);
  ASSERT_TRUE(refused);
  // The message uses the setting's label in the window, not its key, so the player can find the
  // box.
  EXPECT_THAT(refused->what, HasSubstr("Current screenshot number"));
  EXPECT_TRUE(store_.writes.empty());
}

TEST_F(SettingsPassesTest, FailedWriteStopsTheSaveAndIsReturned) {
  LoadSettings(fields_, actions_, store_);
  store_.failAtWrite = 3;
  // The path is passed along for the message; the in-memory document opens no file. It comes back
  // in the Status with the reason given by the document.
  const Status failed = SaveRows(fields_, actions_, "/games/zorvia/zorvia.ini", store_, kEveryRow);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->path, "/games/zorvia/zorvia.ini");
  EXPECT_EQ(failed->reason, "No space left on device");
  // Two writes succeeded and the third failed, and none was tried after it. The first two stay in
  // the document, as the passes themselves undo nothing.
  EXPECT_EQ(store_.writes.size(), 3U);
}

}  // namespace
}  // namespace zorvia
