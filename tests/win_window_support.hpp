#pragma once

// What the Windows window tests share: the recording prompts, reading back what windows show and
// paint, and a main window opened on a scratch copy of the sample game folder for each test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/form1_layout.hpp"
#include "game_dir.hpp"
#include "platform/system_info.hpp"
#include "recording_prompts.hpp"
#include "win/about_window.hpp"
#include "win/dpi.hpp"
#include "win/form1_window.hpp"
#include "win/wide_text.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

using FakePrompts = testing::RecordingPrompts<HWND>;

// Whether a main window of this program's thread exists.
inline bool AnyMainWindow() {
  bool found = false;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM result) {
        wchar_t name[64];
        GetClassNameW(hwnd, name, 64);
        *reinterpret_cast<bool*>(result) |= std::wstring(name) == L"ZorviaUtilitiesForm1";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

inline std::string TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// The columns of `dc` within `area` that hold a dark pixel, as the first and last column, or
// -1 when none does: where the text drawn there reaches.
inline std::pair<int, int> InkColumns(HDC dc, const RECT& area) {
  std::pair<int, int> ink{-1, -1};
  for (int x = area.left; x < area.right; ++x) {
    for (int y = area.top; y < area.bottom; ++y) {
      const COLORREF pixel = GetPixel(dc, x, y);
      if (pixel != CLR_INVALID && GetRValue(pixel) < 0x60 && GetGValue(pixel) < 0x60 &&
          GetBValue(pixel) < 0x60) {
        ink = {ink.first < 0 ? x : ink.first, x};
        break;
      }
    }
  }
  return ink;
}

// What `control` paints of itself, as its client area's pixels, row by row.
inline std::vector<COLORREF> Painted(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  HDC screen = GetDC(control);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      pixels.push_back(GetPixel(dc, x, y));
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(control, screen);
  return pixels;
}

inline void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (message.message != WM_QUIT && !TranslateWindowKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override { window = Open(); }
  void TearDown() override {
    if (HWND about = OpenAboutWindow()) {
      DestroyWindow(about);
    }
  }

  std::unique_ptr<MainWindow> Open() {
    auto created =
        MainWindow::Create(GetModuleHandleW(nullptr), prompts, sysinfo::SystemTools(), game.path());
    EXPECT_TRUE(created.ok());
    return created ? std::move(created.value()) : nullptr;
  }

  [[nodiscard]] HWND Find(const char* name) const {
    HWND control = window->Control(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  void Click(const char* name) const { SendMessageW(Find(name), BM_CLICK, 0, 0); }

  void Menu(const char* name) const {
    for (const form1::MenuRow& row : form1::Menus()) {
      if (std::string_view(row.name) == name) {
        SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(form1::MenuId(row), 0), 0);
      }
    }
  }

  void SetText(const char* name, const std::string& text) const {
    SendMessageW(Find(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
  }

  // Picks item `index` of a hotkey box as the list does: the selection, then its notification.
  void Pick(const char* name, int index) const {
    HWND combo = Find(name);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  }

  // The control's rectangle relative to the main window's client area.
  [[nodiscard]] RECT ClientRectOf(HWND control) const {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, window->hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  testing::GameDir game;
  FakePrompts prompts;
  std::unique_ptr<MainWindow> window;
};

// A system without the per-monitor calls: every look-up finds nothing.
inline FARPROC FindNothing(const wchar_t* /*library*/, const char* /*name*/) { return nullptr; }

// A system whose windows are all at 192 DPI.
inline UINT WINAPI DpiOf192(HWND /*window*/) { return 192; }
inline FARPROC WindowsAt192(const wchar_t* library, const char* name) {
  if (std::string_view(name) == "GetDpiForWindow") {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DpiOf192));
  }
  return SystemProcLookup(library, name);
}

// Puts a look-up in place for one test and the system's back after it.
class ProcLookupScope {
 public:
  explicit ProcLookupScope(ProcLookup lookup) : previous_(SetProcLookup(lookup)) {}
  ProcLookupScope(const ProcLookupScope&) = delete;
  ProcLookupScope& operator=(const ProcLookupScope&) = delete;
  ~ProcLookupScope() { SetProcLookup(previous_); }

 private:
  ProcLookup previous_;
};

}  // namespace zorvia::win
