#include <gtest/gtest.h>

#include <string>

#include "core/ansi_text.hpp"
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

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  const auto back = Utf8ToAnsi(AnsiToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(AnsiText, ConvertsWindows1252Characters) {
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80 \x81"), "caf\u00e9 \u20ac \u0081");
  EXPECT_EQ(Utf8ToAnsi("\u201cquoted\u201d \u00fc"),
            std::optional<std::string>("\x93quoted\x94 \xFC"));
}

TEST(AnsiText, RefusesWhatTheCodePageCannotHold) {
  EXPECT_EQ(Utf8ToAnsi("\u03a9mega"), std::nullopt);  // Greek capital omega
  EXPECT_EQ(Utf8ToAnsi("\U0001F600"), std::nullopt);  // an emoji
  EXPECT_EQ(Utf8ToAnsi("bad \xC3"), std::nullopt);    // cut-off UTF-8 sequence
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), std::nullopt);    // overlong form of "/"
}

TEST(Error, DescribeNamesWhatPathAndReason) {
  EXPECT_EQ(
      (Error{"Could not read the spell catalogue", "/g/magic.dat", "No such file or directory"})
          .Describe(),
      "Could not read the spell catalogue \"/g/magic.dat\": No such file or directory");
  EXPECT_EQ((Error{"Nothing was saved", "", ""}).Describe(), "Nothing was saved");
}

}  // namespace
}  // namespace zorvia
