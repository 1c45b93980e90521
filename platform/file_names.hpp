#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/game_paths.hpp"

// The game's files found as the game finds them. The game is a Windows program: it opens
// zorvia.ini, magic.dat and skills.dat in any letter case, and Wine does the same on a file
// system that tells cases apart. Paths are UTF-8, as the file layer takes them.
namespace zorvia {

// Which of a folder's entries the game opens for a file name.
struct FileNameMatch {
  std::optional<std::string> name;  // the entry opened; none when none matches or several do
  std::vector<std::string> rivals;  // two or more matching only in another letter case
};

// Among a folder's `names`: `wanted` itself when it is there; else the one name that matches it
// in any letter case (UpperCase's rules, as hotkey names match); two or more of those match
// none, and are listed.
[[nodiscard]] FileNameMatch MatchFileName(std::span<const std::string> names,
                                          std::string_view wanted);

// The error of a folder whose `rivals` all stand for the file `wanted`.
[[nodiscard]] Error RivalNamesError(const std::string& folder, std::string_view wanted,
                                    const std::vector<std::string>& rivals);

namespace os {

// The path the game opens for the file `name` in `folder`: the exact name where it is there,
// else the one entry that matches in another letter case, else (no entry matches) the exact
// name, for a file to be made. Entries that match only in another case, two or more, are refused
// with a message naming them. On Windows the system matches any case itself: the name is joined
// as it is.
[[nodiscard]] Result<std::string> GameFilePath(const std::string& folder, std::string_view name);

}  // namespace os

// The three files of `gameDirectory` as os::GameFilePath finds them.
[[nodiscard]] Result<GamePaths> FindGamePaths(const std::string& gameDirectory);

}  // namespace zorvia
