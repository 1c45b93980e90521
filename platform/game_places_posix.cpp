// Where games go on Linux and the other POSIX systems: inside Wine prefixes, since the game is a
// Windows program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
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

// Where the other launchers keep their prefixes, below the home folder, each a folder of prefixes
// by name.
struct LauncherFolder {
  Launcher launcher;
  const char* folder;
};
constexpr LauncherFolder kLauncherFolders[] = {
    {Launcher::kHeroic, "Games/Heroic/Prefixes/default"},
    {Launcher::kHeroic, "Games/Heroic/Prefixes"},  // before Heroic kept them in "default"
    {Launcher::kBottles, ".local/share/bottles/bottles"},
    {Launcher::kBottles, ".var/app/com.usebottles.bottles/data/bottles/bottles"},
    {Launcher::kPlayOnLinux, ".PlayOnLinux/wineprefix"},
};

// The system's own folders, which no game is kept in: a link in ~/Games to one of them, or to a
// folder inside one, is not followed.
constexpr const char* kSystemFolders[] = {"/bin",   "/boot",  "/dev",    "/etc",  "/lib",
                                          "/lib32", "/lib64", "/libx32", "/proc", "/run",
                                          "/sbin",  "/sys",   "/usr",    "/var"};

// Bounds on what the places themselves cost to find.
constexpr std::size_t kMaxPrefixes = 256;
constexpr std::size_t kMaxGameFolders = 256;
constexpr std::size_t kMaxFoldersInGames = 1024;
constexpr std::size_t kMaxSteamFolders = 32;
constexpr std::uintmax_t kMaxLibraryListBytes = 1 << 20;

fs::path PathOf(const std::string& utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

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

  bool Add(const fs::path& folder) {
    if (full() || !keys_.insert(game_search::SameFolderKey(folder)).second) {
      return false;
    }
    folders_.push_back(folder);
    return true;
  }
  [[nodiscard]] bool full() const { return folders_.size() >= limit_; }
  [[nodiscard]] const std::vector<fs::path>& folders() const { return folders_; }

 private:
  std::size_t limit_;
  std::set<fs::path> keys_;
  std::vector<fs::path> folders_;
};

// Places kept once each, by the folder they lead to, up to a count.
class PlaceList {
 public:
  explicit PlaceList(std::size_t limit) : folders_(limit) {}

  void Add(const fs::path& folder, Launcher launcher, std::string name, bool itself = false) {
    if (folders_.Add(folder)) {
      places_.push_back({folder, launcher, std::move(name), itself});
    }
  }
  [[nodiscard]] bool full() const { return folders_.full(); }
  [[nodiscard]] const std::vector<InstallPlace>& places() const { return places_; }

 private:
  FolderList folders_;
  std::vector<InstallPlace> places_;
};

bool Inside(const fs::path& folder, const fs::path& outer) {
  const auto [end, rest] = std::mismatch(outer.begin(), outer.end(), folder.begin(), folder.end());
  return end == outer.end();
}

// Where the entry `entry` directly in ~/Games leads, when the search is to look there: a folder,
// or a link of the user's own to a folder that is neither the root, nor a system folder or inside
// one, nor ~/Games or a folder around it (which would lead back). A link that loops leads
// nowhere.
std::optional<fs::path> GamesEntry(const fs::directory_entry& entry, const fs::path& games) {
  std::error_code error;
  if (!entry.is_symlink(error)) {
    return entry.is_directory(error) ? std::optional(entry.path()) : std::nullopt;
  }
  struct stat link {};
  if (::lstat(entry.path().c_str(), &link) != 0 || link.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  const fs::path target = fs::canonical(entry.path(), error);
  if (error || !fs::is_directory(target, error) || target == target.root_path() ||
      Inside(game_search::ResolvedFolder(games), target)) {
    return std::nullopt;
  }
  for (const char* system : kSystemFolders) {
    if (Inside(target, system)) {
      return std::nullopt;
    }
  }
  return entry.path();
}

// The folders directly in ~/Games the search looks at (GamesEntry), by name, at most
// kMaxFoldersInGames.
std::vector<fs::path> FoldersInGames(const fs::path& games) {
  std::vector<fs::path> folders;
  std::error_code error;
  fs::directory_iterator it(games, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::directory_iterator() && folders.size() < kMaxFoldersInGames;
       it.increment(error)) {
    if (std::optional<fs::path> folder = GamesEntry(*it, games)) {
      folders.push_back(*std::move(folder));
    }
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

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

// The prefixes, and the game folders directly in ~/Games.
std::vector<InstallPlace> Places(const GameSearchEnvironment& environment) {
  PlaceList prefixes(kMaxPrefixes);
  PlaceList games(kMaxGameFolders);
  if (const fs::path* chosen = Variable(environment, "WINEPREFIX")) {
    prefixes.Add(*chosen, Launcher::kWine, Utf8Of(*chosen));
  }
  if (!environment.home.empty()) {
    const fs::path& home = environment.home;
    prefixes.Add(home / ".wine", Launcher::kWine, Utf8Of(home / ".wine"));
    // A launcher's prefix is a game's folder under ~/Games, or a folder in that; any other
    // folder there may be a game's own folder.
    for (const fs::path& game : FoldersInGames(home / "Games")) {
      if (prefixes.full() && games.full()) {
        break;
      }
      if (IsPrefix(game)) {
        prefixes.Add(game, Launcher::kLutris, Utf8Of(game.filename()));
        continue;
      }
      games.Add(game, Launcher::kGamesFolder, Utf8Of(game.filename()), true);
      for (const fs::path& inner : game_search::SubfoldersOf(game)) {
        if (IsPrefix(inner)) {
          prefixes.Add(inner, Launcher::kLutris,
                       Utf8Of(game.filename()) + "/" + Utf8Of(inner.filename()));
        }
      }
    }
    for (const LauncherFolder& launcher : kLauncherFolders) {
      for (const fs::path& folder : game_search::SubfoldersOf(home / launcher.folder)) {
        if (prefixes.full()) {
          break;
        }
        // Wine's prefixes hold drive_c; Proton's, made for a launcher, keep it in pfx.
        const fs::path prefix = IsPrefix(folder) ? folder : folder / "pfx";
        if (IsPrefix(prefix)) {
          prefixes.Add(prefix, launcher.launcher, Utf8Of(folder.filename()));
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
        prefixes.Add(app / "pfx", Launcher::kSteam, Utf8Of(app.filename()));
      }
    }
  }
  std::vector<InstallPlace> places;
  for (const InstallPlace& prefix : prefixes.places()) {
    for (const char* name : kInstallFolders) {
      places.push_back({prefix.folder / "drive_c" / name, prefix.launcher, prefix.name});
    }
  }
  places.insert(places.end(), games.places().begin(), games.places().end());
  return places;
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

std::vector<InstallPlace> UsualInstallFolders(const GameSearchEnvironment& environment) {
  return Places(environment);
}

}  // namespace zorvia
