#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "settings/profile_store.hpp"
#include "settings/settings_merge.hpp"
#include "test_support.hpp"

// Two editors saving over and over while another program (the game) writes a setting neither of
// them changes, each in a process of its own.
namespace zorvia {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

struct Shared {
  std::atomic<bool> writerDone{false};
  std::atomic<int> failedSaves{0};
  std::atomic<int> lastSaved[2] = {0, 0};
  char lastFailure[256] = {};  // the reason of a failed save, for the test's message
};

constexpr int kOutsideWrites = 300;

// An editor that changes only its own skill priority, saving after each change; it goes on a few
// rounds after the other program has stopped, so that its last value must be in the file.
void RunSaver(const std::string& ini, std::string EditorFields::*field, Shared& shared, int slot) {
  ActionList actions;
  actions[0] = {"(none)", 0};
  EditorFields fields;
  StoredSettings stored = LoadSettingsRemembered(fields, actions, ini);
  int after = 0;
  for (int round = 1; after < 3 && round < 100000; ++round) {
    if (shared.writerDone.load()) {
      ++after;
    }
    fields.*field = std::to_string(round);
    // A question comes only when the other program put back an older value of ours, which is
    // its doing; the player keeps theirs.
    const MergedSave saved = SaveSettingsMerged(
        fields, actions, ini, stored, [](const auto&) { return ConflictAnswer::kKeepMine; });
    if (saved.failed || saved.cancelled) {
      ++shared.failedSaves;
      const std::string why = saved.failed ? saved.failed->reason : "cancelled";
      why.copy(shared.lastFailure, sizeof shared.lastFailure - 1);
    } else {
      shared.lastSaved[slot] = round;
    }
    // A player's saves come apart; back to back, a saver would always be replacing the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(ConcurrentSaves, KeepEachOthersEditsAndTheOtherProgramsWrites) {
  const ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  WriteBytes(ini,
             "[display]\r\nscreenshot=0\r\n[Active Skill Layer]\r\nPickpocket=0\r\n"
             "Telekenesis=0\r\n");
  void* memory =
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared;

  pid_t savers[2] = {-1, -1};
  std::string EditorFields::*fields[2] = {&EditorFields::Text1, &EditorFields::Text2};
  for (int slot = 0; slot < 2; ++slot) {
    savers[slot] = ::fork();
    ASSERT_GE(savers[slot], 0);
    if (savers[slot] == 0) {
      RunSaver(ini, fields[slot], *shared, slot);
      ::_exit(0);
    }
  }

  int undone = 0;
  const ProfileStore store;
  for (int k = 1; k <= kOutsideWrites; ++k) {
    const std::string value = std::to_string(k);
    if (store.WriteProfileString("display", "screenshot", value, ini)) {
      continue;
    }
    // The game writes now and then, not without end; an undoing save would land meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    if (store.ReadProfileString("display", "screenshot", "", 100, ini) != value) {
      ++undone;
    }
  }
  shared->writerDone = true;
  for (const pid_t saver : savers) {
    int status = 0;
    ::waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  EXPECT_EQ(shared->failedSaves.load(), 0) << "the last failure: " << shared->lastFailure;
  EXPECT_LE(undone, kOutsideWrites / 100) << undone << " of " << kOutsideWrites << " undone";
  EXPECT_EQ(store.ReadProfileString("display", "screenshot", "", 100, ini),
            std::to_string(kOutsideWrites));
  EXPECT_EQ(store.ReadProfileString("Active Skill Layer", "Pickpocket", "", 100, ini),
            std::to_string(shared->lastSaved[0].load()));
  EXPECT_EQ(store.ReadProfileString("Active Skill Layer", "Telekenesis", "", 100, ini),
            std::to_string(shared->lastSaved[1].load()));
  shared->~Shared();
  ::munmap(memory, sizeof(Shared));
}

}  // namespace
}  // namespace zorvia
