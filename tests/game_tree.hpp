#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/game_places.hpp"
#include "test_support.hpp"

// Folder trees for the game-folder search: folders, game folders and links.
namespace zorvia::testing {

inline void MakeFile(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  WriteBytes(file.string(), "");
}

// A game folder as the search sees it: both catalogues (their contents are not read).
inline void MakeGame(const std::filesystem::path& folder) {
  MakeFile(folder / "magic.dat");
  MakeFile(folder / "skills.dat");
}

// A link at `link` to the folder `target`; false where the system does not let the test make one.
inline bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_directories(link.parent_path(), error);
  std::filesystem::create_directory_symlink(target, link, error);
  return !error;
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

inline std::vector<std::string> Utf8(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  for (const std::filesystem::path& path : paths) {
    texts.push_back(Utf8(path));
  }
  return texts;
}

// The folders of install places.
inline std::vector<std::string> Utf8(const std::vector<InstallPlace>& places) {
  std::vector<std::string> texts;
  for (const InstallPlace& place : places) {
    texts.push_back(Utf8(place.folder));
  }
  return texts;
}

}  // namespace zorvia::testing
