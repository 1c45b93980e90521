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

#include "editor/form1_controller.hpp"
#include "editor/form1_layout.hpp"
#include "game_dir.hpp"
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
  Status Open(const ActionList& actions) override {
    calls.push_back("Open " + std::to_string(actions.size()));
    return std::nullopt;
  }
  void ShowMessage(const Message& message) override {
    calls.push_back("ShowMessage " + message.title);
  }
  Answer Ask(const Question& question) override {
    calls.push_back(
        "Ask " + question.acceptButton + "|" + question.rejectButton +
        (question.choices.empty() ? "" : " +" + std::to_string(question.choices.size())));
    const Answer answer = answers.empty() ? Answer{} : answers.front();
    if (!answers.empty()) {
      answers.pop_front();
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

  void Command3_Click() override { controller.Save(); }
  void Command2_Click() override { controller.Revert(); }
  void MenuFileExit_Click() override { controller.Exit(); }
  void MenuAbout_Click() override { controller.About(); }
  void Help_Click(const form1::HelpRow& help) override { controller.Help(help); }
  void Command8_Click(std::size_t index) override { controller.PickColour(index); }

  Form1Controller controller{*this};
  mutable std::vector<std::string> calls;
  EditorFields fields;
  std::deque<Answer> answers;                      // run out: the player closes
  std::deque<std::optional<std::string>> folders;  // nothing: the folder dialog is cancelled
  std::optional<SwatchColour> colourAnswer;        // nothing: the colour dialog is cancelled
  GameSearchEnvironment places;                    // a home folder of the test's own
};

constexpr Answer kChooseFolder{Answer::Button::Accept, 0};
constexpr Answer kFirstFound{Answer::Button::Choice, 0};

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
    {"Revert", "MenuFileRevert", nullptr, {"ReadFields", "ShowFields"}},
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
       view.answers = {kChooseFolder, kChooseFolder};
       view.folders = {std::nullopt, gameFolder};  // cancelled once, then the game folder
     },
     {"Ask Choose Game Folder...|Close", "ChooseFolder Choose the Zorvia Game Folder",
      "Ask Choose Game Folder...|Close", "ChooseFolder Choose the Zorvia Game Folder", "Open 96",
      "ShowFields"}},
    {"CatalogueMissingThenClosed", nullptr, nullptr, {"Ask Choose Game Folder...|Close"}},
    {"CatalogueMissingAndGameFoundThenOpenedWithOneChoice",
     nullptr,
     [](FakeView& view, const std::string& gameFolder) {
       MakeFoundGame(view.places, gameFolder);
       view.answers = {kFirstFound};
     },
     {"Ask Choose Game Folder...|Close +1", "Open 96", "ShowFields"}},
    {"CatalogueMissingAndGameFoundButAnotherChosen",
     nullptr,
     [](FakeView& view, const std::string& gameFolder) {
       MakeFoundGame(view.places, gameFolder);
       view.answers = {kChooseFolder};
       view.folders = {gameFolder};
     },
     {"Ask Choose Game Folder...|Close +1", "ChooseFolder Choose the Zorvia Game Folder", "Open 96",
      "ShowFields"}},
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
    view.calls.clear();
    if (c.arrange != nullptr) {
      c.arrange(view, game.path());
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

}  // namespace
}  // namespace zorvia
