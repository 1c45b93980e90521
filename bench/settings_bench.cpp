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
#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "settings/settings_io.hpp"

// LoadSettings and SaveSettings on generated settings files of several sizes, each beside its
// floor, timed in the same iterations: reading the file once (for a load), and reading it once and
// replacing it once (for a save). The floors use plain POSIX calls, so they stand for what the
// work would cost done once, whatever the settings code does.
namespace {

namespace fs = std::filesystem;
using zorvia::ActionList;
using zorvia::EditorFields;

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

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

zorvia::bench::ScratchDir& Scratch() {
  static zorvia::bench::ScratchDir dir;
  return dir;
}

// "(none)", 60 spells and 35 skills with the game's ids.
ActionList Actions() {
  ActionList actions;
  actions[0] = {"(none)", 0};
  for (std::size_t i = 1; i <= zorvia::kMagicRecordCount; ++i) {
    actions[i] = {"Spell " + std::to_string(i), static_cast<std::int16_t>(i)};
  }
  for (std::size_t i = 0; i < zorvia::kSkillRecordCount; ++i) {
    actions[1 + zorvia::kMagicRecordCount + i] = {
        "Skill " + std::to_string(i + 1), static_cast<std::int16_t>(zorvia::kFirstSkillId + i)};
  }
  return actions;
}

// The game's own sections, as the game writes them.
std::string GameSections() {
  std::string text =
      "[display]\r\nclearview=1\r\nwidth=800\r\nheight=600\r\nscreenshot=12\r\ngamma=1.2\r\n\r\n"
      "[Active Skill Layer]\r\n";
  for (const char* skill :
       {"Pickpocket",    "Telekenesis",   "Carpentry",    "Mana Thief", "Alchemy",  "Cooking",
        "Animal Taming", "Healing",       "Berserker",    "Stealth",    "Snooping", "Lumberjacking",
        "Animal Lore",   "Trading",       "Goldsmithing", "Scribery",   "Fishing",  "Farming",
        "Mining",        "Blacksmithing", "Enchanting"}) {
    text += std::string(skill) + "=" + std::to_string(std::strlen(skill)) + "\r\n";
  }
  text +=
      "\r\n[hotkeys]\r\nsos_f5=7\r\nsos_shiftf5=1025\r\nsos_f6=13\r\nsos_shiftf6=0\r\n"
      "sos_f7=1030\r\nsos_shiftf7=60\r\nsos_f8=2\r\nsos_shiftf8=1059\r\nsos_num1=5\r\n\r\n"
      "[Eye Candy]\r\nFading=1\r\nScrolling=0\r\n\r\n[Unsupported]\r\nSuper3D=0\r\n\r\n"
      "[Chat Colours]\r\n";
  for (int n = 0; n < 7; ++n) {
    const std::string colour = "colour" + std::to_string(n);
    text.append(colour).append("_red=").append(std::to_string(n * 30)).append("\r\n");
    text.append(colour).append("_green=").append(std::to_string(255 - n * 30)).append("\r\n");
    text.append(colour).append("_blue=128\r\n");
  }
  return text + "\r\n";
}

// A settings file of exactly `bytes` bytes (at least the game's own sections): sections of other
// programs' and the game's own making first, then the game's sections last, so that any reader
// that scans for a key reads the whole file.
std::string SettingsFile(std::size_t bytes) {
  const std::string game = GameSections();
  std::string text;
  text.reserve(bytes);
  for (int section = 0; text.size() + game.size() < bytes; ++section) {
    text += "[Macro Set " + std::to_string(section) + "]\r\n; made by the game's macro editor\r\n";
    for (int line = 0; line < 12; ++line) {
      text += "line" + std::to_string(line) + " = cast " + std::to_string(section * 7 + line) +
              " on target, wait 250\r\n";
    }
    text += "\r\n";
  }
  if (text.size() + game.size() > bytes) {
    // The last foreign line is cut short to make the size exact, and still ends in CR LF.
    text.resize(bytes > game.size() + 2 ? bytes - game.size() - 2 : 0);
    if (!text.empty() && text.back() == '\r') {
      text.back() = ' ';
    }
    text += "\r\n";
  }
  return text + game;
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

// The floors: one read of the whole file; one atomic replace (temporary file beside it, write,
// fsync, rename, fsync of the folder), as a careful save does it.
// The buffer is left uninitialised, as a reader that fills it at once has no need to clear it.
struct FileBytes {
  std::unique_ptr<char[]> data;  // NOLINT(*-avoid-c-arrays): a buffer, not a container
  std::size_t size = 0;
  [[nodiscard]] std::string_view view() const { return {data.get(), size}; }
};

FileBytes ReadOnce(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    Fail("cannot open", path);
  }
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(info.st_size)),
                  static_cast<std::size_t>(info.st_size)};
  std::size_t done = 0;
  while (done < bytes.size) {
    const ssize_t got = ::read(fd, bytes.data.get() + done, bytes.size - done);
    if (got <= 0) {
      Fail("cannot read", path);
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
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

// LoadSettings, beside one read of the whole file.
void Load(benchmark::State& state, const FileSize& size) {
  const std::string path = FileFor(size);
  if (path.empty()) {
    state.SkipWithError("not enough free disk space for this size");
    return;
  }
  const ActionList actions = Actions();
  EditorFields fields;
  zorvia::bench::Paired(
      state,
      [&] {
        zorvia::LoadSettings(fields, actions, path);
        benchmark::DoNotOptimize(fields);
      },
      [&] {
        FileBytes bytes = ReadOnce(path);
        benchmark::DoNotOptimize(bytes.data.get());
      });
  SetBytes(state, size.bytes);
}

// SaveSettings, each time changing all 57 values, beside one read and one atomic replace of a
// copy of the same file.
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
  std::size_t next = 0;
  std::string failure;
  zorvia::bench::Paired(
      state,
      [&] {
        if (const zorvia::Status failed = zorvia::SaveSettings(sets.at(next), actions, path)) {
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
  const std::array<std::pair<const char*, Runner>, 2> kinds = {{
      {"Load", &Load},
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
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "zorvia-bench-settings: %s\n", error.what());
    benchmark::Shutdown();
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
