/*
 * Runs UsualInstallFolders over a table of made-up Windows variables and compares the folders it
 * returns, as UTF-8 text and in order, with the expected list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_tree.hpp"
#include "platform/game_places.hpp"

// The usual places on Windows, from the variables the system sets.
namespace zorvia {
namespace {

TEST(GamePlacesTest, ProgramFilesFoldersAndGamesOnTheSystemDrive) {
  struct Case {
    const char* what;
    GameSearchEnvironment environment;
    std::vector<std::string> folders;
  };
  // The 32-bit case names one folder twice, the second time in lower case with a trailing
  // backslash; it must be listed once, in its first spelling. Without SystemDrive the games folder
  // is on C:.
  const std::vector<Case> cases = {
      {"a 64-bit system",
       {{},
        {{"ProgramFiles", L"C:\\Program Files"},
         {"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
         {"SystemDrive", L"D:"}}},
       {"C:\\Program Files", "C:\\Program Files (x86)", "D:\\Games"}},
      {"a 32-bit system, with one Program Files folder",
       {{},
        {{"ProgramFiles", L"C:\\Program Files"}, {"ProgramFiles(x86)", L"c:\\program files\\"}}},
       {"C:\\Program Files", "C:\\Games"}},
      {"no variables", {}, {"C:\\Games"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(testing::Utf8(UsualInstallFolders(c.environment)), c.folders);
  }
}

}  // namespace
}  // namespace zorvia
