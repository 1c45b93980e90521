/*
 * Prefixes three fixed file names with one directory; an empty directory with '/' gives
 * "/zorvia.ini", not a relative path.
 */
#include "core/game_paths.hpp"

namespace zorvia {

GamePaths MakeGamePaths(const std::string& gameDirectory, char separator) {
  const std::string prefix = gameDirectory + separator;
  return GamePaths{prefix + "zorvia.ini", prefix + "magic.dat", prefix + "skills.dat"};
}

}  // namespace zorvia
