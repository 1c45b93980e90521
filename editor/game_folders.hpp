#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/game_places.hpp"

// Where the game is installed: the game folders found in the places games usually go on this
// system (platform/game_places.hpp), for the folder question to offer.
namespace zorvia {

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

}  // namespace zorvia
