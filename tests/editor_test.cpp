#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "editor/about_layout.hpp"
#include "editor/colour_words.hpp"
#include "editor/editor.hpp"
#include "editor/form1_layout.hpp"
#include "editor/overloaded.hpp"
#include "editor/twips.hpp"
#include "game_dir.hpp"
#include "golden_save.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::GameDir;
using ::testing::HasSubstr;
using testing::ReadBytes;

std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Every control where the window's layout puts it, in twips (15 to a pixel), relative to its
// frame or to the client area.
struct Placement {
  const char* name;
  const char* frame;    // "" for the client area
  const char* caption;  // null where the control shows none of its own
  int left, top, width, height;
};
constexpr Placement kLayout[] = {
    {"Frame4", "", "Screenshots", 0, 120, 4815, 615},
    {"Frame2", "", "Skill Priorities", 0, 840, 4815, 4215},
    {"Frame6", "", "UI Effects", 0, 5160, 4815, 615},
    {"Frame1", "", "Clear View", 5040, 120, 3735, 615},
    {"Frame3", "", "Screen Resolution", 5040, 840, 3735, 615},
    {"Frame5", "", "Hotkeys", 5040, 1560, 3255, 3255},
    {"Frame7", "", "Misc.", 5040, 4920, 3735, 615},
    {"Frame8", "", "Chat Colours", 8520, 1680, 1815, 2775},
    {"Command3", "", "Save Changes", 4920, 5640, 1935, 255},
    {"Command2", "", "Revert to Saved Values", 6960, 5640, 1935, 255},
    {"Label1", "Frame1", "Enable Clear Views", 120, 240, 1455, 255},
    {"ClearViewHelp", "Frame1", "More Information", 1680, 240, 1335, 255},
    {"CVCheck", "Frame1", "Check1", 3240, 240, 255, 255},
    {"Label2", "Frame2", "Pickpocket", 120, 240, 1575, 255},
    {"Label3", "Frame2", "Telekenesis", 120, 600, 1695, 255},
    {"Label16", "Frame2", "Carpentry", 120, 960, 1335, 255},
    {"Label5", "Frame2", "Mana Thief", 120, 1320, 1695, 255},
    {"Label11", "Frame2", "Alchemy", 120, 1680, 1815, 255},
    {"Label12", "Frame2", "Cooking", 120, 2040, 1575, 255},
    {"Label6", "Frame2", "Animal Taming", 120, 2400, 1335, 255},
    {"Label7", "Frame2", "Healing", 120, 2760, 1335, 255},
    {"Label8", "Frame2", "Berserker", 120, 3120, 1335, 255},
    {"Label9", "Frame2", "Stealth", 120, 3480, 1335, 255},
    {"Label10", "Frame2", "Snooping", 120, 3840, 1335, 255},
    {"Label17", "Frame2", "Lumberjacking", 2520, 240, 1335, 255},
    {"Label18", "Frame2", "Animal Lore", 2520, 600, 1215, 255},
    {"Label19", "Frame2", "Trading", 2520, 960, 1215, 255},
    {"Label20", "Frame2", "Goldsmithing", 2520, 1320, 1215, 255},
    {"Label21", "Frame2", "Scribery", 2520, 1680, 1215, 255},
    {"Label22", "Frame2", "Fishing", 2520, 2040, 1215, 255},
    {"Label23", "Frame2", "Farming", 2520, 2400, 1215, 255},
    {"Label13", "Frame2", "Mining", 2520, 2760, 1335, 255},
    {"Label14", "Frame2", "Blacksmithing", 2520, 3120, 1335, 255},
    {"Label15", "Frame2", "Enchanting", 2520, 3480, 1335, 255},
    {"Text1", "Frame2", nullptr, 1560, 240, 735, 285},
    {"Text2", "Frame2", nullptr, 1560, 600, 735, 285},
    {"Text15", "Frame2", nullptr, 1560, 960, 735, 285},
    {"Text4", "Frame2", nullptr, 1560, 1320, 735, 285},
    {"Text5", "Frame2", nullptr, 1560, 1680, 735, 285},
    {"Text6", "Frame2", nullptr, 1560, 2040, 735, 285},
    {"Text7", "Frame2", nullptr, 1560, 2400, 735, 285},
    {"Text8", "Frame2", nullptr, 1560, 2760, 735, 285},
    {"Text9", "Frame2", nullptr, 1560, 3120, 735, 285},
    {"Text10", "Frame2", nullptr, 1560, 3480, 735, 285},
    {"Text11", "Frame2", nullptr, 1560, 3840, 735, 285},
    {"Text16", "Frame2", nullptr, 3960, 240, 735, 285},
    {"Text17", "Frame2", nullptr, 3960, 600, 735, 285},
    {"Text18", "Frame2", nullptr, 3960, 960, 735, 285},
    {"Text19", "Frame2", nullptr, 3960, 1320, 735, 285},
    {"Text20", "Frame2", nullptr, 3960, 1680, 735, 285},
    {"Text21", "Frame2", nullptr, 3960, 2040, 735, 285},
    {"Text22", "Frame2", nullptr, 3960, 2400, 735, 285},
    {"Text12", "Frame2", nullptr, 3960, 2760, 735, 285},
    {"Text13", "Frame2", nullptr, 3960, 3120, 735, 285},
    {"Text14", "Frame2", nullptr, 3960, 3480, 735, 285},
    {"Command1", "Frame2", "More Information", 2880, 3840, 1335, 255},
    {"Text3", "Frame3", nullptr, 120, 240, 615, 285},
    {"Label4", "Frame3", "X", 840, 240, 135, 255},
    {"Text23", "Frame3", nullptr, 1080, 240, 615, 285},
    {"Command4", "Frame3", "More Information", 1920, 240, 1335, 255},
    {"Label24", "Frame4", "Current screenshot number", 120, 240, 1935, 255},
    {"Text24", "Frame4", nullptr, 2280, 240, 615, 285},
    {"Command5", "Frame4", "More Information", 3120, 240, 1335, 255},
    {"Label25", "Frame5", "F5", 120, 240, 735, 255},
    {"Label26", "Frame5", "Shift-F5", 120, 600, 855, 255},
    {"Label27", "Frame5", "F6", 120, 960, 855, 255},
    {"Label28", "Frame5", "Shift-F6", 120, 1320, 855, 255},
    {"Label29", "Frame5", "F7", 120, 1680, 975, 255},
    {"Label30", "Frame5", "Shift-F7", 120, 2040, 975, 255},
    {"Label31", "Frame5", "F8", 120, 2400, 975, 255},
    {"Label32", "Frame5", "Shift-F8", 120, 2760, 975, 255},
    {"Combo1", "Frame5", nullptr, 1080, 240, 1935, 315},
    {"Combo2", "Frame5", nullptr, 1080, 600, 1935, 315},
    {"Combo3", "Frame5", nullptr, 1080, 960, 1935, 315},
    {"Combo4", "Frame5", nullptr, 1080, 1320, 1935, 315},
    {"Combo5", "Frame5", nullptr, 1080, 1680, 1935, 315},
    {"Combo6", "Frame5", nullptr, 1080, 2040, 1935, 315},
    {"Combo7", "Frame5", nullptr, 1080, 2400, 1935, 315},
    {"Combo8", "Frame5", nullptr, 1080, 2760, 1935, 315},
    {"Label33", "Frame6", "Fading", 240, 240, 735, 255},
    {"FadeCheck", "Frame6", "Check1", 1080, 240, 255, 255},
    {"Label34", "Frame6", "Smooth Scrolling", 1440, 240, 1335, 255},
    {"ScrollCheck", "Frame6", "Check2", 2760, 240, 255, 255},
    {"Command6", "Frame6", "More Information", 3240, 240, 1335, 255},
    {"Label35", "Frame7", "Super3D", 120, 240, 735, 255},
    {"Super3DCheck", "Frame7", "Check1", 960, 240, 255, 255},
    {"Command7", "Frame7", "More Information", 1680, 240, 1335, 255},
    {"Label42", "Frame8", "Not Sure", 120, 240, 855, 255},
    {"Label36", "Frame8", "Misc Info", 120, 600, 1215, 255},
    {"Label37", "Frame8", "Yells", 120, 960, 975, 255},
    {"Label38", "Frame8", "Broadcast", 120, 1320, 855, 255},
    {"Label39", "Frame8", "Guild Chat", 120, 1680, 975, 255},
    {"Label40", "Frame8", "Tells", 120, 2040, 975, 255},
    {"Label41", "Frame8", "Whisper", 120, 2400, 975, 255},
    {"Command8_0", "Frame8", nullptr, 1080, 240, 615, 255},
    {"Command8_1", "Frame8", nullptr, 1080, 600, 615, 255},
    {"Command8_2", "Frame8", nullptr, 1080, 960, 615, 255},
    {"Command8_3", "Frame8", nullptr, 1080, 1320, 615, 255},
    {"Command8_4", "Frame8", nullptr, 1080, 1680, 615, 255},
    {"Command8_5", "Frame8", nullptr, 1080, 2040, 615, 255},
    {"Command8_6", "Frame8", nullptr, 1080, 2400, 615, 255},
};

TEST(Form1Layout, EveryControlHasItsPlaceSizeAndCaption) {
  ASSERT_EQ(form1::Controls().size(), std::size(kLayout));
  for (const Placement& expected : kLayout) {
    SCOPED_TRACE(expected.name);
    const form1::ControlRow* row = form1::FindControl(expected.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(OrEmpty(row->frame), expected.frame);
    if (expected.caption != nullptr) {
      EXPECT_EQ(OrEmpty(row->caption), expected.caption);
    }
    EXPECT_EQ(row->Twips(), (Box{expected.left, expected.top, expected.width, expected.height}));
  }
  // A frame comes before what it holds, so a front end can build the rows in order.
  std::set<std::string_view> built;
  for (const form1::ControlRow& row : form1::Controls()) {
    if (row.frame != nullptr) {
      EXPECT_TRUE(built.contains(row.frame)) << row.name;
    }
    built.insert(row.name);
  }
  EXPECT_EQ(form1::ClientTwips(*form1::FindControl("Text5")), (Box{1560, 2520, 735, 285}));
  EXPECT_EQ(form1::ClientTwips(*form1::FindControl("Command3")), (Box{4920, 5640, 1935, 255}));
}

TEST(Form1Layout, DesignTimeTextsAndTabNumbers) {
  const std::pair<const char*, const char*> designTexts[] = {
      {"Combo1", "blah"},   {"Combo2", "Combo2"},  {"Combo8", "Combo8"},      {"Text1", "Text1"},
      {"Text15", "Text15"}, {"CVCheck", "Check1"}, {"ScrollCheck", "Check2"},
  };
  for (const auto& [name, text] : designTexts) {
    EXPECT_EQ(OrEmpty(form1::FindControl(name)->caption), text) << name;
  }
  // Each tab number from 0 to 100 is used once.
  std::vector<int> tabs;
  for (const form1::ControlRow& row : form1::Controls()) {
    tabs.push_back(row.tab);
  }
  std::sort(tabs.begin(), tabs.end());
  std::vector<int> expected(101);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(tabs, expected);

  std::vector<std::string> order;
  for (const form1::ControlRow* row : form1::FocusOrder()) {
    order.emplace_back(row->name);
  }
  EXPECT_THAT(
      order,
      ElementsAreArray(
          {"ClearViewHelp", "CVCheck",    "Text1",      "Text2",      "Text4",       "Text5",
           "Text6",         "Text7",      "Text8",      "Text9",      "Text10",      "Text11",
           "Text12",        "Text13",     "Text14",     "Text15",     "Text16",      "Text17",
           "Text18",        "Text19",     "Text20",     "Text21",     "Text22",      "Command1",
           "Command2",      "Command3",   "Text3",      "Text23",     "Command4",    "Text24",
           "Command5",      "Combo1",     "Combo2",     "Combo3",     "Combo4",      "Combo5",
           "Combo6",        "Combo7",     "Combo8",     "FadeCheck",  "ScrollCheck", "Command6",
           "Super3DCheck",  "Command7",   "Command8_0", "Command8_1", "Command8_2",  "Command8_3",
           "Command8_4",    "Command8_5", "Command8_6"}));
}

TEST(Form1Layout, ControlIdsAreUniqueAndFindTheirRows) {
  std::set<int> ids;
  for (const form1::ControlRow& row : form1::Controls()) {
    const int id = form1::ControlId(row);
    EXPECT_TRUE(ids.insert(id).second) << row.name;
    EXPECT_EQ(form1::FindControlById(id), &row);
  }
  for (const form1::MenuRow& row : form1::Menus()) {
    EXPECT_TRUE(ids.insert(form1::MenuId(row)).second) << row.name;
    EXPECT_EQ(form1::FindMenuById(form1::MenuId(row)), &row);
  }
  EXPECT_EQ(form1::FindControlById(form1::kFirstControlId - 1), nullptr);
  EXPECT_EQ(
      form1::FindControlById(form1::kFirstControlId + static_cast<int>(form1::Controls().size())),
      nullptr);
  EXPECT_EQ(form1::FindMenuById(0), nullptr);
}

// Every editable control holds one member and every member is held by one control: a set of
// fields with a value of its own in every member survives being copied through the bindings.
TEST(Form1Layout, EveryMemberIsBoundToOneEditableControl) {
  EditorFields distinct;
  int counter = 0;
  EditorFields copy;
  std::set<std::string_view> bound;
  for (const form1::Binding& binding : form1::Bindings()) {
    SCOPED_TRACE(binding.control);
    const form1::ControlRow* row = form1::FindControl(binding.control);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(bound.insert(binding.control).second);
    EXPECT_EQ(form1::FindBinding(binding.control), &binding);
    ++counter;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string EditorFields::*>) {
            EXPECT_EQ(row->kind, form1::Kind::Text);
            EXPECT_EQ(distinct.*member, row->caption);  // the design-time text is the name
            distinct.*member = "v" + std::to_string(counter);
            copy.*member = distinct.*member;
          } else if constexpr (std::is_same_v<M, int EditorFields::*>) {
            EXPECT_EQ(row->kind, form1::Kind::Check);
            distinct.*member = counter % 2;
            copy.*member = distinct.*member;
          } else if constexpr (std::is_same_v<M, HotkeyField EditorFields::*>) {
            EXPECT_EQ(row->kind, form1::Kind::Hotkey);
            EXPECT_EQ((distinct.*member).text, row->caption);
            distinct.*member = HotkeyField{counter, "h" + std::to_string(counter), {}};
            copy.*member = distinct.*member;
          } else {
            EXPECT_EQ(row->kind, form1::Kind::Swatch);
            EXPECT_EQ(std::string(row->name), "Command8_" + std::to_string(member.index));
            EXPECT_EQ(form1::SwatchIndexOf(*row), member.index);
            EXPECT_EQ(form1::FindSwatch(member.index), row);
            distinct.Command8.at(member.index) = static_cast<SwatchColour>(counter);
            copy.Command8.at(member.index) = distinct.Command8.at(member.index);
          }
        },
        binding.member);
  }
  EXPECT_EQ(copy, distinct);
  for (const form1::ControlRow& row : form1::Controls()) {
    const bool editable = row.kind == form1::Kind::Text || row.kind == form1::Kind::Hotkey ||
                          row.kind == form1::Kind::Check || row.kind == form1::Kind::Swatch;
    EXPECT_EQ(bound.contains(row.name), editable) << row.name;
    EXPECT_EQ(form1::SwatchIndexOf(row).has_value(), row.kind == form1::Kind::Swatch) << row.name;
  }
  EXPECT_EQ(form1::FindBinding("Label2"), nullptr);
  EXPECT_EQ(form1::FindSwatch(7), nullptr);
  // Each check box is bound to its own member: ticking one in the copy shows in no other.
  copy.Super3DCheck = 1 - copy.Super3DCheck;
  EXPECT_NE(copy, distinct);
}

TEST(Form1Layout, AccessibleNamesComeFromTheLabels) {
  std::map<std::string, std::string> names;
  for (const form1::AccessibleName& row : form1::AccessibleNames()) {
    EXPECT_TRUE(names.emplace(row.control, row.name).second) << row.control;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"Text1", "Pickpocket"},
      {"Text15", "Carpentry"},
      {"Text3", "Screen width"},
      {"Text23", "Screen height"},
      {"Text24", "Current screenshot number"},
      {"Combo2", "Shift-F5"},
      {"CVCheck", "Enable Clear Views"},
      {"ScrollCheck", "Smooth Scrolling"},
      {"Command8_0", "Not Sure"},
      {"Command8_6", "Whisper"},
      {"Command5", "More Information: Screenshots"},
      {"ClearViewHelp", "More Information: Clear View"},
  };
  for (const auto& [control, name] : cases) {
    EXPECT_EQ(names[control], name) << control;
  }
  // Every control that holds a member has a name, and the six help buttons six different ones.
  for (const form1::Binding& binding : form1::Bindings()) {
    EXPECT_TRUE(names.contains(binding.control)) << binding.control;
  }
  std::set<std::string> helpNames;
  for (const form1::HelpRow& help : form1::HelpBoxes()) {
    helpNames.insert(names[help.button]);
  }
  EXPECT_EQ(helpNames.size(), 6U);
}

// What is typed is what a load reads back: every text field takes one character less than its
// entry's capacity, and nothing else has a limit.
TEST(Form1Layout, TextFieldsTakeWhatALoadReadsBack) {
  std::set<std::string> limited;
  for (const form1::LengthLimit& limit : form1::LengthLimits()) {
    EXPECT_EQ(limit.characters, 99) << limit.control;
    EXPECT_TRUE(limited.insert(limit.control).second) << limit.control;
  }
  for (const form1::ControlRow& row : form1::Controls()) {
    EXPECT_EQ(limited.contains(row.name),
              row.kind == form1::Kind::Text || row.kind == form1::Kind::Hotkey)
        << row.name;
  }
}

// Each setting with both values, and what each answer does to the player's other edits.
TEST(ConflictChoice, ShowsBothValuesAndSaysTheOtherEditsAreSaved) {
  const Choice choice = ConflictChoice({{"Pickpocket", "77", "5"}, {"F5", "", "Action 3"}});
  EXPECT_THAT(choice.message.lines,
              ElementsAre("Another program changed these settings in zorvia.ini since it was "
                          "loaded, and you changed them too:",
                          "    Pickpocket: yours 77, the file's 5",
                          "    F5: yours (empty), the file's Action 3",
                          "Keep Mine saves your values; Keep the File's keeps the file's and shows "
                          "them; either way your other changes are saved. Cancel saves nothing."));
  EXPECT_THAT(choice.buttons, ElementsAre("Keep Mine", "Keep the File's", "Cancel"));
  EXPECT_EQ(ConflictAnswerOf(1), ConflictAnswer::kKeepFile);
}

// The name a sighted player would give: the nearest as the eye sees it, where a plain distance
// of the numbers calls a hot pink violet and a pale blue grey.
TEST(ColourInWords, NamesTheNearestNamedColourAsTheEyeSeesItAndGivesTheNumbers) {
  const std::pair<SwatchColour, const char*> cases[] = {
      {0xC060FF, "hot pink, 255 96 192"},
      {0x0000FF, "red, 255 0 0"},
      {0x000000, "black, 0 0 0"},
      {0xFFFFFF, "white, 255 255 255"},
      {0x7F7F7F, "grey, 127 127 127"},
      {0xF0E0D0, "alice blue, 208 224 240"},
      {0x80FFFF, "khaki, 255 255 128"},
      {0x800000, "navy, 0 0 128"},
      {0x0080FF, "dark orange, 255 128 0"},
      {0xFF00FF, "magenta, 255 0 255"},
      {0x8080FF, "light coral, 255 128 128"},
  };
  for (const auto& [colour, words] : cases) {
    EXPECT_EQ(ColourInWords(colour), words);
  }
}

TEST(Form1Layout, MenusAndCommands) {
  std::vector<std::string> menus;
  for (const form1::MenuRow& row : form1::Menus()) {
    menus.push_back(std::string(row.name) + ":" + row.caption + ":" + OrEmpty(row.menu));
  }
  EXPECT_THAT(menus, ElementsAre("MenuFile:File:", "MenuFileSave:Save:MenuFile",
                                 "MenuFileRevert:Revert to Saved:MenuFile",
                                 "MenuFileExit:Exit:MenuFile", "MenuAbout:About:"));
  EXPECT_EQ(form1::Menus()[1].command, form1::Command::Save);
  EXPECT_EQ(form1::Menus()[2].command, form1::Command::Revert);
  EXPECT_EQ(form1::Menus()[3].command, form1::Command::Exit);
  EXPECT_EQ(form1::Menus()[4].command, form1::Command::About);
  for (const form1::MenuRow& row : form1::Menus()) {
    // "File" opens the drop-down; "About" is a command on the bar itself.
    EXPECT_EQ(form1::OpensMenu(row), std::string_view(row.name) == "MenuFile") << row.name;
  }

  const std::pair<const char*, form1::Command> cases[] = {
      {"Command3", form1::Command::Save},         {"Command2", form1::Command::Revert},
      {"ClearViewHelp", form1::Command::Help},    {"Command7", form1::Command::Help},
      {"Command8_0", form1::Command::PickColour}, {"Command8_6", form1::Command::PickColour},
      {"CVCheck", form1::Command::None},          {"Combo1", form1::Command::None},
      {"Frame5", form1::Command::None},
  };
  for (const auto& [control, command] : cases) {
    EXPECT_EQ(form1::CommandOf(*form1::FindControl(control)), command) << control;
  }
  EXPECT_EQ(form1::WindowTitle(), "Zorvia Utilities");
}

struct HelpCase {
  const char* button;
  const char* title;
  const char* text;
};
constexpr HelpCase kHelpCases[] = {
    {"ClearViewHelp", "Clear Views",
     "Clear Views:\r\nWhen enabled, this causes holes in the map [void] to be replaced with "
     "black squares as opposed to causing the blurring effect.\r\n(This option has no effect "
     "during times of darkness.)"},
    {"Command1", "Skill Priorities",
     "Skill Priorities:\r\nThis sets the order of the skills in your skills list.\r\nThe "
     "number represents the number of times you have used the skill, the higher the number, "
     "the higher in the list that skill appears.\r\nThis can be used to set your more used "
     "skills higher for convienience.\r\nI am not certain that this works any longer."},
    {"Command4", "Screen Resolution",
     "Screen Resolution:\r\nAllows you to change the screen resolution which Zorvia runs "
     "at.\r\n(This is a totally pointless option as setting the screen size larger does "
     "nothing useful. Perhaps someone will figure out something useful to do with this.)"},
    {"Command5", "Current Screenshot Number",
     "Screenshot number:\r\nThis sets the number of the last screenshot taken. Changing this "
     "number will allow you to overwrite or start over the number of your screenshots.\r\n(e.g. "
     "If your the last screenshot you took was ss5.vsp, the number would be '5'. Changing it "
     "to 10 would make the next screenshot you took ss11.vsp.)"},
    {"Command6", "UI Effects",
     "UI Effects:\r\nThis sets whether you want the fading and scrolling effects on the new "
     "user interface."},
    {"Command7", "Super3D",
     "Super3D:\r\nVok's *cough*worthless*cough* messing around with some 3D effects with "
     "Zorvia."},
};

TEST(Form1Layout, HelpBoxesHaveTheirTitlesAndLines) {
  ASSERT_EQ(form1::HelpBoxes().size(), std::size(kHelpCases));
  for (const HelpCase& help : kHelpCases) {
    const form1::HelpRow* row = form1::FindHelp(help.button);
    ASSERT_NE(row, nullptr) << help.button;
    const Message message = form1::HelpMessage(*row);
    EXPECT_EQ(message.title, help.title);
    EXPECT_EQ(message.Text(), help.text);
    EXPECT_EQ(form1::FindControl(help.button)->caption, std::string_view("More Information"));
  }
  EXPECT_EQ(form1::FindHelp("Command3"), nullptr);
}

TEST(Twips, TurnIntoPixelsAtTheDisplaysDpi) {
  struct Case {
    int twips, dpi, pixels;
  };
  for (const Case& c :
       {Case{15, 96, 1}, Case{255, 96, 17}, Case{7, 96, 0}, Case{8, 96, 1}, Case{255, 192, 34},
        Case{10500, 144, 1050}, Case{5, 144, 0}, Case{6, 144, 1}, Case{0, 120, 0}}) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
  }
  EXPECT_EQ(TwipsToPixels(Box{2340, 1935, 5730, 3555}), (Box{156, 129, 382, 237}));
}

TEST(AboutLayout, TextsAndPlaces) {
  EXPECT_EQ(about::WindowTitle(), "About Zorvia Utilities");
  EXPECT_EQ(about::TitleText(), "Zorvia Utilities");
  EXPECT_EQ(about::VersionText(), std::string("Version ") + ZORVIA_TEST_VERSION);
  EXPECT_EQ(about::SysInfoUnavailableMessage(),
            (Message{"Zorvia Utilities", {"System Information Is Unavailable At This Time"}}));
  struct Row {
    const char* name;
    Box twips;
    const char* text;
  };
  const Row rows[] = {
      {"picIcon", {240, 240, 540, 540}, ""},
      {"lblTitle", {1050, 240, 1125, 480}, ""},
      {"lblVersion", {1050, 840, 3885, 225}, ""},
      {"lblDescription",
       {1050, 1125, 3885, 1170},
       "This program is for use with Ostravel Studios online game, Zorvia. "},
      {"Line1_1", {90, 2445, 5564, 15}, ""},
      {"Line1_0", {105, 2460, 5549, 30}, ""},
      {"lblDisclaimer",
       {255, 2625, 3870, 825},
       "Warning: Use at your own risk. If this program does something screwy to your computer "
       "or whatnot, it's your own damned problem."},
      {"cmdOK", {4245, 2625, 1260, 345}, "OK"},
      {"cmdSysInfo", {4260, 3075, 1245, 345}, "&System Info..."},
  };
  ASSERT_EQ(about::Controls().size(), std::size(rows));
  for (const Row& expected : rows) {
    const about::ControlRow* row = about::FindControl(expected.name);
    ASSERT_NE(row, nullptr) << expected.name;
    EXPECT_EQ(row->Twips(), expected.twips) << expected.name;
    EXPECT_EQ(std::string(row->text), expected.text) << expected.name;
  }
  EXPECT_EQ(about::FindControl("Line1_1")->colour, 0x808080);
  EXPECT_EQ(about::FindControl("Line1_0")->colour, 0xFFFFFF);
  EXPECT_THAT(std::vector<std::string>(about::TabOrder().begin(), about::TabOrder().end()),
              ElementsAre("cmdOK", "picIcon", "cmdSysInfo"));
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
