#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/about_layout.hpp"
#include "editor/form1_layout.hpp"
#include "editor/twips.hpp"
#include "game_dir.hpp"
#include "golden_save.hpp"
#include "platform/registry.hpp"
#include "recording_prompts.hpp"
#include "test_support.hpp"
#include "win/about_window.hpp"
#include "win/accessible_names.hpp"
#include "win/dpi.hpp"
#include "win/form1_window.hpp"
#include "win/prompts_window.hpp"
#include "win/wide_text.hpp"
#include "win/windows_app.hpp"
#include "win_window_support.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// Needs windows.h first.
#include <oleacc.h>

namespace zorvia::win {
namespace {

using ::testing::ElementsAreArray;
using testing::GameDir;
using ::testing::HasSubstr;
using testing::ReadBytes;

// The task dialog cannot scroll: many games are offered a page at a time, each page with "More..."
// to the next, the last leading back to the first, and the row of the rest on every page.
TEST(WinChoicePages, ManyListedAnswersComeAPageAtATime) {
  Choice choice{{"Zorvia Utilities", {"Found"}}, {}, 16};
  for (int i = 0; i < 16; ++i) {
    choice.buttons.push_back("game " + std::to_string(i));
  }
  choice.buttons.emplace_back("Choose Game Folder...");
  choice.buttons.emplace_back("Close");
  ASSERT_EQ(PageCount(choice), 3U);
  const std::size_t more = kNextPage;
  struct Case {
    std::size_t page;
    std::vector<std::size_t> answers;
  };
  for (const Case& c : std::vector<Case>{{0, {0, 1, 2, 3, 4, 5, 6, more, 16, 17}},
                                         {1, {7, 8, 9, 10, 11, 12, 13, more, 16, 17}},
                                         {2, {14, 15, more, 16, 17}}}) {
    const ChoicePage page = PageOf(choice, c.page);
    EXPECT_EQ(page.answers, c.answers) << c.page;
    EXPECT_EQ(page.choice.listed, c.answers.size() - 2);
    EXPECT_EQ(page.choice.buttons.size(), c.answers.size());
    EXPECT_EQ(page.choice.buttons[page.choice.listed - 1], "More...");
    EXPECT_EQ(page.choice.message, choice.message);
  }
  // A few fit on one page, as they are.
  choice.buttons.erase(choice.buttons.begin() + 3, choice.buttons.begin() + 16);
  choice.listed = 3;
  EXPECT_EQ(PageCount(choice), 1U);
  EXPECT_EQ(PageOf(choice, 0).choice, choice);
}

// The real question with many games found fits a 1024 x 768 screen, and closing it answers the
// last button.
TEST(WinChoicePages, ManyGamesFoundFitA1024By768Screen) {
  Choice choice{{"Zorvia Utilities",
                 {"Could not read the spell catalogue magic.dat.",
                  "The game was found in the folders below: open one."}},
                {},
                32};
  for (int i = 0; i < 32; ++i) {
    choice.buttons.push_back(
        "Windows \u2014 C:\\Program Files (x86)\nC:\\Program Files (x86)\\"
        "Maker\\Zorvia " +
        std::to_string(i));
  }
  choice.buttons.emplace_back("Choose Game Folder...");
  choice.buttons.emplace_back("Close");
  RECT box{};
  std::thread closer([&box] {
    for (int tries = 0; tries < 400; ++tries) {
      HWND found = nullptr;
      EnumWindows(
          [](HWND window, LPARAM out) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            std::array<wchar_t, 16> kind{};
            GetClassNameW(window, kind.data(), static_cast<int>(kind.size()));
            if (process == GetCurrentProcessId() && IsWindowVisible(window) != FALSE &&
                std::wstring(kind.data()) == L"#32770") {
              *reinterpret_cast<HWND*>(out) = window;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&found));
      if (found != nullptr) {
        GetWindowRect(found, &box);
        PostMessageW(found, WM_CLOSE, 0, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const std::size_t answer = SystemPrompts().Choose(nullptr, choice);
  closer.join();
  EXPECT_EQ(answer, choice.buttons.size() - 1);
  EXPECT_GT(box.bottom - box.top, 0);
  EXPECT_LE(box.right - box.left, 1024);
  EXPECT_LE(box.bottom - box.top, 768);
}

}  // namespace
}  // namespace zorvia::win
