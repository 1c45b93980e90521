#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/paired.hpp"
#include "editor/game_folders.hpp"

// The game-folder search in a home folder made to look lived in: Wine prefixes with the folders a
// fresh prefix has and a few programs installed, the game in one of them, beside its floor, one
// walk of the same install folders to the same depth that only lists them.
namespace {

namespace fs = std::filesystem;

// The folders of a fresh prefix's install folders, five files in each.
constexpr std::array kFreshFolders = {
    "Common Files/System/ADO",
    "Common Files/System/OLE DB",
    "Common Files/Microsoft Shared/TextConv",
    "Internet Explorer",
    "Windows Media Player",
    "Windows NT/Accessories",
    "Windows NT/TableTextService",
};
constexpr int kFilesPerFolder = 5;
// Programs installed in each prefix, each with folders of many files.
constexpr int kProgramsPerPrefix = 4;
constexpr std::array kProgramFolders = {"bin", "data/textures", "data/sounds", "locale/en"};
constexpr int kFilesPerProgramFolder = 40;

void MakeFile(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "x";
}

void MakeFolderWithFiles(const fs::path& folder, int files) {
  fs::create_directories(folder);
  for (int n = 0; n < files; ++n) {
    MakeFile(folder / ("file" + std::to_string(n) + ".dll"));
  }
}

void MakePrefix(const fs::path& prefix, int number, bool holdsTheGame) {
  for (const char* install : {"Program Files", "Program Files (x86)"}) {
    const fs::path root = prefix / "drive_c" / install;
    for (const char* folder : kFreshFolders) {
      MakeFolderWithFiles(root / folder, kFilesPerFolder);
    }
  }
  const fs::path programs = prefix / "drive_c" / "Program Files (x86)";
  for (int program = 0; program < kProgramsPerPrefix; ++program) {
    const fs::path root =
        programs / ("Maker " + std::to_string(number)) / ("Program " + std::to_string(program));
    for (const char* folder : kProgramFolders) {
      MakeFolderWithFiles(root / folder, kFilesPerProgramFolder);
    }
  }
  MakeFolderWithFiles(prefix / "drive_c" / "windows" / "system32", 200);
  if (holdsTheGame) {
    const fs::path game = programs / "Zorvia Online";
    MakeFolderWithFiles(game / "maps", kFilesPerProgramFolder);
    for (const char* file : {"magic.dat", "skills.dat", "zorvia.ini"}) {
      MakeFile(game / file);
    }
  }
}

// A home folder with ~/.wine, two launcher prefixes under ~/Games and the rest as Steam's
// compatibility prefixes; the game in ~/.wine.
struct Home {
  explicit Home(int prefixes) {
    const fs::path home = dir.path();
    MakePrefix(home / ".wine", 0, true);
    MakePrefix(home / "Games" / "launcher-a", 1, false);
    MakePrefix(home / "Games" / "launcher-b" / "prefix", 2, false);
    const fs::path compatdata = home / ".local" / "share" / "Steam" / "steamapps" / "compatdata";
    for (int n = 3; n < prefixes; ++n) {
      MakePrefix(compatdata / std::to_string(1000 + n) / "pfx", n, false);
    }
    MakeFolderWithFiles(home / "Documents", 100);
    environment.home = home;
  }

  zorvia::bench::ScratchDir dir;
  zorvia::GameSearchEnvironment environment;
};

// Lists every folder down to the search's depth below each install folder, as the least a search
// of the same folders must do.
std::size_t ListOnce(const std::vector<fs::path>& installFolders, int depth) {
  std::size_t entries = 0;
  for (const fs::path& folder : installFolders) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      ++entries;
      if (it.depth() >= depth) {
        it.disable_recursion_pending();
      }
    }
  }
  return entries;
}

void Search(benchmark::State& state, int prefixes) {
  const Home home(prefixes);
  std::vector<fs::path> installFolders;
  for (const zorvia::InstallPlace& place : zorvia::UsualInstallFolders(home.environment)) {
    installFolders.push_back(place.folder);
  }
  const zorvia::GameSearchLimits limits;
  std::size_t found = 0;
  zorvia::bench::Paired(
      state,
      [&] {
        const std::vector<zorvia::GameFolder> folders = zorvia::FindGameFolders(home.environment);
        found = folders.size();
        benchmark::DoNotOptimize(folders.data());
      },
      [&] { benchmark::DoNotOptimize(ListOnce(installFolders, limits.depth)); });
  if (found != 1) {
    state.SkipWithError("the search did not find the one game folder");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const int prefixes : {8, 40}) {
    benchmark::RegisterBenchmark(("Search/" + std::to_string(prefixes) + "prefixes").c_str(),
                                 [prefixes](benchmark::State& state) { Search(state, prefixes); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return zorvia::bench::RunBenchmarks(argc, argv, "zorvia-bench-game-folders");
}
