#include "editor/game_folders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game_tree.hpp"
#include "test_support.hpp"

// The search below given install folders, on any system; the usual places of each system are
// tested beside it.
namespace zorvia {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::MakeFile;
using testing::MakeFolderLink;
using testing::MakeGame;

class GameFolderSearchTest : public ::testing::Test {
 protected:
  // A folder of the scratch tree, named with '/' whatever the system.
  [[nodiscard]] fs::path At(const std::string& relative) const {
    return dir_.path() / fs::path(relative).make_preferred();
  }
  [[nodiscard]] std::string Found(const std::string& relative) const {
    return testing::Utf8(At(relative));
  }

  testing::ScratchDir dir_;
};

TEST_F(GameFolderSearchTest, GameFoldersDownToTheDepthInPlaceOrderEachOnce) {
  MakeGame(At("pf"));  // an install folder is no game folder itself
  MakeGame(At("pf/Zorvia"));
  MakeGame(At("pf/Maker/Zorvia"));
  MakeGame(At("pf/Maker/Realms/Test"));
  MakeGame(At("pf/Deep/a/b/Zorvia"));
  MakeGame(At("pf/Zorvia/backup"));  // inside a game folder: not looked at
  MakeFile(At("pf/Maker/readme.txt"));
  MakeGame(At("games/Zorvia"));

  const std::vector<std::string> found =
      FindGameFoldersIn({At("pf"), At("missing"), At("games"), At("games/../pf")});
  EXPECT_THAT(found, ElementsAre(Found("pf/Maker/Realms/Test"), Found("pf/Maker/Zorvia"),
                                 Found("pf/Zorvia"), Found("games/Zorvia")));
}

TEST_F(GameFolderSearchTest, AGameFolderHoldsBothCataloguesAsTheEditorOpensThem) {
  MakeFile(At("pf/OnlyMagic/magic.dat"));
  MakeFile(At("pf/OnlySkills/skills.dat"));
  MakeFile(At("pf/Folders/skills.dat"));
  fs::create_directories(At("pf/Folders/magic.dat"));
  MakeFile(At("pf/Upper/MAGIC.DAT"));
  MakeFile(At("pf/Upper/SKILLS.DAT"));
  MakeGame(At("pf/Full"));
  MakeFile(At("pf/Full/zorvia.ini"));

  // Names in another letter case count, as the game opens them, but not two for one file.
  MakeFile(At("pf/Mixed/Magic.dat"));
  MakeFile(At("pf/Mixed/skills.dat"));
  MakeFile(At("pf/Mixed/Zorvia.ini"));
  MakeFile(At("pf/Twice/magic.dat"));
  MakeFile(At("pf/Twice/Skills.dat"));
  MakeFile(At("pf/Twice/SKILLS.DAT"));
  MakeGame(At("pf/TwoSettings"));
  MakeFile(At("pf/TwoSettings/Zorvia.ini"));
  MakeFile(At("pf/TwoSettings/ZORVIA.INI"));
  std::vector<std::string> expected = {Found("pf/Full"), Found("pf/Mixed"), Found("pf/Upper")};
  std::error_code error;
  if (fs::is_regular_file(At("pf/Upper/magic.dat"), error)) {
    // A system that ignores case holds one of each name at most: Skills.dat is SKILLS.DAT.
    expected.insert(expected.begin() + 2, Found("pf/Twice"));
    expected.insert(expected.begin() + 3, Found("pf/TwoSettings"));
  }
  EXPECT_EQ(FindGameFoldersIn({At("pf")}), expected);
}

TEST_F(GameFolderSearchTest, LimitsCutTheDeepestFirst) {
  MakeGame(At("pf/A"));
  MakeGame(At("pf/B/C"));
  MakeGame(At("pf/D/E/F"));
  MakeGame(At("other/G/H"));
  struct Case {
    GameSearchLimits limits;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {{}, {Found("pf/A"), Found("pf/B/C"), Found("pf/D/E/F"), Found("other/G/H")}},
      {{.depth = 1}, {Found("pf/A")}},
      {{.depth = 2}, {Found("pf/A"), Found("pf/B/C"), Found("other/G/H")}},
      {{.results = 2}, {Found("pf/A"), Found("pf/B/C")}},
      // The two install folders are listed first, then pf/A, the first of the next level.
      {{.folders = 1}, {}},
      {{.folders = 3}, {Found("pf/A")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth " << c.limits.depth << ", folders "
                                      << c.limits.folders << ", results " << c.limits.results);
    EXPECT_EQ(FindGameFoldersIn({At("pf"), At("other")}, c.limits), c.found);
  }
}

TEST_F(GameFolderSearchTest, LinksBelowAnInstallFolderAreNotFollowed) {
  MakeGame(At("pf/Zorvia"));
  MakeGame(At("elsewhere/Zorvia"));
  // Catalogues that are links are the game's own all the same.
  MakeFile(At("shared/magic.dat"));
  MakeFile(At("pf/Linked/skills.dat"));
  std::error_code error;
  fs::create_symlink(At("shared/magic.dat"), At("pf/Linked/magic.dat"), error);
  if (error || !MakeFolderLink(At("pf"), At("pf/Loop/again")) ||
      !MakeFolderLink(At("elsewhere"), At("pf/Out")) ||
      !MakeFolderLink(At("pf/Zorvia"), At("pf/Shortcut")) ||
      !MakeFolderLink(At("elsewhere"), At("linked-pf"))) {
    GTEST_SKIP() << "this system does not let the test make links";
  }
  EXPECT_THAT(FindGameFoldersIn({At("pf")}), ElementsAre(Found("pf/Linked"), Found("pf/Zorvia")));
  // An install folder may itself be a link (Steam keeps one to its own folder).
  EXPECT_THAT(FindGameFoldersIn({At("linked-pf")}), ElementsAre(Found("linked-pf/Zorvia")));
}

}  // namespace
}  // namespace zorvia
