#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/paired.hpp"
#include "bench/settings_files.hpp"
#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "settings/ini_scan.hpp"
#include "settings/settings_merge.hpp"

// The editor's load and save as the window runs them (LoadSettingsRemembered, SaveSettingsMerged
// with its lock, its reading again, its merge and its replace) on generated settings files of
// several sizes, each beside its floor, timed in the same iterations: reading the file once, whole
// or in pieces into one buffer (for a load), and reading it once and replacing it once (for a
// save). The floors use plain POSIX calls, so they stand for what the work would cost done once,
// whatever the settings code does.
namespace {

namespace fs = std::filesystem;
using zorvia::ActionList;
using zorvia::EditorFields;
using zorvia::bench::Actions;
using zorvia::bench::Fail;
using zorvia::bench::FileBytes;
using zorvia::bench::ReadInPieces;
using zorvia::bench::ReadOnce;
using zorvia::bench::SettingsFile;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

struct FileSize {
  const char* name;
  std::size_t bytes;
};
constexpr std::array<FileSize, 4> kSizes = {{
    {"2KiB", 2 * kKiB},
    {"100KiB", 100 * kKiB},
    {"1MiB", kMiB},
    {"100MiB", 100 * kMiB},
}};

zorvia::bench::ScratchDir& Scratch() {
  static zorvia::bench::ScratchDir dir;
  return dir;
}

// Two sets of values that differ in every one of the 57 entries, so that each timed save
// alternating between them really changes the whole file's settings.
std::array<EditorFields, 2> AlternateFields(const ActionList& actions) {
  std::array<EditorFields, 2> sets;
  for (int set = 0; set < 2; ++set) {
    EditorFields& fields = sets.at(static_cast<std::size_t>(set));
    const char tag = set == 0 ? '1' : '2';
    for (std::string EditorFields::*text :
         {&EditorFields::Text1,  &EditorFields::Text2,  &EditorFields::Text3,
          &EditorFields::Text4,  &EditorFields::Text5,  &EditorFields::Text6,
          &EditorFields::Text7,  &EditorFields::Text8,  &EditorFields::Text9,
          &EditorFields::Text10, &EditorFields::Text11, &EditorFields::Text12,
          &EditorFields::Text13, &EditorFields::Text14, &EditorFields::Text15,
          &EditorFields::Text16, &EditorFields::Text17, &EditorFields::Text18,
          &EditorFields::Text19, &EditorFields::Text20, &EditorFields::Text21,
          &EditorFields::Text22, &EditorFields::Text23, &EditorFields::Text24}) {
      fields.*text = std::string(3, tag);
    }
    for (int EditorFields::*check : {&EditorFields::CVCheck, &EditorFields::FadeCheck,
                                     &EditorFields::ScrollCheck, &EditorFields::Super3DCheck}) {
      fields.*check = set;
    }
    int pick = 1 + set;
    for (zorvia::HotkeyField EditorFields::*hotkey :
         {&EditorFields::Combo1, &EditorFields::Combo2, &EditorFields::Combo3,
          &EditorFields::Combo4, &EditorFields::Combo5, &EditorFields::Combo6,
          &EditorFields::Combo7, &EditorFields::Combo8}) {
      fields.*hotkey = {pick, actions.at(static_cast<std::size_t>(pick)).name, {}};
      pick += 11;
    }
    for (zorvia::SwatchColour& colour : fields.Command8) {
      colour = set == 0 ? 0x00102030 : 0x00405060;
    }
  }
  return sets;
}

// The generated file for one size, made on first use. Returns an empty path when the disk lacks
// room for it, its temporary copy and its floor's copy.
std::string FileFor(const FileSize& size) {
  const fs::path path = Scratch().path() / (std::string(size.name) + ".ini");
  if (!fs::exists(path)) {
    std::error_code error;
    const fs::space_info space = fs::space(Scratch().path(), error);
    if (error || space.available < 4 * size.bytes + 64 * kMiB) {
      return {};
    }
    const std::string text = SettingsFile(size.bytes);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
      Fail("cannot write", path.string());
    }
  }
  return path.string();
}

void ReplaceOnce(const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".floor-tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("cannot create", temp);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) {
      Fail("cannot write", temp);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    Fail("cannot replace", path);
  }
  const int folder = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// A private copy of the size's file for a benchmark that writes, so that no benchmark sees
// another's changes.
std::string WorkingCopy(const std::string& source, const char* use) {
  std::string copy = source + "." + use;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
  return copy;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

// The load, beside one read of the whole file or, with `inPieces`, beside a read of it in pieces
// into one buffer used again for each.
void Load(benchmark::State& state, const FileSize& size, bool inPieces) {
  const std::string path = FileFor(size);
  if (path.empty()) {
    state.SkipWithError("not enough free disk space for this size");
    return;
  }
  const ActionList actions = Actions();
  EditorFields fields;
  const auto buffer = std::make_unique_for_overwrite<char[]>(zorvia::bench::kPiece);
  zorvia::bench::Paired(
      state,
      [&] {
        benchmark::DoNotOptimize(zorvia::LoadSettingsRemembered(fields, actions, path));
        benchmark::DoNotOptimize(fields);
      },
      [&] {
        if (inPieces) {
          benchmark::DoNotOptimize(ReadInPieces(path, buffer.get(), [](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
          }));
        } else {
          FileBytes bytes = ReadOnce(path);
          benchmark::DoNotOptimize(bytes.data.get());
        }
      });
  SetBytes(state, size.bytes);
}

void LoadBesideOneRead(benchmark::State& state, const FileSize& size) { Load(state, size, false); }
void LoadBesidePieces(benchmark::State& state, const FileSize& size) { Load(state, size, true); }

// A read in pieces and the search of each for headers with the form of the search `search` names,
// passing every header at the first byte of its name, beside one read: what any reader of this
// format pays, since any header may open a section it wants.
void Search(benchmark::State& state, const FileSize& size, const char* search) {
  const std::string path = FileFor(size);
  if (path.empty()) {
    state.SkipWithError("not enough free disk space for this size");
    return;
  }
  const auto buffer = std::make_unique_for_overwrite<char[]>(zorvia::bench::kPiece);
  static const zorvia::ini::NameStarts kNoName;
  auto next = zorvia::ini::BracketSearches().front().next;
  for (const zorvia::ini::BracketSearch& form : zorvia::ini::BracketSearches()) {
    if (std::string_view(form.name) == search) {
      next = form.next;
    }
  }
  zorvia::bench::Paired(
      state,
      [&] {
        ReadInPieces(path, buffer.get(), [&](std::string_view piece) {
          benchmark::DoNotOptimize(next(piece, 0, 0, kNoName));
        });
      },
      [&] {
        FileBytes bytes = ReadOnce(path);
        benchmark::DoNotOptimize(bytes.data.get());
      });
  SetBytes(state, size.bytes);
}

// The merged save, each time changing all 57 values after a load, beside one read and one atomic
// replace of a copy of the same file.
void Save(benchmark::State& state, const FileSize& size) {
  const std::string source = FileFor(size);
  if (source.empty()) {
    state.SkipWithError("not enough free disk space for this size");
    return;
  }
  const std::string path = WorkingCopy(source, "save");
  const std::string floorPath = WorkingCopy(source, "floor");
  const ActionList actions = Actions();
  const std::array<EditorFields, 2> sets = AlternateFields(actions);
  EditorFields fields;
  zorvia::StoredSettings stored = zorvia::LoadSettingsRemembered(fields, actions, path);
  std::size_t next = 0;
  std::string failure;
  zorvia::bench::Paired(
      state,
      [&] {
        fields = sets.at(next);
        if (const zorvia::Status failed =
                zorvia::SaveSettingsMerged(fields, actions, path, stored, {}).failed) {
          failure = failed->what + ": " + failed->reason;
        }
        next = 1 - next;
      },
      [&] { ReplaceOnce(floorPath, ReadOnce(floorPath).view()); });
  SetBytes(state, size.bytes);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
  }
  fs::remove(path);
  fs::remove(floorPath);
}

}  // namespace

int main(int argc, char** argv) {
  using Runner = void (*)(benchmark::State&, const FileSize&);
  const std::array<std::pair<const char*, Runner>, 3> kinds = {{
      {"Load", &LoadBesideOneRead},
      {"LoadPieces", &LoadBesidePieces},
      {"Save", &Save},
  }};
  for (const FileSize& size : kSizes) {
    for (const auto& [kind, run] : kinds) {
      benchmark::RegisterBenchmark(
          (std::string(kind) + "/" + size.name).c_str(),
          [run = run, &size](benchmark::State& state) { run(state, size); })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
    // The program's header search, and at 1 MiB every other form this processor runs.
    for (const zorvia::ini::BracketSearch& form : zorvia::ini::BracketSearches()) {
      const bool own = &form == zorvia::ini::BracketSearches().data();
      if (!own && std::string_view(size.name) != "1MiB") {
        continue;
      }
      benchmark::RegisterBenchmark(
          (std::string(own ? "Search" : "Search-") + (own ? "" : form.name) + "/" + size.name)
              .c_str(),
          [&size, name = form.name](benchmark::State& state) { Search(state, size, name); })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
  }
  return zorvia::bench::RunBenchmarks(argc, argv, "zorvia-bench-settings");
}
