/*
 * Builds the game file paths by plain joining: "games" and '/' give "games/zorvia.ini",
 * "games/magic.dat" and "games/skills.dat".
 */
#include "core/game_paths.hpp"

namespace zorvia {

GamePaths MakeGamePaths(const std::string& gameDirectory, char separator) {
  const std::string prefix = gameDirectory + separator;
  return GamePaths{prefix + std::string(kIniFileName), prefix + std::string(kMagicFileName),
                   prefix + std::string(kSkillsFileName)};
}

}  // namespace zorvia
