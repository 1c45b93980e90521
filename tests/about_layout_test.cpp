/*
 * Checks the About dialog's layout data without opening a window. One table in the test restates
 * the name, box in twips and text of the controls, and each entry is looked up by name and
 * compared; the fixed strings, line colours and tab order are checked beside it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/about_layout.hpp"

namespace zorvia {
namespace {

using ::testing::ElementsAre;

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
  // lblTitle and lblVersion have empty text here because their wording comes from TitleText() and
  // VersionText(), not from the table.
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
  // With equal counts and each name below found, the layout can hold no control that this table
  // leaves out.
  ASSERT_EQ(about::Controls().size(), std::size(rows));
  for (const Row& expected : rows) {
    const about::ControlRow* row = about::FindControl(expected.name);
    // Stops the test on an unknown name, since the next lines dereference the row.
    ASSERT_NE(row, nullptr) << expected.name;
    EXPECT_EQ(row->Twips(), expected.twips) << expected.name;
    EXPECT_EQ(std::string(row->text), expected.text) << expected.name;
  }
  EXPECT_EQ(about::FindControl("Line1_1")->colour, 0x808080);
  EXPECT_EQ(about::FindControl("Line1_0")->colour, 0xFFFFFF);
  EXPECT_THAT(std::vector<std::string>(about::TabOrder().begin(), about::TabOrder().end()),
              ElementsAre("cmdOK", "picIcon", "cmdSysInfo"));
}

}  // namespace
}  // namespace zorvia
