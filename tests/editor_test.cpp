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
  EXPECT_EQ(fields.Combo3.selection, -1);
  EXPECT_EQ(fields.Combo3.text, "4000");

  fields.Text1 = "42";
  EXPECT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_THAT(ReadBytes(game.ini()), HasSubstr("sos_f6=4000"));  // the unknown value kept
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

  fields.Combo1 = HotkeyField{-1, "Nothing Such", {}};
  const std::optional<Message> refused = editor.value().Save(fields);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->title, "Zorvia Utilities");
  EXPECT_THAT(refused->Text(), HasSubstr("Nothing Such"));
  EXPECT_EQ(ReadBytes(game.ini()), before);

  // A folder where the settings file should be cannot be written, even by root.
  editor.value().Revert(fields);
  std::filesystem::remove(game.ini());
  std::filesystem::create_directory(game.ini());
  const std::optional<Message> failed = editor.value().Save(fields);
  ASSERT_TRUE(failed.has_value());
  EXPECT_THAT(failed->lines.front(), HasSubstr("Could not save"));
  EXPECT_THAT(failed->lines, ::testing::Contains("Settings file: " + game.ini()));
  EXPECT_EQ(failed->lines.front().back(), '.');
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
  EXPECT_EQ(bare.Text("\n"), "No folder.\nReason: gone\n" + bare.lines[2]);
}

// Makes one pinned edit on the member its control holds; false when no control has that name.
bool ApplyEdit(const testing::GoldenEdit& edit, const ActionList& actions, EditorFields& fields) {
  for (const form1::Binding& binding : form1::Bindings()) {
    if (std::string_view(binding.control) != edit.control) {
      continue;
    }
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) { fields.*text = edit.text; },
                   [&](int EditorFields::*check) { fields.*check = static_cast<int>(edit.number); },
                   [&](HotkeyField EditorFields::*hotkey) {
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
  return false;
}

// The same edits give the same bytes on every system: natively here and under Wine.
TEST(EditorSession, SavesTheSampleFolderExactlyAsPinned) {
  const std::string golden = ReadBytes(testing::kGoldenIni);
  ASSERT_FALSE(golden.empty()) << testing::kGoldenIni;
  testing::DemoCopy demo;
  EditorFields fields;
  Result<Editor> editor = Editor::Start(demo.path(), fields);
  ASSERT_TRUE(editor.ok());
  for (const testing::GoldenEdit& edit : testing::kGoldenEdits) {
    EXPECT_TRUE(ApplyEdit(edit, editor.value().actions(), fields)) << edit.control;
  }
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_EQ(ReadBytes(demo.ini()), golden);
  // Saved again unchanged, it stays the same.
  ASSERT_EQ(editor.value().Save(fields), std::nullopt);
  EXPECT_EQ(ReadBytes(demo.ini()), golden);
}

}  // namespace
}  // namespace zorvia
