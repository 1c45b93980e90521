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

// The game folders below `installFolders`: those that hold both catalogues under names the game
// opens (os::GameFilePath: in any letter case, where no game file's name stands for two
// entries), at most `limits.depth` folders down, each once however many ways lead to it. The
// search never follows a link below an install folder (so a link loop or a link to the rest of
// the disk costs nothing), does not look inside a game folder it found, and skips what it cannot
// read. Shallow folders are looked at first, so a limit cuts the deepest; the results come in the
// order of their install folders, then by path. Paths in UTF-8, as the editor takes them.
[[nodiscard]] std::vector<std::string> FindGameFoldersIn(
    const std::vector<std::filesystem::path>& installFolders, const GameSearchLimits& limits = {});

// A game folder found, as the folder question offers it.
struct GameFolder {
  std::string path;     // as the editor takes it
  std::string caption;  // its launcher and prefix: "Bottles \u2014 Zorvia"
  std::string shown;    // the path shortened (ShortenedPath)

  bool operator==(const GameFolder&) const = default;
};

// The longest path the folder question shows, in characters.
inline constexpr std::size_t kShortenedPathLength = 60;

// `path` as the folder question shows it: the home folder as "~" (where paths are separated by
// '/'), and when that is longer than `longest` characters, its first part, "\u2026" and as many
// of its last parts as fit (the last one always).
[[nodiscard]] std::string ShortenedPath(const std::string& path, const std::string& home,
                                        char separator, std::size_t longest);

// The name of `place` for the folder question: "Steam (Proton) \u2014 compatdata 3000001",
// "Bottles \u2014 Zorvia", "Wine \u2014 ~/.wine".
[[nodiscard]] std::string GameFolderCaption(const InstallPlace& place, const std::string& home,
                                            char separator);

// The game folders in this system's usual places, each named by the place it is in; a game's
// own folder in ~/Games by its name.
[[nodiscard]] std::vector<GameFolder> FindGameFolders(const GameSearchEnvironment& environment,
                                                      const GameSearchLimits& limits = {});

}  // namespace zorvia
