#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Where the game is installed: the game folders found in the places games usually go on this
// system, for the folder question to offer. Players of this Windows game on Linux run it under
// Wine, so its folder is deep inside a Wine prefix that the folder picker does not show.
namespace zorvia {

// What the search is told of the system, so that a test can give it a home folder of its own.
struct GameSearchEnvironment {
  std::filesystem::path home;  // empty when there is none
  // The variables the usual places read (WINEPREFIX, ProgramFiles, ...); a missing one is unset.
  std::map<std::string, std::filesystem::path, std::less<>> variables;
};

// This process's home folder and the variables the usual places read.
[[nodiscard]] GameSearchEnvironment CurrentGameSearchEnvironment();

// The folders games are installed in, in the order they are offered, each once. Linux: in the
// Wine prefixes at $WINEPREFIX and ~/.wine, under ~/Games (a prefix there or one folder deeper)
// and Steam's compatibility prefixes (steamapps/compatdata/*/pfx of each Steam folder and library),
// the folders "Program Files", "Program Files (x86)" and "Games" of drive_c. Windows: the two
// Program Files folders and Games on the system drive.
[[nodiscard]] std::vector<std::filesystem::path> UsualInstallFolders(
    const GameSearchEnvironment& environment);

// How far a search goes, so that it stays quick on any disk.
struct GameSearchLimits {
  int depth = 3;               // a game folder at most this many folders below an install folder
  std::size_t folders = 8000;  // folders listed in all
  std::size_t results = 32;
};

// The game folders below `installFolders`: those that hold both catalogues under the names the
// editor opens, at most `limits.depth` folders down, each once however many ways lead to it. The
// search never follows a link below an install folder (so a link loop or a link to the rest of the
// disk costs nothing), does not look inside a game folder it found, and skips what it cannot read.
// Shallow folders are looked at first, so a limit cuts the deepest; the results come in the order
// of their install folders, then by path. Paths in UTF-8, as the editor takes them.
[[nodiscard]] std::vector<std::string> FindGameFoldersIn(
    const std::vector<std::filesystem::path>& installFolders, const GameSearchLimits& limits = {});

// The game folders in this system's usual places.
[[nodiscard]] std::vector<std::string> FindGameFolders(const GameSearchEnvironment& environment,
                                                       const GameSearchLimits& limits = {});

// Internals shared by the search and the per-system places.
namespace game_search {

// The form of `folder` that two ways to the same folder share, for telling them apart: with its
// links resolved where it exists, and on a system that ignores case, in one case (per system).
[[nodiscard]] std::filesystem::path SameFolderKey(const std::filesystem::path& folder);

// `folder` absolute, with its links resolved where it exists.
[[nodiscard]] std::filesystem::path ResolvedFolder(const std::filesystem::path& folder);

// The folders directly in `folder`, by name, links left out; none when it cannot be read.
[[nodiscard]] std::vector<std::filesystem::path> SubfoldersOf(const std::filesystem::path& folder);

}  // namespace game_search

}  // namespace zorvia
