// First on purpose: the project's headers must hold up after <windows.h> and its macros.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "settings/profile_store.hpp"
#include "test_support.hpp"
#include "windows_support.hpp"

// The Windows counterparts of the POSIX tests of links, permission bits and protected files: how
// a save meets links, attributes and other programs that hold the file open.

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunningUnderWine;
using testing::Wide;
using testing::WriteBytes;

class WindowsFilesTest : public ::testing::Test {
 protected:
  [[nodiscard]] Status Write(std::string_view value) const {
    return store_.WriteProfileString("s", "k", value, ini_);
  }
  [[nodiscard]] std::string Read() const {
    return store_.ReadProfileString("s", "k", "-", 100, ini_);
  }
  // The names in the scratch folder: no temporary file may be left behind.
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // A handle on the settings file as another program holds it, with the given sharing.
  [[nodiscard]] HANDLE Hold(DWORD sharing) const {
    return CreateFileW(Wide(ini_).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  testing::ScratchDir dir_;
  std::string ini_ = dir_.File("zorvia.ini");
  ProfileStore store_;
};

void ExpectRefused(const Status& status, const std::string& path) {
  ASSERT_TRUE(status) << "the write reported success";
  EXPECT_EQ(status->what, "Could not save the settings file");
  EXPECT_EQ(status->path, path);
  EXPECT_FALSE(status->reason.empty());
}

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(WindowsFilesTest, WritesThroughSymbolicLinkToItsTarget) {
  fs::create_directory(dir_.path() / "real");
  const std::string target = dir_.File("real/zorvia.ini");
  WriteBytes(target, "[s]\r\nk=1\r\n");
  // Without administrator rights a link can be made only in developer mode, with this flag.
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW(Wide(ini_).c_str(), L"real\\zorvia.ini", kUnprivileged)) {
    GTEST_SKIP() << "the system refuses to make a symbolic link here: "
                 << os::SystemReason(static_cast<int>(GetLastError()));
  }
  if (!IsLink(ini_)) {
    // Wine 8.0 reports success and makes nothing.
    GTEST_SKIP() << "the system said it made a symbolic link, but there is none";
  }
  ASSERT_FALSE(Write("2"));
  EXPECT_TRUE(IsLink(ini_));
  EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
  EXPECT_EQ(Read(), "2");
}

// Under Wine a Linux symbolic link is what a Windows program meets. The build makes one in its
// own folder (tests/CMakeLists.txt), pointing at real/zorvia.ini beside it.
TEST(WindowsHostLink, WritesThroughLinuxSymbolicLinkToItsTarget) {
  if (!RunningUnderWine()) {
    GTEST_SKIP() << "the link is made by the Linux build for runs under Wine";
  }
  const fs::path folder = fs::path(Wide(ZORVIA_TEST_HOST_LINK_DIR));
  const std::string link = (folder / "zorvia.ini").string();
  const std::string target = (folder / "real" / "zorvia.ini").string();
  WriteBytes(target, "[s]\r\nk=1\r\n");
  const ProfileStore store;
  const Status status = store.WriteProfileString("s", "k", "2", link);
  ASSERT_FALSE(status) << status->Describe();
  EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
  EXPECT_EQ(store.ReadProfileString("s", "k", "-", 100, link), "2");
  // The link is still there: writing the target again shows through it.
  WriteBytes(target, "[s]\r\nk=3\r\n");
  EXPECT_EQ(store.ReadProfileString("s", "k", "-", 100, link), "3");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "real")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, KeepsAttributes) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  const std::wstring wide = Wide(ini_);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  if ((GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    // Wine 8.0 reports the attribute set and keeps nothing.
    GTEST_SKIP() << "the file system does not keep the hidden attribute";
  }
  ASSERT_FALSE(Write("2"));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=2\r\n");
}

TEST_F(WindowsFilesTest, ReadOnlyFileIsAnErrorAndUnchanged) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  const std::wstring wide = Wide(ini_);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectRefused(Write("2"), ini_);
  EXPECT_EQ(Read(), "1");
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

// The game keeps its file open while it runs, sharing reading and writing but not deletion.
// No rename can replace such a file, so the save writes it where it stands.
TEST_F(WindowsFilesTest, FileHeldWithoutDeleteSharingIsWrittenInPlace) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n; the game's\r\n");
  HANDLE holder = Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Status status = Write("22");
  // The holder's own handle sees the new content: the same file, not a new one renamed over it.
  char seen[64] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(holder, seen, sizeof seen, &got, nullptr);
  CloseHandle(holder);
  ASSERT_FALSE(status) << status->Describe();
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(seen, got), "[s]\r\nk=22\r\n; the game's\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, FileHeldWithoutAnySharingIsAnErrorAndUnchanged) {
  WriteBytes(ini_, "[s]\r\nk=1\r\n");
  HANDLE holder = Hold(0);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Status status = Write("2");
  CloseHandle(holder);
  ExpectRefused(status, ini_);
  EXPECT_EQ(ReadBytes(ini_), "[s]\r\nk=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

TEST_F(WindowsFilesTest, DeviceIsNotAFile) {
  for (const std::string& device : {std::string("\\\\.\\NUL"), dir_.File("NUL")}) {
    SCOPED_TRACE(device);
    ExpectRefused(store_.WriteProfileString("s", "k", "1", device), device);
    EXPECT_EQ(store_.ReadProfileString("s", "k", "-", 100, device), "-");
  }
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace zorvia
