/*
 * Brings folder paths to one comparable form and lists a folder's direct subfolders, with
 * filesystem failures handled through error codes.
 */
#include "platform/game_places.hpp"

#include <algorithm>
#include <system_error>

namespace zorvia::game_search {

namespace fs = std::filesystem;

fs::path ResolvedFolder(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::canonical(folder, error);
  if (error) {
    // canonical fails when the folder does not exist; this form folds dots as text, without
    // following links.
    resolved = fs::absolute(folder, error).lexically_normal();
  }
  // "games/" and "games" are one folder.
  if (!resolved.has_filename() && resolved.has_relative_path()) {
    // A root such as "/" has no relative path, so it is left whole.
    resolved = resolved.parent_path();
  }
  return resolved;
}

std::vector<fs::path> SubfoldersOf(const fs::path& folder,
                                   const std::function<void(const fs::path&)>& eachName) {
  std::vector<fs::path> subfolders;
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // A folder that cannot be opened skips the loop; an error midway ends it and keeps what was
  // found.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    if (eachName) {
      eachName(entry.path().filename());
    }
    // The type comes with the listing on most systems, so this costs no call per entry.
    std::error_code ignored;
    if (!entry.is_symlink(ignored) && entry.is_directory(ignored)) {
      subfolders.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(subfolders.begin(), subfolders.end());
  return subfolders;
}

}  // namespace zorvia::game_search
