// Saves cut off by a power failure: a disk image on a loop device is saved to over and over while
// copies of the image are taken at random moments, each copy being what the disk held had the
// power gone then. Each copy is then mounted (the file system replays its own journal) under the
// same folder but on another loop device, so with another device number, as after a reboot, and
// the settings file is read once: it must be whole, one of the contents saved, no older than the
// last save that was confirmed before the cut, with no journal of ours left. Needs root and loop
// devices; skipped, saying so, where either is missing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// A few dozen cuts per case in the test run; ZORVIA_POWER_CUTS asks for more by hand.
int Cuts() {
  const char* asked = std::getenv("ZORVIA_POWER_CUTS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 40;
}

// What a shell command wrote to its output, without the last line end; nothing when it failed.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string text;
  std::array<char, 256> buffer{};
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    text.append(buffer.data(), got);
  }
  if (::pclose(pipe) != 0) {
    return std::nullopt;
  }
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

bool Shell(const std::string& command) { return Output(command).has_value(); }

// The content of save number `k`: its number on a line of its own, and a length that changes
// from one save to the next, growing and shrinking over several blocks of the disk.
std::string Version(long k) {
  std::string text = "[s]\r\nk=" + std::to_string(k) + "\r\n";
  const long lines = 20 + (k * 7919) % 400;
  for (long i = 0; i < lines; ++i) {
    text += "; line " + std::to_string(i) + " of save " + std::to_string(k) + "\r\n";
  }
  return text;
}

// The number of the save whose content `bytes` are, whole; nothing for anything else.
std::optional<long> VersionOf(const std::string& bytes) {
  constexpr std::string_view kStart = "[s]\r\nk=";
  if (!bytes.starts_with(kStart)) {
    return std::nullopt;
  }
  const long k = std::atol(bytes.c_str() + kStart.size());
  return Version(k) == bytes ? std::optional(k) : std::nullopt;
}

// What a test attached, mounted and started, undone however it ends.
struct Attached {
  std::vector<std::string> devices;
  std::string mounted;
  pid_t saver = -1;

  Attached() = default;
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  ~Attached() {
    if (saver > 0) {
      ::kill(saver, SIGKILL);
      ::waitpid(saver, nullptr, 0);
    }
    if (!mounted.empty()) {
      Shell("umount " + mounted);
    }
    for (const std::string& device : devices) {
      Shell("losetup -d " + device);
    }
  }
};

struct Case {
  const char* fileSystem;
  bool inPlace;  // a second name for the file, so that every save writes in place
};

class PowerCut : public ::testing::TestWithParam<Case> {};

TEST_P(PowerCut, EveryCopyOfTheDiskReadsWholeAndNoConfirmedSaveIsLost) {
  const Case& c = GetParam();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "power cuts need root, to attach loop devices and mount them";
  }
  const std::string mkfs = std::string("mkfs.") + c.fileSystem;
  if (!Shell("command -v " + mkfs)) {
    GTEST_SKIP() << "no " << mkfs << " here";
  }
  ScratchDir work;
  const std::string image = work.File("disk.img");
  const fs::path mount = work.path() / "mnt";
  fs::create_directory(mount);
  const bool xfs = std::string_view(c.fileSystem) == "xfs";
  // xfs takes no file system under 300 MiB; the image is sparse, and only its used part copied.
  ASSERT_TRUE(Shell("truncate -s " + std::string(xfs ? "320M " : "64M ") + image));
  ASSERT_TRUE(Shell(mkfs + (xfs ? " -q -f " : " -q -F ") + image));
  Attached attached;
  const auto device = Output("losetup -f --show " + image);
  if (!device) {
    GTEST_SKIP() << "no loop device could be attached here";
  }
  attached.devices.push_back(*device);
  const std::string options = xfs ? " -o nouuid " : " ";
  if (!Shell("mount" + options + *device + " " + mount.string())) {
    GTEST_SKIP() << "a loop device cannot be mounted here";
  }
  attached.mounted = mount.string();
  const fs::path game = mount / "game";
  const fs::path cache = mount / "cache";
  fs::create_directories(game);
  fs::create_directories(cache);
  const std::string ini = (game / "zorvia.ini").string();
  WriteBytes(ini, Version(0));
  if (c.inPlace) {
    fs::create_hard_link(ini, game / "also.ini");
  }
  ::sync();

  // The saver, in a child: saves 1, 2, 3... and tells each confirmed one through shared memory.
  auto* confirmed = static_cast<std::atomic<long>*>(::mmap(nullptr, sizeof(std::atomic<long>),
                                                           PROT_READ | PROT_WRITE,
                                                           MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(confirmed, MAP_FAILED);
  new (confirmed) std::atomic<long>(0);
  const pid_t saver = ::fork();
  if (saver == 0) {
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    for (long k = 1;; ++k) {
      const std::string content = Version(k);
      const std::string_view pieces[] = {content};
      if (os::SaveFileContents(ini, pieces).state == os::SaveState::kSaved) {
        confirmed->store(k);
      } else {
        --k;  // said not saved: the file holds the one before, which is saved again
      }
    }
  }
  ASSERT_GT(saver, 0);
  attached.saver = saver;
  std::mt19937 random(std::random_device{}());
  std::vector<long> confirmedAtCut;
  const int cuts = Cuts();
  for (int cut = 0; cut < cuts; ++cut) {
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
    // The saver stands still while the disk is copied; the system's own writing goes on.
    ::kill(saver, SIGSTOP);
    int status = 0;
    ::waitpid(saver, &status, WUNTRACED);
    confirmedAtCut.push_back(confirmed->load());
    const bool copied =
        Shell("cp --sparse=always " + image + " " + work.File("cut-" + std::to_string(cut)));
    ::kill(saver, SIGCONT);
    ASSERT_TRUE(copied);
  }
  ::kill(saver, SIGKILL);
  ::waitpid(saver, nullptr, 0);
  attached.saver = -1;
  const long saves = confirmed->load();
  ::munmap(confirmed, sizeof(std::atomic<long>));
  ASSERT_TRUE(Shell("umount " + mount.string()));
  attached.mounted.clear();
  // The first device stays attached, so that each copy comes up under another device number.

  int tornOnDisk = 0;
  int keptAside = 0;
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  for (int cut = 0; cut < cuts; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut) + ", after save " +
                 std::to_string(confirmedAtCut[cut]));
    const std::string copy = work.File("cut-" + std::to_string(cut));
    const auto other = Output("losetup -f --show " + copy);
    ASSERT_TRUE(other);
    attached.devices.push_back(*other);
    EXPECT_NE(*other, *device);
    ASSERT_TRUE(Shell("mount" + options + *other + " " + mount.string()));
    attached.mounted = mount.string();
    if (!VersionOf(ReadBytes(ini))) {
      ++tornOnDisk;
    }
    const os::ReadOutcome read = os::ReadWholeFile(ini);
    EXPECT_TRUE(read.ok) << read.reason;
    const std::string bytes(read.bytes.view());
    const auto version = VersionOf(bytes);
    EXPECT_TRUE(version) << "not whole: " << bytes.size() << " bytes";
    if (version) {
      EXPECT_GE(*version, confirmedAtCut[cut]) << "a confirmed save was lost";
    }
    if (c.inPlace) {
      EXPECT_EQ(ReadBytes((game / "also.ini").string()), bytes);
    }
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(cache / "zorvia-utilities", error)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.starts_with("in-place-")) << "a journal is left: " << name;
      keptAside += name.ends_with(".old") ? 1 : 0;
    }
    (void)os::TakeFileNotices();
    EXPECT_TRUE(Shell("umount " + mount.string()));
    attached.mounted.clear();
    Shell("losetup -d " + *other);
    attached.devices.pop_back();
    fs::remove(copy);
  }
  ::unsetenv("XDG_CACHE_HOME");
  std::cout << c.fileSystem << (c.inPlace ? ", in place: " : ", atomic: ") << cuts << " cuts over "
            << saves << " saves; " << tornOnDisk << " torn on disk before the read, " << keptAside
            << " kept aside\n";
}

INSTANTIATE_TEST_SUITE_P(Disks, PowerCut,
                         ::testing::Values(Case{"ext4", true}, Case{"ext4", false},
                                           Case{"xfs", true}, Case{"xfs", false}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.fileSystem) +
                                  (param.param.inPlace ? "InPlace" : "Atomic");
                         });

}  // namespace
}  // namespace zorvia
