/*
 * Pins the exact strings that two small core helpers build: the three file paths made from a game
 * directory and a separator, and the one-line description of an error. The comparisons are exact,
 * so a change of separator, quoting or spacing fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/error.hpp"
#include "core/game_paths.hpp"

namespace zorvia {
namespace {

TEST(GamePaths, JoinTheDirectoryAsGivenWithTheSeparator) {
  struct Case {
    std::string dir;
    char separator;
    std::string ini, magic, skills;
  };
  const Case cases[] = {
      {"/home/p/zorvia", '/', "/home/p/zorvia/zorvia.ini", "/home/p/zorvia/magic.dat",
       "/home/p/zorvia/skills.dat"},
      {"C:\\Games\\Zorvia", '\\', "C:\\Games\\Zorvia\\zorvia.ini", "C:\\Games\\Zorvia\\magic.dat",
       "C:\\Games\\Zorvia\\skills.dat"},
      // A directory that already ends in a separator gives a doubled one.
      {"C:\\", '\\', "C:\\\\zorvia.ini", "C:\\\\magic.dat", "C:\\\\skills.dat"},
      {"/", '/', "//zorvia.ini", "//magic.dat", "//skills.dat"},
  };
  for (const Case& c : cases) {
    const GamePaths paths = MakeGamePaths(c.dir, c.separator);
    EXPECT_EQ(paths.IniPath, c.ini);
    EXPECT_EQ(paths.MagicPath, c.magic);
    EXPECT_EQ(paths.SkillsPath, c.skills);
  }
}

TEST(Error, DescribeNamesWhatPathAndReason) {
  EXPECT_EQ(
      (Error{"Could not read the spell catalogue", "/g/magic.dat", "No such file or directory"})
          .Describe(),
      "Could not read the spell catalogue \"/g/magic.dat\": No such file or directory");
  // With path and reason both empty, the quotes, the colon and the spaces around them go as well,
  // and the first text stands alone.
  EXPECT_EQ((Error{"Nothing was saved", "", ""}).Describe(), "Nothing was saved");
}

}  // namespace
}  // namespace zorvia
