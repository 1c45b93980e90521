/*
 * Picks the folder entry the game would open for a file name, words the refusal when several
 * entries stand for it, and gathers the paths of the game's three files.
 */
#include "platform/file_names.hpp"

#include "platform/files.hpp"
#include "platform/text_encoding.hpp"

namespace zorvia {

FileNameMatch MatchFileName(std::span<const std::string> names, std::string_view wanted) {
  FileNameMatch match;
  for (const std::string& name : names) {
    if (name == wanted) {
      // An exact match wins even after others were collected; their list is dropped with match.
      return {name, {}};
    }
    if (SameInAnyCase(name, wanted)) {
      match.rivals.push_back(name);
    }
  }
  // A single match is no rivalry: it moves to name and the list is emptied, since GameFilePath
  // takes a non-empty list as a refusal.
  if (match.rivals.size() == 1) {
    match.name = std::move(match.rivals.front());
    match.rivals.clear();
  }
  return match;
}

Error RivalNamesError(const std::string& folder, std::string_view wanted,
                      const std::vector<std::string>& rivals) {
  std::string names;
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    // Three names read as "A, B and C".
    names += i == 0 ? "" : i + 1 == rivals.size() ? " and " : ", ";
    names += rivals[i];
  }
  return Error{
      "The folder holds more than one " + std::string(wanted) + ", named in different letter case",
      folder + os::PathSeparator() + std::string(wanted),
      names + " all stand for it and the game may open any of them: keep only one"};
}

Result<GamePaths> FindGamePaths(const std::string& gameDirectory) {
  Result<std::string> ini = os::GameFilePath(gameDirectory, kIniFileName);
  if (!ini) {
    return ini.error();
  }
  Result<std::string> magic = os::GameFilePath(gameDirectory, kMagicFileName);
  if (!magic) {
    return magic.error();
  }
  Result<std::string> skills = os::GameFilePath(gameDirectory, kSkillsFileName);
  if (!skills) {
    return skills.error();
  }
  return GamePaths{std::move(ini.value()), std::move(magic.value()), std::move(skills.value())};
}

}  // namespace zorvia
