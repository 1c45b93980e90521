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

TEST_F(WinTest, AboutIsOneOwnedPeerWithItsTextsAndPlaces) {
  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  Menu("MenuAbout");
  EXPECT_EQ(OpenAboutWindow(), about);  // one instance
  int dialogs = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM count) {
        wchar_t name[64];
        GetClassNameW(hwnd, name, 64);
        if (std::wstring(name) == L"ZorviaUtilitiesAbout" && IsWindowVisible(hwnd) != FALSE) {
          ++*reinterpret_cast<int*>(count);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  EXPECT_EQ(dialogs, 1);

  HWND owner = GetWindow(about, GW_OWNER);
  EXPECT_NE(owner, nullptr);
  EXPECT_NE(owner, window->hwnd());
  EXPECT_EQ(IsWindowVisible(owner), FALSE);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(about, GWL_STYLE));
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0U);
  EXPECT_NE(style & WS_SYSMENU, 0U);

  EXPECT_EQ(TextOf(about), "About Zorvia Utilities");
  const auto child = [&](const about::ControlRow& row) {
    return row.name == about::kDefaultButton ? GetDlgItem(about, IDOK)
                                             : GetDlgItem(about, about::ControlId(row));
  };
  EXPECT_EQ(TextOf(child(*about::FindControl("lblVersion"))),
            std::string("Version ") + ZORVIA_TEST_VERSION);
  EXPECT_EQ(TextOf(child(*about::FindControl("lblTitle"))), "Zorvia Utilities");
  EXPECT_EQ(TextOf(child(*about::FindControl("cmdSysInfo"))), "&System Info...");

  const int dpi = WindowDpi(about);
  RECT client{};
  GetClientRect(about, &client);
  POINT origin{0, 0};
  ClientToScreen(about, &origin);
  EXPECT_EQ(client.right, TwipsToPixels(about::kClientWidth, dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(about::kClientHeight, dpi));
  EXPECT_EQ(origin.x, TwipsToPixels(about::kClientLeft, dpi));
  EXPECT_EQ(origin.y, TwipsToPixels(about::kClientTop, dpi));
  for (const about::ControlRow& row : about::Controls()) {
    RECT rect{};
    GetWindowRect(child(row), &rect);
    MapWindowPoints(HWND_DESKTOP, about, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ((Box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}),
              TwipsToPixels(row.Twips(), dpi))
        << row.name;
  }
  EXPECT_NE(
      GetWindowLongPtrW(child(*about::FindControl("picIcon")), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(SendMessageW(child(*about::FindControl("picIcon")), STM_GETICON, 0, 0), 0);

  // Esc closes it; the next About builds it again with the same texts.
  MSG escape{GetDlgItem(about, IDOK), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  TranslateWindowKeys(escape);
  Pump();
  EXPECT_EQ(OpenAboutWindow(), nullptr);
  EXPECT_NE(IsWindow(window->hwnd()), FALSE);
  Menu("MenuAbout");
  ASSERT_NE(OpenAboutWindow(), nullptr);
  EXPECT_EQ(TextOf(OpenAboutWindow()), "About Zorvia Utilities");
}

TEST_F(WinTest, AboutIconShowsAFocusMark) {
  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  HWND icon = GetDlgItem(about, about::ControlId(*about::FindControl("picIcon")));
  // The client area's pixels, as they show on the screen; in front of every other window, as the
  // tests that run beside this one share its display.
  SetWindowPos(about, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const auto pixels = [icon] {
    RedrawWindow(icon, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    RECT client{};
    GetClientRect(icon, &client);
    HDC dc = GetDC(icon);
    std::vector<COLORREF> shown;
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) {
        shown.push_back(GetPixel(dc, x, y));
      }
    }
    ReleaseDC(icon, dc);
    return shown;
  };
  SetFocus(GetDlgItem(about, IDOK));
  const std::vector<COLORREF> unfocused = pixels();
  // Tab from OK reaches the icon, which then shows a mark; leaving it takes the mark away.
  MSG tab{GetDlgItem(about, IDOK), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(TranslateWindowKeys(tab));
  ASSERT_EQ(GetFocus(), icon);
  const std::vector<COLORREF> focused = pixels();
  ASSERT_EQ(focused.size(), unfocused.size());
  EXPECT_NE(focused, unfocused);
  SetFocus(GetDlgItem(about, IDOK));
  EXPECT_EQ(pixels(), unfocused);
}

// Whether `upper` lies in front of `lower` among the top-level windows, as read back from the
// window manager's stacking order (top first).
bool InFront(HWND upper, HWND lower) {
  for (HWND hwnd = GetTopWindow(nullptr); hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (hwnd == upper || hwnd == lower) {
      return hwnd == upper;
    }
  }
  return false;
}

TEST_F(WinTest, AboutChosenAgainComesInFrontOfTheMainWindow) {
  window->Show(SW_SHOWNORMAL);
  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(InFront(about, window->hwnd()));
  // The player clicks the main window, which comes in front of the dialog; About again brings
  // the dialog back in front, with the keyboard.
  SetForegroundWindow(window->hwnd());
  SetWindowPos(window->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Pump();
  ASSERT_TRUE(InFront(window->hwnd(), about));
  Menu("MenuAbout");
  Pump();
  EXPECT_EQ(OpenAboutWindow(), about);
  EXPECT_TRUE(InFront(about, window->hwnd()));
  EXPECT_EQ(GetForegroundWindow(), about);
  EXPECT_EQ(GetFocus(), GetDlgItem(about, IDOK));
}

// At 192 DPI the About picture is the 64-pixel image, not the 32-pixel one stretched, and its box
// (twice the 96-DPI size, 72 pixels) is sized to it: a sunken edge of 4 pixels, twice the 2 at 96.
TEST_F(WinTest, AboutShowsTheIconImageOfItsDpiSizedToItsBox) {
  for (const auto& [lookup, dpi] : {std::pair{&SystemProcLookup, 96}, {&WindowsAt192, 192}}) {
    SCOPED_TRACE(dpi);
    if (dpi == 96 && SystemDpi() != 96) {
      continue;
    }
    const ProcLookupScope scope(lookup);
    Menu("MenuAbout");
    HWND about = OpenAboutWindow();
    ASSERT_NE(about, nullptr);
    HWND box = GetDlgItem(about, about::ControlId(*about::FindControl("picIcon")));
    const int side = 32 * dpi / 96;
    ICONINFO info{};
    ASSERT_NE(GetIconInfo(reinterpret_cast<HICON>(SendMessageW(box, STM_GETICON, 0, 0)), &info),
              FALSE);
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof(colour), &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(colour.bmWidth, side);
    EXPECT_EQ(colour.bmHeight, side);

    RECT outer{};
    GetWindowRect(box, &outer);
    RECT inner{};
    GetClientRect(box, &inner);
    POINT corner{0, 0};
    ClientToScreen(box, &corner);
    EXPECT_EQ(outer.right - outer.left, TwipsToPixels(540, dpi));
    EXPECT_EQ(inner.right, side);
    EXPECT_EQ(inner.bottom, side);
    EXPECT_EQ(corner.x - outer.left, 2 * dpi / 96);
    EXPECT_EQ(corner.y - outer.top, 2 * dpi / 96);
    DestroyWindow(about);
  }
}

// Where About and its parts stand and what they show at, read back from the windows.
struct AboutGeometry {
  RECT frame{};
  RECT client{};
  std::vector<RECT> controls;
  int iconSide = 0;
  LONG fontHeight = 0;

  explicit AboutGeometry(HWND about) {
    GetWindowRect(about, &frame);
    GetClientRect(about, &client);
    for (const about::ControlRow& row : about::Controls()) {
      HWND control = row.name == about::kDefaultButton ? GetDlgItem(about, IDOK)
                                                       : GetDlgItem(about, about::ControlId(row));
      RECT rect{};
      GetWindowRect(control, &rect);
      controls.push_back(rect);
      if (row.kind == about::Kind::Icon) {
        ICONINFO info{};
        GetIconInfo(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)), &info);
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        iconSide = colour.bmWidth;
      }
    }
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(about, IDOK), WM_GETFONT, 0, 0)),
               sizeof(font), &font);
    fontHeight = font.lfHeight;
  }
};

void ExpectSameRect(const RECT& shown, const RECT& expected, const char* what) {
  EXPECT_EQ((Box{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top}),
            (Box{expected.left, expected.top, expected.right - expected.left,
                 expected.bottom - expected.top}))
      << what;
}

// The client area of `window` as it shows on the screen, row by row, after the paints that are
// due: in front of every other window, as the tests that run beside this one share its display.
std::vector<COLORREF> OnScreen(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  std::vector<COLORREF> shown;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      shown.push_back(GetPixel(dc, x, y));
    }
  }
  ReleaseDC(window, dc);
  return shown;
}

// Moved to a monitor at 192 DPI, About is laid out as if it had been made there, where the system
// suggests, and paints as that one does: its labels too, which clip out of its own repaint.
TEST_F(WinTest, AboutMovedToAnotherDpiLaysOutAndPaintsAsIfMadeThere) {
  if (SystemDpi() == 192) {
    GTEST_SKIP() << "the system is at 192 DPI already";
  }
  const ProcLookupScope scope(&WindowsAt192);
  Menu("MenuAbout");
  ASSERT_NE(OpenAboutWindow(), nullptr);
  const AboutGeometry made(OpenAboutWindow());
  SetFocus(GetDlgItem(OpenAboutWindow(), IDOK));
  const std::vector<COLORREF> madePixels = OnScreen(OpenAboutWindow());
  DestroyWindow(OpenAboutWindow());

  {
    const ProcLookupScope systemDpi(&SystemProcLookup);
    Menu("MenuAbout");
  }
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  ASSERT_NE(AboutGeometry(about).iconSide, made.iconSide);
  SetFocus(GetDlgItem(about, IDOK));
  static_cast<void>(OnScreen(about));  // painted at the system's DPI first
  RECT suggested = made.frame;
  SendMessageW(about, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  const std::vector<COLORREF> movedPixels = OnScreen(about);
  const AboutGeometry moved(about);
  ExpectSameRect(moved.frame, made.frame, "frame");
  ExpectSameRect(moved.client, made.client, "client area");
  ASSERT_EQ(moved.controls.size(), made.controls.size());
  for (std::size_t i = 0; i < made.controls.size(); ++i) {
    ExpectSameRect(moved.controls[i], made.controls[i], about::Controls()[i].name);
  }
  EXPECT_EQ(moved.iconSide, made.iconSide);
  EXPECT_EQ(moved.fontHeight, made.fontHeight);
  ASSERT_EQ(movedPixels.size(), madePixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < madePixels.size(); ++i) {
    differing += movedPixels[i] != madePixels[i] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0U) << "of " << madePixels.size() << " pixels";
}

// Registry values in the test's Wine prefix, removed again at the end.
class RegistryValue {
 public:
  RegistryValue(const std::string& key, const std::string& name, const std::string& data)
      : key_(key) {
    HKEY handle = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1)),
        ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  RegistryValue(const RegistryValue&) = delete;
  RegistryValue& operator=(const RegistryValue&) = delete;
  ~RegistryValue() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str()); }

 private:
  std::string key_;
};

std::string WindowsPath(const std::filesystem::path& path) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(path.wstring().c_str(), MAX_PATH, full, nullptr);
  return Narrow(full);
}

TEST_F(WinTest, SysInfoStartsTheRegisteredToolOrSaysItIsUnavailable) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path probeSource =
      std::filesystem::path(self).parent_path() / ZORVIA_PROBE_NAME;
  // The tool's folder holds it as MSINFO32.EXE, as the second registry value expects.
  const std::filesystem::path folder = game.dir.path() / "tools";
  std::filesystem::create_directories(folder);
  const std::filesystem::path probe = folder / "MSINFO32.EXE";
  std::filesystem::copy_file(probeSource, probe);
  const std::filesystem::path started = probe.string() + ".started";
  const auto waitForStart = [&] {
    for (int i = 0; i < 200 && !std::filesystem::exists(started); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::filesystem::exists(started);
  };

  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  HWND sysInfo = GetDlgItem(about, about::ControlId(*about::FindControl("cmdSysInfo")));
  {
    // The tool's full path in the first value.
    const RegistryValue path(std::string(registry::kToolKey), "PATH", WindowsPath(probe));
    SendMessageW(sysInfo, BM_CLICK, 0, 0);
    EXPECT_TRUE(waitForStart());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(OpenAboutWindow(), about);  // it stays open
  }
  std::filesystem::remove(started);
  {
    // Only the folder, in the second value: Alt+S presses the button.
    const RegistryValue folderValue(std::string(registry::kToolFolderKey), "MSINFO",
                                    WindowsPath(folder));
    MSG altS{sysInfo, WM_SYSCHAR, L's', static_cast<LPARAM>(1U << 29U), 0, {}};
    TranslateWindowKeys(altS);
    Pump();
    EXPECT_TRUE(waitForStart());
    EXPECT_TRUE(prompts.messages.empty());
  }
  // Neither value: the message, owned by the dialog, which stays open. Enter with the focus on
  // the button runs it rather than closing the dialog.
  SetForegroundWindow(about);
  SetFocus(sysInfo);
  MSG enter{sysInfo, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  TranslateWindowKeys(enter);
  Pump();
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(prompts.messages[0].message, about::SysInfoUnavailableMessage());
  EXPECT_EQ(prompts.messages[0].owner, about);
  EXPECT_EQ(OpenAboutWindow(), about);
}

}  // namespace
}  // namespace zorvia::win
