// Saves killed at random moments: whatever moment the kill lands on, zorvia.ini stays complete
// and temporary files do not pile up beside it. POSIX only (fork and SIGKILL).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogues/action_list.hpp"
#include "platform/files.hpp"
#include "settings/settings_schema.hpp"
#include "settings_session.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr int kKills = 300;
constexpr std::size_t kFileSize = 100 * 1024;

ActionList Actions() {
  MagicRecords magic{};
  SkillRecords skills{};
  for (std::size_t i = 0; i < magic.size(); ++i) {
    const std::string name = "Spell " + std::to_string(i + 1);
    std::copy(name.begin(), name.end(), magic[i].bytes.begin() + 4);
  }
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const std::string name = "Skill " + std::to_string(i + 1);
    std::copy(name.begin(), name.end(), skills[i].bytes.begin());
  }
  return BuildActionList(magic, skills);
}

// One of two sets of values that differ in every one of the 57 entries.
EditorFields Variant(int variant, const ActionList& actions) {
  EditorFields fields;
  int index = 0;
  for (const SchemaRow& row : SettingsSchema()) {
    ++index;
    switch (row.kind) {
      case FieldKind::kCheck:
        fields.*row.check = variant;
        break;
      case FieldKind::kText:
        fields.*row.text = std::to_string(index) + (variant == 0 ? " first" : " second");
        break;
      case FieldKind::kHotkey: {
        const int selection = variant == 0 ? index % 60 + 1 : 61 + index % 35;
        fields.*row.hotkey =
            HotkeyField{selection, actions[static_cast<std::size_t>(selection)].name, {}};
        break;
      }
      case FieldKind::kColour: {
        SwatchColour& colour = fields.Command8.at(static_cast<std::size_t>(row.swatch));
        const SwatchColour component = variant == 0 ? 10 + index : 200 + index / 2;
        colour =
            (colour & ~(SwatchColour{0xFF} << row.colourShift)) | (component << row.colourShift);
        break;
      }
    }
  }
  return fields;
}

// A settings file of about 100 KiB that holds every known entry, each between lines of the
// game's own, in sections of its own and in foreign ones.
std::string GameFile() {
  std::string text = "; Zorvia client settings\r\n";
  int foreign = 0;
  auto foreignLine = [&] {
    ++foreign;
    text += "zz_setting" + std::to_string(foreign) + "=kept exactly as it is, 0x" +
            std::to_string(foreign * 7919) + "\r\n";
  };
  std::string_view section;
  for (const SchemaRow& row : SettingsSchema()) {
    if (row.section != section) {
      section = row.section;
      text += "[" + std::string(section) + "]\r\n";
    }
    foreignLine();
    text += std::string(row.keyWritten) + "=placeholder\r\n";
  }
  for (int block = 0; text.size() < kFileSize; ++block) {
    text +=
        "\r\n; a section the editor does not know\r\n[Foreign " + std::to_string(block) + "]\r\n";
    for (int i = 0; i < 20; ++i) {
      foreignLine();
    }
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// A complete file: line for line the file as one of the two saves leaves it, each entry holding
// one of its two values. Both a save that writes entry by entry and one that writes them all at
// once pass; a file cut short, doubled or mixed within a line fails.
std::string WhyIncomplete(const std::string& text, const std::vector<std::string>& first,
                          const std::vector<std::string>& second) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.size() != first.size()) {
    return "the file has " + std::to_string(lines.size()) + " lines instead of " +
           std::to_string(first.size());
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != first[i] && lines[i] != second[i]) {
      return "line " + std::to_string(i + 1) + " is \"" + lines[i] + "\"";
    }
  }
  return "";
}

constexpr const char* kSecondName = "zorvia-also.ini";

// The entries of the folder other than zorvia.ini (and its second name): the temporary files of
// saves.
std::vector<std::string> Others(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) {
    if (entry.path().filename() != "zorvia.ini" && entry.path().filename() != kSecondName) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// A memory file system when there is one: the saves' many flushes to disk cost nothing there,
// so that a few hundred kills take a few seconds; a kill, unlike a power cut, loses nothing the
// system has been given.
fs::path FastFolder() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return fs::temp_directory_path();
}

// The atomic replace leaves a complete file at every moment. A file with a second hard link is
// written in place, which a kill can cut short; the old content the save kept aside in the cache
// folder is put back by the next read, so that what the editor reads is always complete.
class KilledSave : public ::testing::TestWithParam<bool> {};

TEST_P(KilledSave, LeavesACompleteFileAndNoPileOfTemporaries) {
  const bool inPlace = GetParam();
  const testing::ScratchDir dir(FastFolder());
  const testing::ScratchDir cacheDir(FastFolder());
  const fs::path cache = cacheDir.path() / "zorvia-utilities";
  ::setenv("XDG_CACHE_HOME", cacheDir.path().c_str(), 1);
  const std::string ini = dir.File("zorvia.ini");
  const ActionList actions = Actions();
  const EditorFields first = Variant(0, actions);
  const EditorFields second = Variant(1, actions);

  // The file as each save leaves it complete.
  WriteBytes(ini, GameFile());
  if (inPlace) {
    fs::create_hard_link(ini, dir.File(kSecondName));
  }
  ASSERT_EQ(testing::SaveTyped(second, actions, ini), std::nullopt);
  const std::vector<std::string> secondLines = Lines(ReadBytes(ini));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::SaveTyped(first, actions, ini), std::nullopt);
  const auto saveTime = std::chrono::steady_clock::now() - started;
  const std::string firstText = ReadBytes(ini);
  const std::vector<std::string> firstLines = Lines(firstText);
  ASSERT_EQ(firstLines.size(), secondLines.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < firstLines.size(); ++i) {
    differing += firstLines[i] != secondLines[i] ? 1 : 0;
  }
  ASSERT_EQ(differing, SettingsSchema().size());

  // Kills land anywhere within one save of the start of the loop, where the first save runs.
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(0, std::max<long long>(window.count(), 1));
  for (int kill = 1; kill <= kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        if (testing::SaveTyped(second, actions, ini) || testing::SaveTyped(first, actions, ini)) {
          ::_exit(2);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended on its own, status " << status;

    const std::string text =
        inPlace ? std::string(os::ReadWholeFile(ini).bytes.view()) : ReadBytes(ini);
    const std::string why = WhyIncomplete(text, firstLines, secondLines);
    ASSERT_EQ(why, "") << "after kill " << kill;
    ASSERT_LE(Others(dir.path()).size(), inPlace ? 0U : 1U) << "after kill " << kill;
    if (inPlace) {
      ASSERT_EQ(ReadBytes(dir.File(kSecondName)), text) << "after kill " << kill;
      // No journal or copy is left; the save lock's file stays, as a lock file does.
      std::vector<std::string> left = Others(cache);
      std::erase_if(left, [](const std::string& name) { return name.ends_with(".lock"); });
      ASSERT_EQ(left, std::vector<std::string>{}) << "after kill " << kill;
    }

    if (kill % 50 == 0) {
      ASSERT_EQ(testing::SaveTyped(first, actions, ini), std::nullopt);
      EXPECT_EQ(ReadBytes(ini), firstText);
      ASSERT_EQ(Others(dir.path()), std::vector<std::string>{}) << "after a completed save";
    }
  }
  ::unsetenv("XDG_CACHE_HOME");
}

INSTANTIATE_TEST_SUITE_P(Paths, KilledSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& path) {
                           return path.param ? "InPlace" : "Atomic";
                         });

}  // namespace
}  // namespace zorvia
