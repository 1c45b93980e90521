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

// Where the generated prefixes go, in turn: each launcher's folder of prefixes, and Steam's.
constexpr std::array kPrefixFolders = {
    "Games",
    "Games/Heroic/Prefixes/default",
    ".local/share/bottles/bottles",
    ".var/app/com.usebottles.bottles/data/bottles/bottles",
    ".PlayOnLinux/wineprefix",
    ".local/share/Steam/steamapps/compatdata",
};

// A home folder with ~/.wine and the other prefixes spread over every launcher's folder (Steam's
// with their pfx), the game in ~/.wine; and `otherGames` other games' own folders in ~/Games,
// each a program of 160 files.
struct Home {
  Home(int prefixes, int otherGames) {
    const fs::path home = dir.path();
    MakePrefix(home / ".wine", 0, true);
    for (int n = 1; n < prefixes; ++n) {
      const std::string folder =
          kPrefixFolders.at(static_cast<std::size_t>(n) % kPrefixFolders.size());
      fs::path prefix = home / folder / ("prefix-" + std::to_string(1000 + n));
      if (folder.ends_with("compatdata")) {
        prefix /= "pfx";
      }
      MakePrefix(prefix, n, false);
    }
    for (int n = 0; n < otherGames; ++n) {
      const fs::path game = home / "Games" / ("Other Game " + std::to_string(n));
      for (const char* folder : kProgramFolders) {
        MakeFolderWithFiles(game / folder, kFilesPerProgramFolder);
      }
      MakeFile(game / "game.exe");
    }
    MakeFolderWithFiles(home / "Documents", 100);
    environment.home = home;
  }

  zorvia::bench::ScratchDir dir;
  zorvia::GameSearchEnvironment environment;
};

// Lists every folder down to the search's depth below each install folder, as the least a search
// of the same folders must do.
std::size_t ListOnce(const std::vector<zorvia::InstallPlace>& places, int depth) {
  std::size_t entries = 0;
  for (const zorvia::InstallPlace& place : places) {
    const fs::path& folder = place.folder;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      ++entries;
      if (place.itself || it.depth() >= depth) {
        it.disable_recursion_pending();
      }
    }
  }
  return entries;
}

void Search(benchmark::State& state, int prefixes, int otherGames) {
  const Home home(prefixes, otherGames);
  const std::vector<zorvia::InstallPlace> installFolders =
      zorvia::UsualInstallFolders(home.environment);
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
  struct Size {
    int prefixes;
    int otherGames;
  };
  for (const Size size : {Size{8, 4}, Size{50, 400}}) {
    benchmark::RegisterBenchmark(
        ("Search/" + std::to_string(size.prefixes) + "prefixes/" + std::to_string(size.otherGames) +
         "games")
            .c_str(),
        [size](benchmark::State& state) { Search(state, size.prefixes, size.otherGames); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  return zorvia::bench::RunBenchmarks(argc, argv, "zorvia-bench-game-folders");
}
