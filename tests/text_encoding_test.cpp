#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "platform/files.hpp"
#include "platform/text_encoding.hpp"

namespace zorvia {
namespace {

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  std::string all;
  // An int, since a one-byte counter would never reach 256.
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  const auto back = Utf8ToAnsi(AnsiToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(AnsiText, ConvertsWindows1252Characters) {
  // Byte 0x81 has no character in Windows-1252; it becomes U+0081, which keeps the round trip
  // lossless.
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

// The entry the game opens for a file name among a folder's names: the exact one first, else the
// one in another case (the code page's letters too); two in another case are rivals.
TEST(GameFileNames, TheExactNameFirstThenTheOneInAnyCase) {
  struct Case {
    std::vector<std::string> names;
    std::optional<std::string> name;
    std::vector<std::string> rivals;
  };
  const std::vector<Case> cases = {
      {{"magic.dat", "MAGIC.DAT"}, "magic.dat", {}},
      {{"readme.txt", "MAGIC.DAT"}, "MAGIC.DAT", {}},
      {{"Magic.Dat", "MAGIC.DAT", "skills.dat"}, std::nullopt, {"Magic.Dat", "MAGIC.DAT"}},
      {{"magic.dat.bak", "magic.da", "skills.dat"}, std::nullopt, {}},
      {{"ma\xC3\xA7ic.dat"}, std::nullopt, {}},  // another letter is another name
      {{}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const FileNameMatch match = MatchFileName(c.names, "magic.dat");
    EXPECT_EQ(match.name, c.name);
    EXPECT_EQ(match.rivals, c.rivals);
  }
  // The code page's own letters match in any case, as in hotkey names.
  EXPECT_EQ(
      MatchFileName(std::vector<std::string>{"\xC3\x89T\xC3\x89.INI"}, "\xC3\xA9t\xC3\xA9.ini")
          .name,
      "\xC3\x89T\xC3\x89.INI");
  EXPECT_TRUE(SameInAnyCase("\xC5\xA0koda", "\xC5\xA1KODA"));  // S and s with caron
  EXPECT_FALSE(SameInAnyCase("ab", "abc"));
  EXPECT_FALSE(SameInAnyCase("abc", "ab"));
}

TEST(GameFileNames, RivalsAreNamedInTheError) {
  const Error error =
      RivalNamesError("/games/z", "zorvia.ini", {"Zorvia.ini", "ZORVIA.INI", "zORVIA.ini"});
  EXPECT_EQ(error.path, "/games/z" + std::string(1, os::PathSeparator()) + "zorvia.ini");
  EXPECT_NE(error.what.find("more than one zorvia.ini"), std::string::npos);
  EXPECT_NE(error.reason.find("Zorvia.ini, ZORVIA.INI and zORVIA.ini"), std::string::npos);
}

}  // namespace
}  // namespace zorvia
