#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cache_in.hpp"
#include "editor/form1_controller.hpp"
#include "editor/form1_layout.hpp"
#include "game_dir.hpp"
#include "platform/files.hpp"
#include "platform/files_shared.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

using ::testing::ElementsAreArray;
using testing::GameDir;
using testing::ScratchDir;

std::string Hex(SwatchColour colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(colour));
  return text;
}

// A main window without a toolkit: it records what the controller asks of it, answers its boxes
// as the case says, and hands its events to the controller as the front ends do.
class FakeView final : public Form1View, public Form1Handlers {
 public:
  FakeView() : Form1Handlers(controller) {}

  EditorFields ReadFields() const override {
    calls.emplace_back("ReadFields");
    return fields;
  }
  void ShowFields(const EditorFields& shown) override {
    calls.emplace_back("ShowFields");
    fields = shown;
  }
  void ShowSwatch(std::size_t index, SwatchColour colour) override {
    calls.push_back("ShowSwatch " + std::to_string(index) + " " + Hex(colour));
    fields.Command8.at(index) = colour;
  }
  Status Open(const ActionList& actions, const EditorFields& /*fields*/) override {
    calls.push_back("Open " + std::to_string(actions.size()));
    return std::nullopt;
  }
  void ShowMessage(const Message& message) override {
    calls.push_back("ShowMessage " + message.title);
    messages.push_back(message);
  }
  std::size_t Choose(const Choice& choice) override {
    // Listed answers (folders found) are counted, as their paths are the test's own.
    std::string call = "Choose";
    if (choice.listed > 0) {
      call += " +" + std::to_string(choice.listed);
    }
    for (std::size_t i = choice.listed; i < choice.buttons.size(); ++i) {
      call += (i == choice.listed ? " " : "|") + choice.buttons[i];
    }
    calls.push_back(call);
    const std::size_t answer = choices.empty() ? choice.buttons.size() - 1 : choices.front();
    if (!choices.empty()) {
      choices.pop_front();
    }
    return answer;
  }
  std::optional<SwatchColour> PickColour(SwatchColour initial) override {
    calls.push_back("PickColour " + Hex(initial));
    return colourAnswer;
  }
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& /*start*/) override {
    calls.push_back("ChooseFolder " + title);
    std::optional<std::string> folder = folders.empty() ? std::nullopt : folders.front();
    if (!folders.empty()) {
      folders.pop_front();
    }
    return folder;
  }
  void OpenAbout() override { calls.emplace_back("OpenAbout"); }
  void Exit() override { calls.emplace_back("Exit"); }

  Form1Controller controller{*this};
  mutable std::vector<std::string> calls;
  std::vector<Message> messages;
  EditorFields fields;
  std::deque<std::optional<std::string>> folders;  // nothing: the folder dialog is cancelled
  std::optional<SwatchColour> colourAnswer;        // nothing: the colour dialog is cancelled
  std::deque<std::size_t> choices;                 // run out: the last button (Cancel, Close)
  GameSearchEnvironment places;                    // a home folder of the test's own
};

// The game where this system's usual places lead: in a Wine prefix of the home folder, or in the
// Program Files folder.
void MakeFoundGame(GameSearchEnvironment& places, const std::string& gameFolder) {
#ifdef _WIN32
  places.variables["ProgramFiles"] = places.home;
  const std::filesystem::path folder = places.home / "Zorvia";
#else
  const std::filesystem::path folder = places.home / ".wine" / "drive_c" / "Games" / "Zorvia";
#endif
  std::filesystem::create_directories(folder);
  for (const char* file : {"magic.dat", "skills.dat", "zorvia.ini"}) {
    std::filesystem::copy_file(std::filesystem::path(gameFolder) / file, folder / file);
  }
}

// The game's file after another program changed Pickpocket (to 55) and the screenshot number
// (to 13) since the load, and the player's own change of Pickpocket to 9.
void ChangedByBoth(FakeView& view, const std::string& gameFolder) {
  std::string changed = testing::kGameIni;
  changed.replace(changed.find("Pickpocket=4"), 12, "Pickpocket=55");
  changed.replace(changed.find("screenshot=12"), 13, "screenshot=13");
  testing::WriteBytes((std::filesystem::path(gameFolder) / "zorvia.ini").string(), changed);
  view.fields.Text1 = "9";
}

// A click on a control or a menu item of the loaded window, or start-up.
struct Case {
  const char* name;
  // The control or menu item clicked after start-up in the game folder; null: start-up itself,
  // with no folder given, in a current folder without the catalogues.
  const char* click;
  void (*arrange)(FakeView& view, const std::string& gameFolder);
  std::vector<std::string> calls;
};

const Case kCases[] = {
    {"SaveSucceeds", "Command3", nullptr, {"ReadFields"}},
    {"SaveRefused",
     "MenuFileSave",
     [](FakeView& view, const std::string&) {
       view.fields.Combo1 = HotkeyField{-1, "Nothing Such", {}};
     },
     {"ReadFields", "ShowMessage Zorvia Utilities"}},
    // Both changed Pickpocket: one question; the screenshot number, which only the other
    // program changed, is kept and shown whatever the answer.
    {"SaveConflictKeepMine",
     "Command3",
     [](FakeView& view, const std::string& gameFolder) {
       ChangedByBoth(view, gameFolder);
       view.choices = {0};
     },
     {"ReadFields", "Choose Keep Mine|Keep the File's|Cancel", "ShowFields"}},
    {"SaveConflictKeepFiles",
     "Command3",
     [](FakeView& view, const std::string& gameFolder) {
       ChangedByBoth(view, gameFolder);
       view.choices = {1};
     },
     {"ReadFields", "Choose Keep Mine|Keep the File's|Cancel", "ShowFields"}},
    {"SaveConflictCancelled",
     "Command3",
     ChangedByBoth,
     {"ReadFields", "Choose Keep Mine|Keep the File's|Cancel"}},
    {"ActivatedAfterAnotherProgramWrote", "Activated", ChangedByBoth, {"ReadFields", "ShowFields"}},
    {"ActivatedWithTheFileUnchanged", "Activated", nullptr, {"ReadFields"}},
    {"Revert", "MenuFileRevert", nullptr, {"ReadFields", "ShowFields"}},
    // The defaults shown, and why: a file that is there but cannot be read (here a folder, which
    // even root cannot read as a file). A missing one says nothing, as the game's reads do.
    {"RevertOfAnUnreadableFile",
     "MenuFileRevert",
     [](FakeView&, const std::string& gameFolder) {
       const std::filesystem::path ini = std::filesystem::path(gameFolder) / "zorvia.ini";
       std::filesystem::remove(ini);
       std::filesystem::create_directory(ini);
     },
     {"ReadFields", "ShowFields", "ShowMessage Zorvia Utilities"}},
    {"RevertOfAMissingFile",
     "MenuFileRevert",
     [](FakeView&, const std::string& gameFolder) {
       std::filesystem::remove(std::filesystem::path(gameFolder) / "zorvia.ini");
     },
     {"ReadFields", "ShowFields"}},
    {"Exit", "MenuFileExit", nullptr, {"Exit"}},
    {"About", "MenuAbout", nullptr, {"OpenAbout"}},
    {"HelpBox", "Command4", nullptr, {"ShowMessage Screen Resolution"}},
    {"SwatchConfirmed",
     "Command8_2",
     [](FakeView& view, const std::string&) { view.colourAnswer = 0x302010; },
     {"ReadFields", "PickColour 0000FF", "ShowSwatch 2 302010"}},
    {"SwatchCancelled", "Command8_2", nullptr, {"ReadFields", "PickColour 0000FF"}},
    {"CatalogueMissingThenFolderChosen",
     nullptr,
     [](FakeView& view, const std::string& gameFolder) {
       view.choices = {0, 0};
       view.folders = {std::nullopt, gameFolder};  // cancelled once, then the game folder
     },
     {"Choose Choose Game Folder...|Close", "ChooseFolder Choose the Zorvia Game Folder",
      "Choose Choose Game Folder...|Close", "ChooseFolder Choose the Zorvia Game Folder", "Open 96",
      "ShowFields"}},
    {"CatalogueMissingThenClosed", nullptr, nullptr, {"Choose Choose Game Folder...|Close"}},
    {"CatalogueMissingAndGameFoundThenOpenedWithOneChoice",
     nullptr,
     [](FakeView& view, const std::string& gameFolder) {
       MakeFoundGame(view.places, gameFolder);
       view.choices = {0};  // the folder found
     },
     {"Choose +1 Choose Game Folder...|Close", "Open 96", "ShowFields"}},
    {"CatalogueMissingAndGameFoundButAnotherChosen",
     nullptr,
     [](FakeView& view, const std::string& gameFolder) {
       MakeFoundGame(view.places, gameFolder);
       view.choices = {1};  // "Choose Game Folder..."
       view.folders = {gameFolder};
     },
     {"Choose +1 Choose Game Folder...|Close", "ChooseFolder Choose the Zorvia Game Folder",
      "Open 96", "ShowFields"}},
};

class Form1ControllerTest : public ::testing::TestWithParam<Case> {};

TEST_P(Form1ControllerTest, MakesTheViewCallsOfItsCommand) {
  const Case& c = GetParam();
  GameDir game;
  FakeView view;
  const ScratchDir home;  // the usual places: nothing there unless the case puts the game there
  view.places = {home.path(), {{"SystemDrive", home.path()}}};
  std::ostringstream err;
  if (c.click == nullptr) {
    if (c.arrange != nullptr) {
      c.arrange(view, game.path());
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    const ScratchDir empty;
    std::filesystem::current_path(empty.path());
    const bool started = view.controller.Start(std::nullopt, view.places, err);
    std::filesystem::current_path(previous);
    EXPECT_EQ(started, view.controller.editor() != nullptr);
    EXPECT_THAT(err.str(), ::testing::HasSubstr("File: magic.dat"));
  } else {
    ASSERT_EQ(view.controller.Load(game.path()), std::nullopt);
    view.controller.Activated();  // the window shown
    view.calls.clear();
    if (c.arrange != nullptr) {
      c.arrange(view, game.path());
    }
    if (std::string_view(c.click) == "Activated") {
      view.controller.Activated();
    }
    if (const form1::ControlRow* row = form1::FindControl(c.click)) {
      HandleClick(view, *row);
    }
    for (const form1::MenuRow& row : form1::Menus()) {
      if (std::string_view(row.name) == c.click) {
        HandleClick(view, row);
      }
    }
  }
  EXPECT_THAT(view.calls, ElementsAreArray(c.calls));
}

INSTANTIATE_TEST_SUITE_P(EachCommand, Form1ControllerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

// The window's first activation comes as it is shown, just after start-up filled it from the
// file: it reads nothing back. What another program wrote meanwhile shows at the next one.
TEST(Form1ControllerActivation, TheFirstTakesNothingAndTheNextTakesWhatChanged) {
  GameDir game;
  FakeView view;
  ASSERT_EQ(view.controller.Load(game.path()), std::nullopt);
  ChangedByBoth(view, game.path());
  view.calls.clear();
  view.controller.Activated();
  EXPECT_TRUE(view.calls.empty());
  view.controller.Activated();
  EXPECT_THAT(view.calls, ElementsAreArray({"ReadFields", "ShowFields"}));
  EXPECT_EQ(view.fields.Text24, "13");
  EXPECT_EQ(view.fields.Text1, "9");  // the player's own change stays
}

// Start-up over a settings file that is there but cannot be read opens the window with the
// defaults and says so once: which file, the system's reason, and that nothing is saved over it
// until it can be read; Save then refuses. A missing file opens silently.
TEST(Form1ControllerStart, SaysWhenTheSettingsFileCannotBeRead) {
  std::optional<EditorFields> defaults;  // what a missing file shows
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "a folder");
    GameDir game;
    const std::filesystem::path ini = std::filesystem::path(game.path()) / "zorvia.ini";
    std::filesystem::remove(ini);
    if (!missing) {
      std::filesystem::create_directory(ini);
    }
    FakeView view;
    ASSERT_EQ(view.controller.Load(game.path()), std::nullopt);
    if (missing) {
      defaults = view.fields;
      EXPECT_TRUE(view.messages.empty());
      continue;
    }
    EXPECT_TRUE(defaults && view.fields == *defaults);
    ASSERT_EQ(view.messages.size(), 1U);
    const Message& told = view.messages[0];
    EXPECT_THAT(told.lines, ::testing::Contains("Settings file: " + ini.string()));
    EXPECT_THAT(told.lines, ::testing::Contains(::testing::StartsWith("Reason: ")));
    EXPECT_THAT(told.lines,
                ::testing::Contains("Nothing will be saved over it until it can be read."));
    view.messages.clear();
    view.controller.Save();
    ASSERT_EQ(view.messages.size(), 1U);  // refused, and said once
    EXPECT_TRUE(std::filesystem::is_directory(ini));
  }
}

// A save of the file was cut off, and then the game wrote the file: start-up keeps the game's
// file as it is and says which file was kept and where its content from before the save went.
TEST(Form1ControllerStart, SaysWhichFileWasKeptAfterAnInterruptedSave) {
  GameDir game;
  const ScratchDir cache;
  const testing::CacheIn moved(cache.path());
  const std::string before = testing::kGameIni;
  const std::string gameWrote = before + "; written by the game\r\n";
  testing::WriteBytes(game.ini(), gameWrote);
  const auto place = os::detail::JournalPlaceOf(game.ini());
  ASSERT_TRUE(place);
  os::detail::JournalRecord record;
  record.target = place->fullPath;
  record.fileId = place->fileId;
  record.written = place->now;
  record.writesEndBy = os::detail::WritesEndBy(place->now, before.size());
  record.old = before;
  const std::string fresh = "[s]\r\nk=the save's\r\n";
  const std::string_view pieces[] = {fresh};
  std::string storage;
  std::string journal;
  for (const std::string_view piece : os::detail::JournalPieces(record, pieces, storage)) {
    journal += piece;
  }
  testing::WriteBytes(place->journal, journal);
  (void)os::TakeFileNotices();

  FakeView view;
  ASSERT_EQ(view.controller.Load(game.path()), std::nullopt);
  EXPECT_EQ(testing::ReadBytes(game.ini()), gameWrote);
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(cache.path() / "zorvia-utilities")) {
    copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1U);
  EXPECT_EQ(testing::ReadBytes(copies[0].string()), before);
  ASSERT_EQ(view.messages.size(), 1U);
  const std::string told = view.messages[0].Text();
  EXPECT_THAT(told, ::testing::HasSubstr(place->fullPath));
  EXPECT_THAT(told, ::testing::HasSubstr(copies[0].string()));
}

}  // namespace
}  // namespace zorvia
