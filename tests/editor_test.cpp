/*
 * Drives the editor session the way a front end does, on scratch copies of a game folder, and
 * checks the form fields, the bytes left on disk and the exact wording of messages and choices.
 * Start reads the folder and fills an EditorFields that the test owns; edits are plain assignments
 * to it, and the same object then goes to Save or Revert. Start returns a Result, so ok() has to
 * be asserted before value() is used. The tests of choices need no session: they build the text
 * straight from values given in the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "editor/editor.hpp"
#include "editor/form1_layout.hpp"
#include "editor/overloaded.hpp"
#include "game_dir.hpp"
#include "golden_save.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

using ::testing::ElementsAre;
using testing::GameDir;
using ::testing::HasSubstr;
using testing::ReadBytes;

// Each setting with both values, and what each answer does to the player's other edits.
TEST(ConflictChoice, ShowsBothValuesAndSaysTheOtherEditsAreSaved) {
  // The three strings are the setting's name, the player's value and the file's value, so the
  // first entry reads "yours 77, the file's 5". The second has no value of the player's, which has
  // to show as "(empty)" and not as a gap.
  const Choice choice = ConflictChoice({{"Pickpocket", "77", "5"}, {"F5", "", "Action 3"}});
  EXPECT_THAT(choice.message.lines,
              ElementsAre("Another program changed these settings in zorvia.ini since it was "
                          "loaded, and you changed them too:",
                          "    Pickpocket: yours 77, the file's 5",
                          "    F5: yours (empty), the file's Action 3",
                          "Keep Mine saves your values; Keep the File's keeps the file's and shows "
                          "them; either way your other changes are saved. Cancel saves nothing."));
  EXPECT_THAT(choice.buttons, ElementsAre("Keep Mine", "Keep the File's", "Cancel"));
  // The answer is the button's position, counted from 0: 1 is "Keep the File's" in the list above.
  // Reordering the buttons without changing ConflictAnswerOf would swap what the answers do.
  EXPECT_EQ(ConflictAnswerOf(1), ConflictAnswer::kKeepFile);
}

// Start-up, save and revert as both front ends run them.
TEST(EditorSession, StartLoadsTheSettingsAndSaveAndRevertWorkOnTheFile) {
  GameDir game;
  EditorFields fields;
  Result<Editor> editor = Editor::Start(game.path(), fields);
  ASSERT_TRUE(editor.ok());
  EXPECT_EQ(editor.value().paths().IniPath, game.ini());
  EXPECT_EQ(editor.value().actions()[7].name, "Spell 7");
  EXPECT_EQ(fields.Text1, "4");
  EXPECT_EQ(fields.Text2, "strange");
  EXPECT_EQ(fields.Combo1.selection, 7);
  // A hotkey value that matches no action is held as selection -1 with the file's own text, which
  // is what lets the save below write it back unchanged.
  EXPECT_EQ(fields.Combo3.selection, -1);
  EXPECT_EQ(fields.Combo3.text, "4000");

  fields.Text1 = "42";
  EXPECT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_THAT(ReadBytes(game.ini()), HasSubstr("sos_f6=4000"));  // the unknown value kept
  // Taken after the save, so Revert must bring back 42, neither the 4 first loaded nor the 7 typed
  // since.
  const EditorFields saved = fields;
  fields.Text1 = "7";
  fields.CVCheck = 0;
  editor.value().Revert(fields);
  EXPECT_EQ(fields, saved);
}

TEST(EditorSession, RefusedOrFailedSaveSaysWhatAndWhy) {
  GameDir game;
  EditorFields fields;
  Result<Editor> editor = Editor::Start(game.path(), fields);
  ASSERT_TRUE(editor.ok());
  const std::string before = ReadBytes(game.ini());

  // Selection -1 marks text outside the action list. Typed by the player it is refused, whereas
  // the unknown 4000 that came from the file in the test above is saved.
  fields.Combo1 = HotkeyField{-1, "Nothing Such", {}};
  const std::optional<Message> refused = editor.value().Save(fields);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->title, "Zorvia Utilities");
  EXPECT_THAT(refused->Text(), HasSubstr("Nothing Such"));
  EXPECT_EQ(ReadBytes(game.ini()), before);

  // A folder where the settings file should be cannot be written, even by root.
  editor.value().Revert(fields);
  // The revert has to come first: with the refused hotkey still in the fields, Save would return
  // that refusal again and never get as far as the file.
  std::filesystem::remove(game.ini());
  std::filesystem::create_directory(game.ini());
  const std::optional<Message> failed = editor.value().Save(fields);
  ASSERT_TRUE(failed.has_value());
  EXPECT_THAT(failed->lines.front(), HasSubstr("Could not save"));
  EXPECT_THAT(failed->lines, ::testing::Contains("Settings file: " + game.ini()));
  EXPECT_EQ(failed->lines.front().back(), '.');
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no fixed order, while the callers compare them in
  // sequence. The sort is by character code, so capitals come before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(EditorSession, TheGamesFilesOpenInAnyLetterCaseAndASaveWritesTheOneItRead) {
  GameDir game;
  const std::filesystem::path folder = game.path();
  // Made afresh under the new names: a system that ignores case keeps a name's case in a rename.
  for (const auto& [from, to] :
       {std::pair{"magic.dat", "MAGIC.DAT"}, std::pair{"skills.dat", "SKILLS.DAT"},
        std::pair{"zorvia.ini", "Zorvia.ini"}}) {
    // The content is held in memory, because the old name is removed before the new one is
    // written.
    const std::string bytes = ReadBytes((folder / from).string());
    std::filesystem::remove(folder / from);
    testing::WriteBytes((folder / to).string(), bytes);
  }
  EditorFields fields;
  Result<Editor> editor = Editor::Start(game.path(), fields);
  ASSERT_TRUE(editor.ok()) << editor.error().Describe();
  EXPECT_EQ(fields.Text3, "800");  // the file's values
  EXPECT_EQ(editor.value().actions()[7].name, "Spell 7");

  fields.Text3 = "1024";
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  // Exactly three names: a save that wrote to a fixed lower-case name would leave a fourth file
  // here on a system that tells case apart.
  EXPECT_THAT(NamesIn(folder), ElementsAre("MAGIC.DAT", "SKILLS.DAT", "Zorvia.ini"));
  EXPECT_THAT(ReadBytes((folder / "Zorvia.ini").string()), HasSubstr("width=1024"));

  // A settings file another program makes meanwhile, in its own case, is the one saved.
  std::filesystem::remove(folder / "Zorvia.ini");
  editor.value().Revert(fields);
  // This file has a height but no width, so the save must add width=1280 and leave height=480
  // alone. Finding both below shows that it worked on the file now in the folder and did not write
  // back the one read at the start.
  testing::WriteBytes((folder / "ZORVIA.INI").string(), "[display]\r\nheight=480\r\n");
  fields.Text3 = "1280";
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_THAT(NamesIn(folder), ElementsAre("MAGIC.DAT", "SKILLS.DAT", "ZORVIA.INI"));
  const std::string saved = ReadBytes((folder / "ZORVIA.INI").string());
  EXPECT_THAT(saved, HasSubstr("width=1280"));
  EXPECT_THAT(saved, HasSubstr("height=480"));
}

TEST(EditorSession, TwoNamesForOneGameFileAreRefusedByName) {
  GameDir game;
  const std::filesystem::path folder = game.path();
  const std::string bytes = ReadBytes(game.ini());
  std::filesystem::remove(game.ini());
  testing::WriteBytes((folder / "Zorvia.ini").string(), bytes);
  testing::WriteBytes((folder / "ZORVIA.INI").string(), "");
  // Two catalogues and two settings files make 4 names. Where case is ignored, the second write
  // lands on the first file and only 3 are left, so the clash cannot be set up.
  if (NamesIn(folder).size() < 4) {
    GTEST_SKIP() << "this file system holds one name in any letter case at most";
  }
  EditorFields fields;
  Result<Editor> editor = Editor::Start(game.path(), fields);
  ASSERT_FALSE(editor.ok());
  const std::string text = StartFailureMessage(editor.error(), game.path()).Text("\n");
  EXPECT_THAT(text, HasSubstr("more than one zorvia.ini"));
  EXPECT_THAT(text, HasSubstr("ZORVIA.INI and Zorvia.ini"));
  // A failed Start must leave the caller's fields at their defaults, with nothing half loaded.
  EXPECT_EQ(fields, EditorFields{});
}

TEST(EditorSession, StartFailureNamesTheFileFolderAndReason) {
  for (const char* missing : {"magic.dat", "skills.dat"}) {
    SCOPED_TRACE(missing);
    GameDir game;
    std::filesystem::remove(game.dir.File(missing));
    EditorFields fields;
    Result<Editor> editor = Editor::Start(game.path(), fields);
    ASSERT_FALSE(editor.ok());
    EXPECT_EQ(fields, EditorFields{});
    const Message message = StartFailureMessage(editor.error(), game.path());
    EXPECT_EQ(message.title, "Zorvia Utilities");
    // The five lines are what failed, the file, the folder, the reason and the advice. This is an
    // ASSERT because the checks below index into them.
    ASSERT_EQ(message.lines.size(), 5U);
    EXPECT_EQ(message.lines[0].back(), '.');
    EXPECT_EQ(message.lines[1], std::string("File: ") + missing);
    EXPECT_EQ(message.lines[2], "Folder: " + game.path());
    EXPECT_EQ(message.lines[3], "Reason: " + editor.error().reason);
    EXPECT_EQ(message.lines[4],
              "Start Zorvia Utilities from the game's installation directory, the folder that "
              "holds magic.dat and skills.dat.");
  }
  // Without a directory (the current one could not be found) and a path, those lines go.
  const Message bare = StartFailureMessage(Error{"No folder", "", "gone"}, "");
  EXPECT_THAT(bare.lines,
              ElementsAre("No folder.", "Reason: gone", ::testing::StartsWith("Start ")));
  // Text puts the separator between lines only, with none after the last.
  EXPECT_EQ(bare.Text("\n"), "No folder.\nReason: gone\n" + bare.lines[2]);
}

// The offer made when no folder was given: the failure, then each game found as a listed answer
// named by its launcher over its shortened path, then the two buttons of the rest.
TEST(EditorSession, StartFailureOffersTheGamesFoundAndAnotherFolder) {
  const Error missing{"Could not read the spell catalogue", "magic.dat", "No such file"};
  const Choice none = StartFailureChoice(missing, "/here", {});
  EXPECT_EQ(none.message.title, "Zorvia Utilities");
  EXPECT_THAT(none.message.lines,
              ElementsAre("Could not read the spell catalogue.", "File: magic.dat", "Folder: /here",
                          "Reason: No such file",
                          "Choose the game's installation directory, the folder that holds "
                          "magic.dat and skills.dat, or close Zorvia Utilities."));
  EXPECT_THAT(none.buttons, ElementsAre("Choose Game Folder...", "Close"));
  // Counts the buttons at the front that stand for found games; the fixed buttons follow them and
  // are not counted.
  EXPECT_EQ(none.listed, 0U);

  // The fields are the full path, the launcher's label and the shortened path. A button shows the
  // last two with a line break between them, so the full path does not appear when it differs from
  // the shortened one.
  const GameFolder wine{"/home/p/.wine/drive_c/Zorvia", "Wine \u2014 ~/.wine",
                        "~/.wine/drive_c/Zorvia"};
  const GameFolder bottles{"/b/drive_c/Zorvia", "Bottles \u2014 Zorvia", "/b/drive_c/Zorvia"};
  const Choice one = StartFailureChoice(missing, "/here", {wine});
  EXPECT_EQ(one.message.lines.back(),
            "The game was found in the folder below: open it, choose another folder that holds "
            "magic.dat and skills.dat, or close Zorvia Utilities.");
  EXPECT_THAT(one.buttons, ElementsAre("Wine \u2014 ~/.wine\n~/.wine/drive_c/Zorvia",
                                       "Choose Game Folder...", "Close"));
  EXPECT_EQ(one.listed, 1U);
  const Choice two = StartFailureChoice(missing, "/here", {wine, bottles});
  EXPECT_THAT(two.message.lines.back(),
              ::testing::StartsWith("The game was found in the folders below: open one, "));
  EXPECT_EQ(two.listed, 2U);
  // Two listed games plus the two fixed buttons.
  EXPECT_EQ(two.buttons.size(), 4U);
}

// Makes one pinned edit on the member its control holds; false when no control has that name.
bool ApplyEdit(const testing::GoldenEdit& edit, const ActionList& actions, EditorFields& fields) {
  for (const form1::Binding& binding : form1::Bindings()) {
    if (std::string_view(binding.control) != edit.control) {
      continue;
    }
    // The type of the bound member decides which part of the edit counts: a text member takes
    // edit.text, which must not be null there, while a check box or a swatch takes edit.number. A
    // new kind of binding needs its own branch here.
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) { fields.*text = edit.text; },
                   [&](int EditorFields::*check) { fields.*check = static_cast<int>(edit.number); },
                   [&](HotkeyField EditorFields::*hotkey) {
                     // For a hotkey, a non-null text stands for typed text and gives selection -1;
                     // otherwise the number is an index into the action list, and at() throws if
                     // it is out of range.
                     const auto picked = static_cast<std::size_t>(edit.number);
                     fields.*hotkey =
                         edit.text != nullptr
                             ? HotkeyField{-1, edit.text, {}}
                             : HotkeyField{static_cast<int>(picked), actions.at(picked).name, {}};
                   },
                   [&](form1::SwatchIndex swatch) {
                     fields.Command8.at(swatch.index) = static_cast<SwatchColour>(edit.number);
                   },
               },
               binding.member);
    return true;
  }
  // The caller expects true, so an edit whose control has been renamed fails by name and is not
  // silently skipped.
  return false;
}

// The same edits give the same bytes on every system: natively here and under Wine.
TEST(EditorSession, SavesTheSampleFolderExactlyAsPinned) {
  const std::string golden = ReadBytes(testing::kGoldenIni);
  // Checked before any work, so that an empty pinned file is reported by its path and not as a
  // mismatch of bytes at the end.
  ASSERT_FALSE(golden.empty()) << testing::kGoldenIni;
  testing::DemoCopy demo;
  EditorFields fields;
  Result<Editor> editor = Editor::Start(demo.path(), fields);
  ASSERT_TRUE(editor.ok());
  // The check inside is an EXPECT, so one run names each control that was not found.
  for (const testing::GoldenEdit& edit : testing::kGoldenEdits) {
    EXPECT_TRUE(ApplyEdit(edit, editor.value().actions(), fields)) << edit.control;
  }
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_EQ(ReadBytes(demo.ini()), golden);
  // Saved again unchanged, it stays the same.
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  // A save that appended an entry again, or reformatted its own output, would differ here although
  // the first comparison passed.
  EXPECT_EQ(ReadBytes(demo.ini()), golden);
}

}  // namespace
}  // namespace zorvia
