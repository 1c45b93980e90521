#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/about_layout.hpp"
#include "editor/form1_layout.hpp"
#include "editor/twips.hpp"
#include "game_dir.hpp"
#include "golden_save.hpp"
#include "platform/registry.hpp"
#include "recording_prompts.hpp"
#include "test_support.hpp"
#include "win/about_window.hpp"
#include "win/accessible_names.hpp"
#include "win/dpi.hpp"
#include "win/form1_window.hpp"
#include "win/prompts_window.hpp"
#include "win/wide_text.hpp"
#include "win/windows_app.hpp"
#include "win_window_support.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// Needs windows.h first.
#include <oleacc.h>

namespace zorvia::win {
namespace {

using ::testing::ElementsAreArray;
using testing::GameDir;
using ::testing::HasSubstr;
using testing::ReadBytes;

TEST(WinStartUp, MissingCatalogueIsReportedAndNoWindowOpens) {
  for (const char* missing : {"magic.dat", "skills.dat"}) {
    SCOPED_TRACE(missing);
    GameDir game;
    std::filesystem::remove(game.dir.File(missing));
    FakePrompts prompts;
    std::ostringstream err;
    EXPECT_EQ(RunEditor(GetModuleHandleW(nullptr), prompts, game.path(), err), 1);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].owner, nullptr);
    const Message& message = prompts.messages[0].message;
    EXPECT_EQ(message.title, "Zorvia Utilities");
    EXPECT_THAT(message.Text(), HasSubstr(std::string("File: ") + missing));
    EXPECT_THAT(message.Text(), HasSubstr("Folder: " + game.path()));
    EXPECT_EQ(err.str(), message.Text("\n") + "\n");
    // No window of this program's thread was made.
    EXPECT_FALSE(AnyMainWindow());
    EXPECT_TRUE(prompts.questions.empty());  // a folder given is not to be swapped for another
  }
}

// Start-up with no folder given, in a current directory without the catalogues: the program
// offers to choose the game folder, as the Linux one does.
class WinStartWithoutFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(empty_.path());
    here_ = std::filesystem::current_path().string();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_;
  testing::ScratchDir empty_;
  std::string here_;
  testing::ScratchDir drive_;  // where games are installed: none there
  GameSearchEnvironment places_{{},
                                {{"ProgramFiles", drive_.path()}, {"SystemDrive", drive_.path()}}};
  FakePrompts prompts_;
  std::ostringstream err_;
};

// The wiring of start-up without a folder (the controller's table has its cases): the game
// installed under Program Files is offered, named by where it was found over its path, until a
// folder chosen or found holds the catalogues.
TEST_F(WinStartWithoutFolderTest, TheOfferIsMadeUntilAFolderChosenOrFoundHoldsTheCatalogues) {
  GameDir game;
  const std::filesystem::path found = drive_.path() / "Zorvia";
  std::filesystem::create_directories(found);
  for (const char* file : {"magic.dat", "skills.dat", "zorvia.ini"}) {
    std::filesystem::copy_file(game.dir.File(file), found / file);
  }
  const testing::ScratchDir lacking;  // a folder without the catalogues
  prompts_.answers = {1, 0};          // "Choose Game Folder...", then the game found
  prompts_.folders = {lacking.path().string()};
  const std::unique_ptr<MainWindow> window = StartEditor(
      GetModuleHandleW(nullptr), prompts_, sysinfo::SystemTools(), std::nullopt, places_, err_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window->Control("Text3")), "800");  // the game folder's settings are shown

  ASSERT_EQ(prompts_.questions.size(), 2U);
  const Choice& first = prompts_.questions[0].choice;
  EXPECT_EQ(prompts_.questions[0].owner, nullptr);  // no window yet
  EXPECT_EQ(first.message.title, "Zorvia Utilities");
  EXPECT_THAT(first.message.Text(), HasSubstr("File: magic.dat"));
  EXPECT_THAT(first.message.Text(), HasSubstr("Folder: " + here_));
  ASSERT_EQ(first.buttons.size(), 3U);
  EXPECT_EQ(first.listed, 1U);
  EXPECT_THAT(first.buttons[0], ::testing::StartsWith("Windows \u2014 "));
  EXPECT_THAT(first.buttons[0], ::testing::EndsWith("\\Zorvia"));
  EXPECT_THAT(first.buttons[0], HasSubstr("\n"));
  EXPECT_EQ(testing::ButtonRow(first), "Choose Game Folder...|Close");
  EXPECT_THAT(prompts_.questions[1].choice.message.Text(),
              HasSubstr("Folder: " + lacking.path().string()));
  // The picker opens where the program stands.
  EXPECT_THAT(prompts_.foldersOffered, ElementsAreArray({here_}));
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(WinStartWithoutFolderTest, ClosingTheOfferEndsWithoutAWindow) {
  EXPECT_EQ(RunEditor(GetModuleHandleW(nullptr), prompts_, err_), 1);
  ASSERT_EQ(prompts_.questions.size(), 1U);
  const Message& message = prompts_.questions[0].choice.message;
  EXPECT_THAT(message.Text(), HasSubstr("Folder: " + here_));
  EXPECT_TRUE(prompts_.foldersOffered.empty());
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(err_.str(), message.Text("\n") + "\n");
  EXPECT_FALSE(AnyMainWindow());
}

}  // namespace
}  // namespace zorvia::win
