// Where games go on Linux and the other POSIX systems: inside Wine prefixes, since the game is a
// Windows program.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/game_places.hpp"

namespace zorvia {

namespace fs = std::filesystem;

namespace {

// The variables read here; the home folder comes from HOME.
constexpr const char* kVariables[] = {"WINEPREFIX", "XDG_DATA_HOME"};

// The folders of a prefix's drive C: that games are installed in.
constexpr const char* kInstallFolders[] = {"Program Files", "Program Files (x86)", "Games"};

// Steam's folders below the home folder besides those in the data folder: the link the Debian
// package keeps, and the Flatpak's.
constexpr const char* kSteamFoldersInHome[] = {
    ".steam/steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
};

// Bounds on what the places themselves cost to find.
constexpr std::size_t kMaxPrefixes = 256;
constexpr std::size_t kMaxSteamFolders = 32;
constexpr std::uintmax_t kMaxLibraryListBytes = 1 << 20;

fs::path PathOf(const std::string& utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

const fs::path* Variable(const GameSearchEnvironment& environment, std::string_view name) {
  const auto found = environment.variables.find(name);
  return found != environment.variables.end() && !found->second.empty() ? &found->second : nullptr;
}

bool IsPrefix(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder / "drive_c", error);
}

// Folders kept once each, by the folder they lead to, up to a count.
class FolderList {
 public:
  explicit FolderList(std::size_t limit) : limit_(limit) {}

  void Add(const fs::path& folder) {
    if (!full() && keys_.insert(game_search::SameFolderKey(folder)).second) {
      folders_.push_back(folder);
    }
  }
  [[nodiscard]] bool full() const { return folders_.size() >= limit_; }
  [[nodiscard]] const std::vector<fs::path>& folders() const { return folders_; }

 private:
  std::size_t limit_;
  std::set<fs::path> keys_;
  std::vector<fs::path> folders_;
};

// The quoted words of a line of Steam's key-value text ("path"  "/mnt/games"), with its
// backslash escapes undone.
std::vector<std::string> QuotedWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find('"', at)) != std::string_view::npos) {
    std::string word;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) {
        ++at;
      }
      word += line[at];
    }
    if (at >= line.size()) {
      break;  // unterminated
    }
    ++at;
    words.push_back(std::move(word));
  }
  return words;
}

// The library folders that Steam lists in steamapps/libraryfolders.vdf, one "path" key each.
std::vector<fs::path> SteamLibraries(const fs::path& steam) {
  const fs::path list = steam / "steamapps" / "libraryfolders.vdf";
  std::error_code error;
  const std::uintmax_t size = fs::file_size(list, error);
  if (error || size > kMaxLibraryListBytes) {
    return {};
  }
  std::vector<fs::path> libraries;
  std::ifstream in(list, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = QuotedWords(line);
    if (words.size() == 2 && words[0] == "path" && PathOf(words[1]).is_absolute()) {
      libraries.push_back(PathOf(words[1]));
    }
  }
  return libraries;
}

// Steam's own folders and the libraries they list.
std::vector<fs::path> SteamFolders(const GameSearchEnvironment& environment) {
  FolderList steam(kMaxSteamFolders);
  const auto addExisting = [&steam](const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
      steam.Add(folder);
    }
  };
  // The data folder a chosen XDG_DATA_HOME names, and the usual one, where Steam may have been
  // put before the variable was set.
  const fs::path* data = Variable(environment, "XDG_DATA_HOME");
  if (data != nullptr && data->is_absolute()) {
    addExisting(*data / "Steam");
  }
  if (!environment.home.empty()) {
    addExisting(environment.home / ".local" / "share" / "Steam");
    for (const char* folder : kSteamFoldersInHome) {
      addExisting(environment.home / folder);
    }
  }
  // Only the libraries of Steam's own folders: a library lists none of its own.
  const std::vector<fs::path> own = steam.folders();
  for (const fs::path& folder : own) {
    for (const fs::path& library : SteamLibraries(folder)) {
      addExisting(library);
    }
  }
  return steam.folders();
}

std::vector<fs::path> Prefixes(const GameSearchEnvironment& environment) {
  FolderList prefixes(kMaxPrefixes);
  if (const fs::path* chosen = Variable(environment, "WINEPREFIX")) {
    prefixes.Add(*chosen);
  }
  if (!environment.home.empty()) {
    prefixes.Add(environment.home / ".wine");
    // A launcher's prefix is a game's folder under ~/Games, or a folder in that.
    for (const fs::path& game : game_search::SubfoldersOf(environment.home / "Games")) {
      if (prefixes.full()) {
        break;
      }
      if (IsPrefix(game)) {
        prefixes.Add(game);
        continue;
      }
      for (const fs::path& inner : game_search::SubfoldersOf(game)) {
        if (IsPrefix(inner)) {
          prefixes.Add(inner);
        }
      }
    }
  }
  for (const fs::path& steam : SteamFolders(environment)) {
    for (const fs::path& app : game_search::SubfoldersOf(steam / "steamapps" / "compatdata")) {
      if (prefixes.full()) {
        break;
      }
      if (IsPrefix(app / "pfx")) {
        prefixes.Add(app / "pfx");
      }
    }
  }
  return prefixes.folders();
}

}  // namespace

fs::path game_search::SameFolderKey(const fs::path& folder) { return ResolvedFolder(folder); }

GameSearchEnvironment CurrentGameSearchEnvironment() {
  GameSearchEnvironment environment;
  if (const char* home = std::getenv("HOME")) {
    environment.home = PathOf(home);
  }
  for (const char* name : kVariables) {
    if (const char* value = std::getenv(name)) {
      environment.variables.emplace(name, PathOf(value));
    }
  }
  return environment;
}

std::vector<fs::path> UsualInstallFolders(const GameSearchEnvironment& environment) {
  std::vector<fs::path> folders;
  for (const fs::path& prefix : Prefixes(environment)) {
    for (const char* name : kInstallFolders) {
      folders.push_back(prefix / "drive_c" / name);
    }
  }
  return folders;
}

}  // namespace zorvia
