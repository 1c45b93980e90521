#pragma once

#include <string>
#include <string_view>

namespace zorvia {

// The game files' names as the game spells them.
inline constexpr std::string_view kIniFileName = "zorvia.ini";
inline constexpr std::string_view kMagicFileName = "magic.dat";
inline constexpr std::string_view kSkillsFileName = "skills.dat";

// The three game files, all in the game directory, fixed once at start-up.
struct GamePaths {
  std::string IniPath;
  std::string MagicPath;
  std::string SkillsPath;
};

// Joins `gameDirectory` and each file name with `separator`, the directory taken exactly as
// given: a directory that already ends in a separator (a drive root) gives a doubled one, which
// the file systems accept.
[[nodiscard]] GamePaths MakeGamePaths(const std::string& gameDirectory, char separator);

}  // namespace zorvia
