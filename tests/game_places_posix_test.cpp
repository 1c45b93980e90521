/*
 * Builds prefix trees in a scratch folder and checks two stages of the search: which install
 * folders are derived from an environment, and which game folders are then found in them. The
 * environment is passed in as a home folder and a set of variables, so each case states its own
 * inputs. Expected paths go through the same helpers that lay out the tree, and both tests compare
 * complete lists, so a wrong order, a repeat or an extra entry fails as surely as a missing one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/game_folders.hpp"
#include "game_tree.hpp"
#include "test_support.hpp"

// The usual places on Linux, in a home folder made for the test: Wine prefixes, a launcher's
// prefixes under ~/Games and Steam's compatibility prefixes.
namespace zorvia {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::MakeFile;
using testing::MakeFolderLink;
using testing::MakeGame;

class GamePlacesTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path At(const std::string& relative) const { return dir_.path() / relative; }
  // Expected values are UTF-8 strings because the search results are compared in that form.
  [[nodiscard]] std::string Found(const std::string& relative) const {
    return testing::Utf8(At(relative));
  }
  // The three install folders of each prefix, in order.
  [[nodiscard]] std::vector<std::string> InstallFolders(
      const std::vector<std::string>& prefixes) const {
    // The prefix is the outer loop, so the three folders of one prefix stay together before the
    // next begins: two prefixes give six entries. Nothing here touches the disk.
    std::vector<std::string> folders;
    for (const std::string& prefix : prefixes) {
      for (const char* name : {"Program Files", "Program Files (x86)", "Games"}) {
        folders.push_back(Found(prefix + "/drive_c/" + name));
      }
    }
    return folders;
  }

  testing::ScratchDir dir_;
};

TEST_F(GamePlacesTest, FindsTheGameInAWineALauncherAndASteamPrefixAndNothingElse) {
  MakeGame(At("home/.wine/drive_c/Program Files/Zorvia Online"));
  MakeGame(At("home/Games/zorvia-online/drive_c/Games/Zorvia"));
  MakeGame(
      At("home/.local/share/Steam/steamapps/compatdata/3700001/pfx/drive_c/"
         "Program Files (x86)/Zorvia"));
  // A decoy with one catalogue, a link loop, a link back to the home folder and Steam's own link
  // to its folder, each of which would lead to a game again, or for ever.
  MakeFile(At("home/.wine/drive_c/Program Files/Decoy/magic.dat"));
  // The first argument is the target and the second the link. Asserting stops the test if a link
  // can't be made, since the search would otherwise pass without having met a loop.
  ASSERT_TRUE(MakeFolderLink(At("home/.wine/drive_c/Program Files/Loop"),
                             At("home/.wine/drive_c/Program Files/Loop/again")));
  ASSERT_TRUE(MakeFolderLink(At("home"), At("home/.wine/drive_c/Games/home")));
  ASSERT_TRUE(MakeFolderLink(At("home/.local/share/Steam"), At("home/.steam/steam")));

  const GameSearchEnvironment environment{At("home"), {}};
  // The game under .wine can also be reached through Games/home, and the Steam one through
  // .steam/steam. Either route would add a fourth entry and fail the match.
  EXPECT_THAT(FindGameFolders(environment),
              ElementsAre(Found("home/.wine/drive_c/Program Files/Zorvia Online"),
                          Found("home/Games/zorvia-online/drive_c/Games/Zorvia"),
                          Found("home/.local/share/Steam/steamapps/compatdata/3700001/pfx/"
                                "drive_c/Program Files (x86)/Zorvia")));
}

TEST_F(GamePlacesTest, PrefixesInTheirOrderEachOnce) {
  for (const char* prefix : {
           "custom",
           "home/.wine",
           "home/Games/direct",
           "home/Games/launcher/prefix",
           "home/Games/deep/a/b",  // two folders down: too deep
           "data/Steam/steamapps/compatdata/10/pfx",
           "library/steamapps/compatdata/30/pfx",
           "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/40/pfx",
           "home/.local/share/Steam/steamapps/compatdata/50/pfx",
       }) {
    // Only drive_c is made, yet all three install folders are expected below it, so the list may
    // name folders that don't exist.
    fs::create_directories(At(prefix) / "drive_c");
  }
  // With no drive_c at either level, this folder must not count as a prefix.
  fs::create_directories(At("home/Games/native/data"));
  fs::create_directories(At("data/Steam/steamapps/compatdata/20"));  // no prefix made yet
  // Entry 0 names the Steam folder already reached through XDG_DATA_HOME, so prefix 10 must still
  // appear once. Entry 1 is the only way to reach prefix 30.
  testing::WriteBytes(Found("data/Steam/steamapps/libraryfolders.vdf"),
                      "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                          Found("data/Steam") +
                          "\"\n\t\t\"label\"\t\t\"\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                          Found("library") + "\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n}\n");

  struct Case {
    const char* what;
    GameSearchEnvironment environment;
    std::vector<std::string> prefixes;
  };
  // Without XDG_DATA_HOME the second case never reaches data/Steam or its library list, so
  // prefixes 10 and 30 both drop out.
  const std::vector<Case> cases = {
      {"WINEPREFIX and XDG_DATA_HOME set",
       {At("home"), {{"WINEPREFIX", At("custom")}, {"XDG_DATA_HOME", At("data")}}},
       {"custom", "home/.wine", "home/Games/direct", "home/Games/launcher/prefix",
        "data/Steam/steamapps/compatdata/10/pfx",
        "home/.local/share/Steam/steamapps/compatdata/50/pfx",
        "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/40/pfx",
        "library/steamapps/compatdata/30/pfx"}},
      {"WINEPREFIX naming ~/.wine",
       {At("home"), {{"WINEPREFIX", At("home/.wine")}}},
       {"home/.wine", "home/Games/direct", "home/Games/launcher/prefix",
        "home/.local/share/Steam/steamapps/compatdata/50/pfx",
        "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/40/pfx"}},
      {"no home and no variables", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case expects 8 prefixes, so 24 folders; the last expects an empty list.
    EXPECT_EQ(testing::Utf8(UsualInstallFolders(c.environment)), InstallFolders(c.prefixes));
  }
}

}  // namespace
}  // namespace zorvia
