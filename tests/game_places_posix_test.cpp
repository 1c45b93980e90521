#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::string> Paths(const std::vector<GameFolder>& folders) {
  std::vector<std::string> paths;
  for (const GameFolder& folder : folders) {
    paths.push_back(folder.path);
  }
  return paths;
}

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
  ASSERT_TRUE(MakeFolderLink(At("home/.wine/drive_c/Program Files/Loop"),
                             At("home/.wine/drive_c/Program Files/Loop/again")));
  ASSERT_TRUE(MakeFolderLink(At("home"), At("home/.wine/drive_c/Games/home")));
  ASSERT_TRUE(MakeFolderLink(At("home/.local/share/Steam"), At("home/.steam/steam")));

  const GameSearchEnvironment environment{At("home"), {}};
  EXPECT_THAT(Paths(FindGameFolders(environment)),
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
    fs::create_directories(At(prefix) / "drive_c");
  }
  fs::create_directories(At("home/Games/native/data"));
  // The folders directly in ~/Games that are no prefix may be games' own folders.
  const std::vector<std::string> inGames = {Found("home/Games/deep"), Found("home/Games/launcher"),
                                            Found("home/Games/native")};
  fs::create_directories(At("data/Steam/steamapps/compatdata/20"));  // no prefix made yet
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
    std::vector<std::string> expected = InstallFolders(c.prefixes);
    if (!c.environment.home.empty()) {
      expected.insert(expected.end(), inGames.begin(), inGames.end());
    }
    EXPECT_EQ(testing::Utf8(UsualInstallFolders(c.environment)), expected);
  }
}

// A home folder laid out like a player's, with the game in every place a launcher keeps it, and
// the folders that look like it but are not to be offered.
TEST_F(GamePlacesTest, EveryLaunchersGameIsOfferedNamedByItsLauncher) {
  const std::string pf = "/drive_c/Program Files/Zorvia";
  struct Game {
    std::string folder;  // below the scratch folder
    const char* caption;
  };
  const std::vector<Game> games = {
      {"home/.wine" + pf, "Wine \u2014 ~/.wine"},
      {"home/Games/zorvia-online" + pf, "Lutris \u2014 zorvia-online"},
      {"home/Games/Heroic/Prefixes/default/Zorvia" + pf, "Heroic \u2014 Zorvia"},
      {"home/Games/Heroic/Prefixes/default/ZorviaProton/pfx" + pf, "Heroic \u2014 ZorviaProton"},
      {"home/Games/Heroic/Prefixes/Older" + pf, "Heroic \u2014 Older"},
      {"home/.local/share/bottles/bottles/Zorvia" + pf, "Bottles \u2014 Zorvia"},
      {"home/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat" + pf,
       "Bottles \u2014 Flat"},
      {"home/.PlayOnLinux/wineprefix/Zorvia" + pf, "PlayOnLinux \u2014 Zorvia"},
      {"home/.local/share/Steam/steamapps/compatdata/3000001/pfx" + pf,
       "Steam (Proton) \u2014 compatdata 3000001"},
      {"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/3000002/pfx" +
           pf,
       "Steam (Proton) \u2014 compatdata 3000002"},
      {"disk/SteamLibrary/steamapps/compatdata/3000003/pfx" + pf,
       "Steam (Proton) \u2014 compatdata 3000003"},
      {"home/Games/Zorvia", "~/Games \u2014 Zorvia"},
  };
  for (const Game& game : games) {
    MakeGame(At(game.folder));
  }
  MakeFile(At("home/.steam/steam/steamapps/libraryfolders.vdf"));
  testing::WriteBytes(Found("home/.local/share/Steam/steamapps/libraryfolders.vdf"),
                      "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                          Found("disk/SteamLibrary") + "\"\n\t}\n}\n");
  // The game kept in capitals, and one whose settings file Windows wrote in mixed case.
  MakeFile(At("home/Games/Upper/MAGIC.DAT"));
  MakeFile(At("home/Games/Upper/SKILLS.DAT"));
  MakeGame(At("home/Games/Mixed"));
  MakeFile(At("home/Games/Mixed/Zorvia.ini"));
  // Two files that the game cannot tell apart: refused.
  MakeFile(At("home/Games/Twice/Magic.dat"));
  MakeFile(At("home/Games/Twice/MAGIC.DAT"));
  MakeFile(At("home/Games/Twice/skills.dat"));
  // Kept on another disk, through links in ~/Games: a prefix and a game's own folder.
  MakeGame(At("disk/prefix" + pf));
  MakeGame(At("disk/Zorvia Copy"));
  ASSERT_TRUE(MakeFolderLink(At("disk/prefix"), At("home/Games/on-disk")));
  ASSERT_TRUE(MakeFolderLink(At("disk/Zorvia Copy"), At("home/Games/Copy")));
  // Not followed: a link below a prefix's install folder to a game outside the home folder, a
  // link in ~/Games that loops, one to the root, one to a system folder and one back to the home
  // folder (which holds all the games again).
  MakeGame(At("outside/Zorvia"));
  ASSERT_TRUE(MakeFolderLink(At("outside"), At("home/.wine/drive_c/Program Files/Outside")));
  ASSERT_TRUE(MakeFolderLink(At("home/Games/loop"), At("home/Games/loop")));
  ASSERT_TRUE(MakeFolderLink("/", At("home/Games/root")));
  ASSERT_TRUE(MakeFolderLink("/usr/share", At("home/Games/system")));
  ASSERT_TRUE(MakeFolderLink(At("home"), At("home/Games/home")));
  // A link that another user planted in ~/Games is not followed either; only root can make one.
  MakeGame(At("disk/Planted"));
  if (::geteuid() == 0) {
    ASSERT_TRUE(MakeFolderLink(At("disk/Planted"), At("home/Games/planted")));
    ASSERT_EQ(::lchown(At("home/Games/planted").c_str(), 65534, 65534), 0);
  }

  using Offered = std::pair<std::string, std::string>;  // path, caption
  std::vector<Offered> expected;
  for (const Game& game : games) {
    if (game.folder == "home/Games/zorvia-online" + pf) {
      // The way through the link, the path the player knows.
      expected.emplace_back(Found("home/Games/on-disk" + pf), "Lutris \u2014 on-disk");
    }
    if (game.folder != "home/Games/Zorvia") {
      expected.emplace_back(Found(game.folder), game.caption);
    }
  }
  for (const char* game : {"Copy", "Mixed", "Upper", "Zorvia"}) {
    expected.emplace_back(Found(std::string("home/Games/") + game),
                          std::string("~/Games \u2014 ") + game);
  }

  const GameSearchEnvironment environment{At("home"), {}};
  std::vector<Offered> offered;
  for (const GameFolder& folder : FindGameFolders(environment)) {
    offered.emplace_back(folder.path, folder.caption);
    // "\u2026" is three bytes
    EXPECT_LE(folder.shown.size(), kShortenedPathLength + 2) << folder.shown;
  }
  EXPECT_EQ(offered, expected);
}

// However many prefixes and folders a home holds, the places found from them are bounded.
TEST_F(GamePlacesTest, ThePlacesAreBounded) {
  for (int n = 0; n < 300; ++n) {
    fs::create_directories(
        At("home/.local/share/bottles/bottles/b" + std::to_string(n) + "/drive_c"));
  }
  for (int n = 0; n < 1100; ++n) {
    fs::create_directories(At("home/Games/g" + std::to_string(n)));
  }
  const std::vector<InstallPlace> places = UsualInstallFolders({At("home"), {}});
  EXPECT_EQ(std::count_if(places.begin(), places.end(),
                          [](const InstallPlace& place) { return place.itself; }),
            256);
  EXPECT_EQ(places.size(), 256U * 3 + 256);
}

TEST(ShortenedPathTest, TheHomeFolderAsATildeAndTheMiddleLeftOut) {
  struct Case {
    const char* path;
    std::size_t longest;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"/home/p/.wine/drive_c/Program Files/Zorvia", 60, "~/.wine/drive_c/Program Files/Zorvia"},
      {"/home/p", 60, "~"},
      {"/home/pat/x", 60, "/home/pat/x"},  // another folder whose name starts like the home's
      {"/mnt/games/Zorvia", 60, "/mnt/games/Zorvia"},
      {"/home/p/.wine/drive_c/Program Files/Zorvia", 25, "~/\u2026/Program Files/Zorvia"},
      {"/home/p/.wine/drive_c/Program Files/Zorvia", 10, "~/\u2026/Zorvia"},
      {"/mnt/a/b/c/d/Zorvia", 15, "/mnt/\u2026/d/Zorvia"},
      {"/mnt/a/b/c/d/Zorvia", 14, "/mnt/\u2026/Zorvia"},
      {"/mnt/a-very-long-folder-name-indeed", 10, "/mnt/a-very-long-folder-name-indeed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortenedPath(c.path, "/home/p", '/', c.longest), c.shown) << c.path;
  }
}

}  // namespace
}  // namespace zorvia
