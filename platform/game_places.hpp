#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Where games are usually installed on this system, for the search for the game's folder. Players
// of this Windows game on Linux run it under Wine, so there its folder is inside a Wine prefix.
namespace zorvia {

// What the places are worked out from, so that a test can give a home folder of its own.
struct GameSearchEnvironment {
  std::filesystem::path home;  // empty when there is none
  // The variables the usual places read (WINEPREFIX, ProgramFiles, ...); a missing one is unset.
  std::map<std::string, std::filesystem::path, std::less<>> variables;
};

// This process's home folder and the variables the usual places read.
[[nodiscard]] GameSearchEnvironment CurrentGameSearchEnvironment();

// What made the place a game is in, for the folder question to name it by.
enum class Launcher {
  kWine,         // $WINEPREFIX, ~/.wine
  kLutris,       // a prefix under ~/Games
  kGamesFolder,  // a game's own folder directly in ~/Games
  kHeroic,
  kBottles,
  kPlayOnLinux,
  kSteam,    // Proton's compatibility prefixes
  kWindows,  // Windows itself
};

// A folder games are installed in.
struct InstallPlace {
  std::filesystem::path folder;
  Launcher launcher = Launcher::kWine;
  // The launcher's name for the prefix (a bottle's, Steam's number of the game); for Wine and
  // Windows the folder that stands for it: the prefix, the install folder.
  std::string name;
  // The folder may be the game's folder itself, and nothing below it is looked at.
  bool itself = false;

  bool operator==(const InstallPlace&) const = default;
};

// The folders games are installed in, in the order they are offered, each once. Linux: the
// folders "Program Files", "Program Files (x86)" and "Games" of drive_c in the Wine prefixes at
// $WINEPREFIX and ~/.wine, under ~/Games (a prefix there or one folder deeper), Heroic's
// (~/Games/Heroic/Prefixes, and its "default" folder, Wine's and Proton's), Bottles' (its own and
// its Flatpak's), PlayOnLinux's, and Steam's compatibility prefixes (steamapps/compatdata/*/pfx of
// each Steam folder and library); and the folders directly in ~/Games, themselves. The links
// directly in ~/Games that belong to the user are followed, but not those that loop or lead to
// the root, a system folder or the home folder around them. Windows: the two Program Files
// folders and Games on the system drive. Bounded: at most 256 prefixes and 256 game folders,
// and 1024 folders looked at in ~/Games.
[[nodiscard]] std::vector<InstallPlace> UsualInstallFolders(
    const GameSearchEnvironment& environment);

namespace game_search {

// The form of `folder` that two ways to the same folder share, for telling them apart: with its
// links resolved where it exists, and on a system that ignores case, in one case.
[[nodiscard]] std::filesystem::path SameFolderKey(const std::filesystem::path& folder);

// `folder` absolute, with its links resolved where it exists.
[[nodiscard]] std::filesystem::path ResolvedFolder(const std::filesystem::path& folder);

// The folders directly in `folder`, by name, links left out; none when it cannot be read.
// `eachName`, when given, is called with the name of every entry, links and folders included.
[[nodiscard]] std::vector<std::filesystem::path> SubfoldersOf(
    const std::filesystem::path& folder,
    const std::function<void(const std::filesystem::path&)>& eachName = nullptr);

}  // namespace game_search

}  // namespace zorvia
