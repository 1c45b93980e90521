// Where games go on Windows: the two Program Files folders and Games on the system drive.
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_places.hpp"

namespace zorvia {

namespace fs = std::filesystem;

namespace {

// The variables read here, in the order their folders are offered; the home folder comes from
// USERPROFILE.
constexpr const char* kProgramFiles[] = {"ProgramFiles", "ProgramFiles(x86)"};
constexpr const char* kSystemDrive = "SystemDrive";

std::wstring Wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// A variable's value, wide as the system keeps it, so that no code page stands between.
const wchar_t* Get(std::string_view name) { return _wgetenv(Wide(name).c_str()); }

const fs::path* Variable(const GameSearchEnvironment& environment, std::string_view name) {
  const auto found = environment.variables.find(name);
  return found != environment.variables.end() && !found->second.empty() ? &found->second : nullptr;
}

}  // namespace

// Folder names differ in case only as spellings of one folder.
fs::path game_search::SameFolderKey(const fs::path& folder) {
  std::wstring key = ResolvedFolder(folder).native();
  std::transform(key.begin(), key.end(), key.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return key;
}

GameSearchEnvironment CurrentGameSearchEnvironment() {
  GameSearchEnvironment environment;
  if (const wchar_t* home = Get("USERPROFILE")) {
    environment.home = home;
  }
  std::vector<const char*> names(std::begin(kProgramFiles), std::end(kProgramFiles));
  names.push_back(kSystemDrive);
  for (const char* name : names) {
    if (const wchar_t* value = Get(name)) {
      environment.variables.emplace(name, fs::path(value));
    }
  }
  return environment;
}

std::vector<InstallPlace> UsualInstallFolders(const GameSearchEnvironment& environment) {
  std::vector<InstallPlace> folders;
  std::set<fs::path> keys;
  const auto add = [&](const fs::path& folder) {
    if (keys.insert(game_search::SameFolderKey(folder)).second) {
      const std::u8string name = folder.u8string();
      folders.push_back({folder, Launcher::kWindows, std::string(name.begin(), name.end())});
    }
  };
  for (const char* name : kProgramFiles) {
    if (const fs::path* folder = Variable(environment, name)) {
      add(*folder);
    }
  }
  // The drive alone ("C:") names that drive's current folder: the root is spelled out.
  const fs::path* drive = Variable(environment, kSystemDrive);
  fs::path games = drive != nullptr ? *drive : fs::path(L"C:");
  games += L"\\Games";
  add(games);
  return folders;
}

}  // namespace zorvia
