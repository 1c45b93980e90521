#include "editor/game_folders.hpp"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/game_paths.hpp"
#include "platform/files.hpp"

namespace zorvia {

namespace fs = std::filesystem;

namespace {

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path PathOf(const std::string& utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

// A file name with its ASCII letters in lower case: on a system that ignores case, the editor
// opens "MAGIC.DAT" as magic.dat.
std::u8string Folded(const fs::path& name) {
  std::u8string text = name.u8string();
  std::transform(text.begin(), text.end(), text.begin(), [](char8_t c) {
    return c >= u8'A' && c <= u8'Z' ? static_cast<char8_t>(c - u8'A' + u8'a') : c;
  });
  return text;
}

// The catalogues' paths in `folder`, exactly as the editor would open them there.
GamePaths CataloguePaths(const fs::path& folder) {
  return MakeGamePaths(Utf8Of(folder), os::PathSeparator());
}

struct Listing {
  std::vector<fs::path> subfolders;  // by name, no links
  bool namesBothCatalogues = false;  // entries named like both, in any case
};

Listing List(const fs::path& folder, const std::u8string& magicName,
             const std::u8string& skillsName) {
  bool magic = false;
  bool skills = false;
  // Whatever the entries are (a catalogue may be a link): HoldsBothCatalogues checks them.
  Listing listing{game_search::SubfoldersOf(folder, [&](const fs::path& name) {
    const std::u8string folded = Folded(name);
    magic = magic || folded == magicName;
    skills = skills || folded == skillsName;
  })};
  listing.namesBothCatalogues = magic && skills;
  return listing;
}

// Both catalogues are there as the editor opens them: the listing's names may differ in case
// from those on a system that does not ignore it.
bool HoldsBothCatalogues(const fs::path& folder) {
  const GamePaths paths = CataloguePaths(folder);
  std::error_code error;
  return fs::is_regular_file(PathOf(paths.MagicPath), error) &&
         fs::is_regular_file(PathOf(paths.SkillsPath), error);
}

}  // namespace

std::vector<std::string> FindGameFoldersIn(const std::vector<fs::path>& installFolders,
                                           const GameSearchLimits& limits) {
  const GamePaths names = CataloguePaths(fs::path());
  const std::u8string magicName = Folded(PathOf(names.MagicPath).filename());
  const std::u8string skillsName = Folded(PathOf(names.SkillsPath).filename());

  struct Pending {
    std::size_t place;
    fs::path folder;
    int depth;
  };
  // Breadth first over all places together, so that the limit on folders cuts the deepest ones
  // everywhere rather than every place after a deep one.
  std::deque<Pending> pending;
  std::set<fs::path> places;
  for (const fs::path& folder : installFolders) {
    if (places.insert(game_search::SameFolderKey(folder)).second) {
      pending.push_back({places.size() - 1, folder, 0});
    }
  }

  std::set<fs::path> seen;
  std::vector<std::pair<std::size_t, fs::path>> found;
  std::size_t listed = 0;
  while (!pending.empty() && listed < limits.folders && found.size() < limits.results) {
    Pending next = std::move(pending.front());
    pending.pop_front();
    ++listed;
    Listing listing = List(next.folder, magicName, skillsName);
    if (next.depth > 0 && listing.namesBothCatalogues && HoldsBothCatalogues(next.folder)) {
      if (seen.insert(game_search::SameFolderKey(next.folder)).second) {
        found.emplace_back(next.place, std::move(next.folder));
      }
      continue;
    }
    if (next.depth < limits.depth) {
      for (fs::path& subfolder : listing.subfolders) {
        pending.push_back({next.place, std::move(subfolder), next.depth + 1});
      }
    }
  }

  std::sort(found.begin(), found.end());
  std::vector<std::string> folders;
  folders.reserve(found.size());
  for (const auto& entry : found) {
    folders.push_back(Utf8Of(entry.second));
  }
  return folders;
}

std::vector<std::string> FindGameFolders(const GameSearchEnvironment& environment,
                                         const GameSearchLimits& limits) {
  return FindGameFoldersIn(UsualInstallFolders(environment), limits);
}

}  // namespace zorvia
