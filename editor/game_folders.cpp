#include "editor/game_folders.hpp"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/game_paths.hpp"
#include "platform/file_names.hpp"
#include "platform/files.hpp"
#include "platform/text_encoding.hpp"

namespace zorvia {

namespace fs = std::filesystem;

namespace {

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path PathOf(const std::string& utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

// The names of a folder's entries that may stand for a file the game opens there.
struct Listing {
  std::vector<fs::path> subfolders;  // by name, no links
  std::vector<std::string> names;    // entries named like a game file in any letter case
};

constexpr std::string_view kGameFileNames[] = {kIniFileName, kMagicFileName, kSkillsFileName};

Listing List(const fs::path& folder) {
  Listing listing;
  // Whatever the entries are (a catalogue may be a link): HoldsBothCatalogues checks them.
  listing.subfolders = game_search::SubfoldersOf(folder, [&](const fs::path& name) {
    const std::string text = Utf8Of(name);
    for (const std::string_view wanted : kGameFileNames) {
      if (text.size() >= wanted.size() && SameInAnyCase(text, wanted)) {
        listing.names.push_back(text);
        break;
      }
    }
  });
  return listing;
}

// The folder opens as the game's: both catalogues are there under names the game opens, and no
// game file's name stands for two entries.
bool HoldsBothCatalogues(const fs::path& folder, const std::vector<std::string>& names) {
  bool both = true;
  for (const std::string_view wanted : kGameFileNames) {
    const FileNameMatch match = MatchFileName(names, wanted);
    if (!match.rivals.empty()) {
      return false;
    }
    if (wanted != kIniFileName) {
      std::error_code error;
      both = both && match.name && fs::is_regular_file(folder / PathOf(*match.name), error);
    }
  }
  return both;
}

}  // namespace

namespace {

// The game folders below `places`, each with the index of its place, in the order of the places,
// then by path.
std::vector<std::pair<std::size_t, fs::path>> Search(const std::vector<InstallPlace>& places,
                                                     const GameSearchLimits& limits) {
  struct Pending {
    std::size_t place;
    fs::path folder;
    int depth;
  };
  // Breadth first over all places together, so that the limit on folders cuts the deepest ones
  // everywhere rather than every place after a deep one.
  std::deque<Pending> pending;
  std::set<fs::path> keys;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (keys.insert(game_search::SameFolderKey(places[i].folder)).second) {
      pending.push_back({i, places[i].folder, 0});
    }
  }

  std::set<fs::path> seen;
  std::vector<std::pair<std::size_t, fs::path>> found;
  std::size_t listed = 0;
  while (!pending.empty() && listed < limits.folders && found.size() < limits.results) {
    Pending next = std::move(pending.front());
    pending.pop_front();
    ++listed;
    const bool itself = places[next.place].itself;
    Listing listing = List(next.folder);
    if ((next.depth > 0 || itself) && listing.names.size() >= 2 &&
        HoldsBothCatalogues(next.folder, listing.names)) {
      if (seen.insert(game_search::SameFolderKey(next.folder)).second) {
        found.emplace_back(next.place, std::move(next.folder));
      }
      continue;
    }
    if (next.depth < limits.depth && !itself) {
      for (fs::path& subfolder : listing.subfolders) {
        pending.push_back({next.place, std::move(subfolder), next.depth + 1});
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// How the folder question names a launcher's games.
struct LauncherRow {
  const char* caption;
  const char* before;  // in front of the prefix's name
  Launcher launcher;
  bool path;  // the name is a folder, shown shortened
};
constexpr LauncherRow kLaunchers[] = {
    {"Wine", "", Launcher::kWine, true},
    {"Lutris", "", Launcher::kLutris, false},
    {"~/Games", "", Launcher::kGamesFolder, false},
    {"Heroic", "", Launcher::kHeroic, false},
    {"Bottles", "", Launcher::kBottles, false},
    {"PlayOnLinux", "", Launcher::kPlayOnLinux, false},
    {"Steam (Proton)", "compatdata ", Launcher::kSteam, false},
    {"Windows", "", Launcher::kWindows, true},
};

std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string ShortenedPath(const std::string& path, const std::string& home, char separator,
                          std::size_t longest) {
  std::string shown = path;
  // Only where "~" is the home folder's usual name.
  if (separator == '/' && !home.empty() && home != "/" && path.starts_with(home) &&
      (path.size() == home.size() || path[home.size()] == '/' || home.back() == '/')) {
    shown.assign(1, '~').append(path, home.back() == '/' ? home.size() - 1 : home.size());
  }
  if (CodePoints(shown) <= longest) {
    return shown;
  }
  // The first part, which says where the path starts, and as many of the last ones as fit.
  const std::size_t first = shown.find(separator, shown.front() == separator ? 1 : 0);
  if (first == std::string::npos) {
    return shown;
  }
  const std::string head = shown.substr(0, first + 1) + "\u2026";
  std::size_t tail = shown.rfind(separator);  // the last part, always shown
  if (tail == std::string::npos || tail <= first) {
    return shown;
  }
  for (std::size_t at = shown.rfind(separator, tail - 1); at != std::string::npos && at > first;
       at = shown.rfind(separator, at - 1)) {
    if (CodePoints(head) + CodePoints(std::string_view(shown).substr(at)) > longest) {
      break;
    }
    tail = at;
  }
  return head + shown.substr(tail);
}

std::string GameFolderCaption(const InstallPlace& place, const std::string& home, char separator) {
  for (const LauncherRow& row : kLaunchers) {
    if (row.launcher == place.launcher) {
      const std::string name =
          row.path ? ShortenedPath(place.name, home, separator, kShortenedPathLength) : place.name;
      return std::string(row.caption) + " \u2014 " + row.before + name;
    }
  }
  return place.name;
}

std::vector<std::string> FindGameFoldersIn(const std::vector<fs::path>& installFolders,
                                           const GameSearchLimits& limits) {
  std::vector<InstallPlace> places;
  places.reserve(installFolders.size());
  for (const fs::path& folder : installFolders) {
    places.push_back({folder, Launcher::kWine, {}});
  }
  std::vector<std::string> folders;
  for (const auto& entry : Search(places, limits)) {
    folders.push_back(Utf8Of(entry.second));
  }
  return folders;
}

std::vector<GameFolder> FindGameFolders(const GameSearchEnvironment& environment,
                                        const GameSearchLimits& limits) {
  const std::vector<InstallPlace> places = UsualInstallFolders(environment);
  const std::string home = Utf8Of(environment.home);
  const char separator = os::PathSeparator();
  std::vector<GameFolder> folders;
  for (const auto& [place, folder] : Search(places, limits)) {
    std::string path = Utf8Of(folder);
    std::string shown = ShortenedPath(path, home, separator, kShortenedPathLength);
    InstallPlace named = places[place];
    if (named.itself) {
      named.name = Utf8Of(folder.filename());  // the game's own folder
    }
    folders.push_back(
        {std::move(path), GameFolderCaption(named, home, separator), std::move(shown)});
  }
  return folders;
}

}  // namespace zorvia
