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

using FakePrompts = testing::RecordingPrompts<HWND>;

// Whether a main window of this program's thread exists.
bool AnyMainWindow() {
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

std::string TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// The columns of `dc` within `area` that hold a dark pixel, as the first and last column, or
// -1 when none does: where the text drawn there reaches.
std::pair<int, int> InkColumns(HDC dc, const RECT& area) {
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
std::vector<COLORREF> Painted(HWND control) {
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

void Pump() {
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

  GameDir game;
  FakePrompts prompts;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WinTest, StartUpFillsEveryControlFromTheSettings) {
  EXPECT_EQ(TextOf(window->hwnd()), "Zorvia Utilities");
  EXPECT_EQ(TextOf(Find("Text1")), "4");
  EXPECT_EQ(TextOf(Find("Text2")), "strange");
  EXPECT_EQ(TextOf(Find("Text3")), "800");
  EXPECT_EQ(TextOf(Find("Text24")), "12");
  EXPECT_EQ(SendMessageW(Find("CVCheck"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Find("FadeCheck"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(SendMessageW(Find(("Combo" + std::to_string(i)).c_str()), CB_GETCOUNT, 0, 0), 96);
  }
  EXPECT_EQ(SendMessageW(Find("Combo1"), CB_GETCURSEL, 0, 0), 7);
  EXPECT_EQ(TextOf(Find("Combo1")), "Spell 7");
  EXPECT_EQ(TextOf(Find("Combo2")), "Skill 1");
  EXPECT_EQ(SendMessageW(Find("Combo4"), CB_GETCURSEL, 0, 0), 0);
  // A stored hotkey that is no action shows as read, with nothing picked.
  EXPECT_EQ(SendMessageW(Find("Combo3"), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(TextOf(Find("Combo3")), "4000");
  const EditorFields fields = window->ReadFields();
  EXPECT_EQ(fields.Command8[2], 0x000000FFU);
  EXPECT_EQ(fields.Command8[0], 0U);
  // The open list is wide enough for the longest name.
  EXPECT_GT(SendMessageW(Find("Combo1"), CB_GETDROPPEDWIDTH, 0, 0), 0);
}

TEST_F(WinTest, SaveWritesTheFieldsAndRevertReadsThemBack) {
  for (const auto& [save, revert] :
       {std::pair{"Command3", "Command2"}, std::pair{"MenuFileSave", "MenuFileRevert"}}) {
    SCOPED_TRACE(save);
    const auto run = [&](const char* name) {
      if (form1::FindControl(name) != nullptr) {
        Click(name);
      } else {
        Menu(name);
      }
    };
    SetText("Text1", "42");
    Click("FadeCheck");
    Pick("Combo5", 61);
    run(save);
    EXPECT_TRUE(prompts.messages.empty());
    const std::string ini = ReadBytes(game.ini());
    EXPECT_THAT(ini, HasSubstr("Pickpocket=42"));
    EXPECT_THAT(ini, HasSubstr("sos_f6=4000"));  // the unmatched value kept
    const EditorFields saved = Open()->ReadFields();
    EXPECT_EQ(saved.Text1, "42");
    EXPECT_EQ(saved.Combo5.selection, 61);
    EXPECT_EQ(saved, window->ReadFields());

    SetText("Text1", "7");
    Click("CVCheck");
    run(revert);
    EXPECT_EQ(TextOf(Find("Text1")), "42");
    EXPECT_EQ(window->ReadFields(), saved);
    Click("FadeCheck");  // back for the next round
  }
}

TEST_F(WinTest, TypingLeavesNoSelectionAndATypedNameIsResolved) {
  HWND combo = Find("Combo1");
  HWND edit = FindWindowExW(combo, nullptr, L"EDIT", nullptr);
  ASSERT_NE(edit, nullptr);
  SendMessageW(edit, EM_SETSEL, 5, 5);  // "Spell| 7"
  SendMessageW(edit, WM_CHAR, L'X', 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(TextOf(combo), "SpellX 7");
  EXPECT_EQ(window->ReadFields().Combo1.selection, -1);

  // A typed name of an action is saved as that action; a name of none refuses the save.
  SetText("Combo1", "Skill 2");
  const std::string before = ReadBytes(game.ini());
  SendMessageW(Find("Combo1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Nothing Such"));
  Click("Command3");
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(prompts.messages[0].owner, window->hwnd());
  EXPECT_EQ(prompts.messages[0].message.title, "Zorvia Utilities");
  EXPECT_THAT(prompts.messages[0].message.Text(), HasSubstr("Nothing Such"));
  EXPECT_EQ(ReadBytes(game.ini()), before);

  prompts.messages.clear();
  SetText("Combo1", "Skill 2");
  Click("Command3");
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(Open()->ReadFields().Combo1.selection, 62);
}

// The arrow keys step through a hotkey box's list from the entry the load picked, its name shown
// in the field, without the list being opened.
TEST_F(WinTest, ArrowKeysStepFromTheLoadedEntry) {
  HWND combo = Find("Combo1");
  HWND edit = FindWindowExW(combo, nullptr, L"EDIT", nullptr);
  ASSERT_NE(edit, nullptr);
  window->Show(SW_SHOWNORMAL);
  SetFocus(edit);
  const auto itemText = [combo](int index) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, index, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
  };
  SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 8);
  EXPECT_EQ(TextOf(combo), itemText(8));
  SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 6);
  EXPECT_EQ(TextOf(combo), itemText(6));
  EXPECT_EQ(window->ReadFields().Combo1.selection, 6);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

// Typing at the end of a hotkey field completes the name from the list, shown in the entry's own
// case, the rest selected; a deletion completes nothing; a save takes the name in any letter case.
TEST_F(WinTest, TypedHotkeyNamesCompleteInlineAndAreTakenInAnyCase) {
  HWND combo = Find("Combo1");
  HWND edit = FindWindowExW(combo, nullptr, L"EDIT", nullptr);
  ASSERT_NE(edit, nullptr);
  const auto type = [edit](const wchar_t* keys) {
    for (const wchar_t* key = keys; *key != L'\0'; ++key) {
      SendMessageW(edit, WM_CHAR, *key, 0);
    }
  };
  const auto selection = [combo] {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return std::pair<DWORD, DWORD>(start, end);
  };
  SendMessageW(edit, EM_SETSEL, 0, -1);
  type(L"ski");
  EXPECT_EQ(TextOf(combo), "Skill 1");  // the first name that starts so, in its own case
  EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>(3, 7)));
  type(L"\b");  // Backspace takes the completed part away and completes nothing
  EXPECT_EQ(TextOf(combo), "Ski");
  type(L"ll 6");
  EXPECT_EQ(TextOf(combo), "Skill 6");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);  // typing picks no entry

  Click("Command3");
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_THAT(ReadBytes(game.ini()), HasSubstr("sos_f5= 1030"));
  EXPECT_EQ(Open()->ReadFields().Combo1.selection, 66);
}

// No box takes more characters than a load reads back of its entry.
TEST_F(WinTest, TextBoxesTakeNoMoreThanALoadReadsBack) {
  for (const form1::LengthLimit& limit : form1::LengthLimits()) {
    HWND control = Find(limit.control);
    HWND field = form1::FindControl(limit.control)->kind == form1::Kind::Hotkey
                     ? FindWindowExW(control, nullptr, L"EDIT", nullptr)
                     : control;
    EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), limit.characters) << limit.control;
  }
  HWND pickpocket = Find("Text1");
  SendMessageW(pickpocket, EM_SETSEL, 0, -1);
  for (int i = 0; i < 150; ++i) {
    SendMessageW(pickpocket, WM_CHAR, L'7', 0);
  }
  EXPECT_EQ(TextOf(pickpocket), std::string(99, '7'));
  Click("Command3");
  EXPECT_EQ(Open()->ReadFields().Text1, std::string(99, '7'));
}

TEST_F(WinTest, HelpButtonsShowTheirBoxesAndSwatchesPickColours) {
  for (const form1::HelpRow& help : form1::HelpBoxes()) {
    prompts.messages.clear();
    Click(help.button);
    ASSERT_EQ(prompts.messages.size(), 1U) << help.button;
    EXPECT_EQ(prompts.messages[0].message, form1::HelpMessage(help));
    EXPECT_EQ(prompts.messages[0].owner, window->hwnd());
  }
  prompts.messages.clear();
  prompts.colourAnswer = std::nullopt;  // cancelled
  Click("Command8_2");
  EXPECT_EQ(window->ReadFields().Command8[2], 0x000000FFU);
  prompts.colourAnswer = 0x00302010U;
  Click("Command8_2");
  EXPECT_THAT(prompts.coloursOffered, ElementsAreArray({0x000000FFU, 0x000000FFU}));
  EXPECT_EQ(window->ReadFields().Command8[2], 0x00302010U);
  EXPECT_EQ(window->ReadFields().Command8[1], 0U);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WinTest, WindowFrameMenusAndGeometryAt96And192Dpi) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window->hwnd(), GWL_STYLE));
  EXPECT_NE(style & WS_SYSMENU, 0U);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0U);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0U);
  EXPECT_EQ(style & WS_THICKFRAME, 0U);
  EXPECT_EQ(GetWindow(window->hwnd(), GW_OWNER), nullptr);  // a taskbar button of its own

  HMENU bar = GetMenu(window->hwnd());
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  wchar_t caption[64];
  GetMenuStringW(bar, 0, caption, 64, MF_BYPOSITION);
  EXPECT_EQ(Narrow(caption), "File");
  EXPECT_NE(GetSubMenu(bar, 0), nullptr);
  GetMenuStringW(bar, 1, caption, 64, MF_BYPOSITION);
  EXPECT_EQ(Narrow(caption), "About");
  EXPECT_EQ(GetSubMenu(bar, 1), nullptr);
  HMENU file = GetSubMenu(bar, 0);
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(file); ++i) {
    GetMenuStringW(file, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
    items.push_back(Narrow(caption));
  }
  EXPECT_THAT(items, ElementsAreArray({"Save", "Revert to Saved", "Exit"}));

  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    if (dpi != window->dpi()) {
      RECT suggested{10, 10, 1500, 1000};
      SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    ASSERT_EQ(window->dpi(), dpi);
    RECT client{};
    GetClientRect(window->hwnd(), &client);
    EXPECT_EQ(client.right, TwipsToPixels(form1::kClientWidth, dpi));
    EXPECT_EQ(client.bottom, TwipsToPixels(form1::kClientHeight, dpi));

    HDC dc = GetDC(window->hwnd());
    for (const form1::ControlRow& row : form1::Controls()) {
      SCOPED_TRACE(row.name);
      HWND control = Find(row.name);
      const Box expected = TwipsToPixels(form1::ClientTwips(row), dpi);
      const RECT shown = ClientRectOf(control);
      EXPECT_EQ((Box{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top}),
                expected);
      // Every caption fits its control in the window's font.
      const bool showsCaption = row.kind == form1::Kind::Label || row.kind == form1::Kind::Button ||
                                row.kind == form1::Kind::Frame;
      if (showsCaption) {
        EXPECT_EQ(TextOf(control), row.caption);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        const std::wstring text = Widen(row.caption);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        // A push button keeps a margin for its edges; a frame's caption leaves room for corners.
        const int margin = row.kind == form1::Kind::Label ? 0 : MulDiv(8, dpi, 96);
        EXPECT_LE(size.cx + margin, expected.width);
        EXPECT_LE(size.cy, expected.height);
      }
    }
    ReleaseDC(window->hwnd(), dc);
  }
}

TEST_F(WinTest, FrameCaptionsShowInFullAt96And192Dpi) {
  // What the frame really shows, read back from the screen, against the caption drawn whole on a
  // bitmap of its own in the same font.
  window->Show(SW_SHOWNORMAL);
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    if (dpi != window->dpi()) {
      RECT suggested{10, 10, 1500, 1000};
      SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    RedrawWindow(window->hwnd(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    for (const form1::ControlRow& row : form1::Controls()) {
      if (row.kind != form1::Kind::Frame) {
        continue;
      }
      SCOPED_TRACE(row.name);
      HWND frame = Find(row.name);
      auto* font = reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0));
      HDC screen = GetDC(frame);
      HDC bitmapDc = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, 1000, 100);
      HGDIOBJ oldBitmap = SelectObject(bitmapDc, bitmap);
      HGDIOBJ oldFont = SelectObject(bitmapDc, font);
      TEXTMETRICW metrics{};
      GetTextMetricsW(bitmapDc, &metrics);
      RECT whole{0, 0, 1000, 100};
      FillRect(bitmapDc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SetBkMode(bitmapDc, TRANSPARENT);
      const std::wstring caption = Widen(row.caption);
      RECT at{10, 0, 1000, 100};
      DrawTextW(bitmapDc, caption.c_str(), -1, &at, DT_SINGLELINE | DT_NOCLIP);
      const auto [wholeFirst, wholeLast] = InkColumns(bitmapDc, {0, 0, 1000, metrics.tmHeight});

      RECT client{};
      GetClientRect(frame, &client);
      const auto [shownFirst, shownLast] =
          InkColumns(screen, {0, 0, client.right, metrics.tmHeight});
      ASSERT_GE(wholeFirst, 0);
      ASSERT_GE(shownFirst, 0) << "no caption shows";
      EXPECT_EQ(shownLast - shownFirst, wholeLast - wholeFirst) << "the caption is cut short";
      EXPECT_LT(shownLast, client.right - 2);

      SelectObject(bitmapDc, oldFont);
      SelectObject(bitmapDc, oldBitmap);
      DeleteObject(bitmap);
      DeleteDC(bitmapDc);
      ReleaseDC(frame, screen);
    }
  }
}

TEST_F(WinTest, CheckBoxesShowTheirSquareAloneWithAFocusMarkAt96And192Dpi) {
  // A check box is as wide as its tick square: its caption must leave no pixel, at any scale,
  // while it stays the control's text. A tick and the focus each change what is drawn.
  window->Show(SW_SHOWNORMAL);
  SetForegroundWindow(window->hwnd());
  Pump();
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    if (dpi != window->dpi()) {
      RECT suggested{10, 10, 1500, 1000};
      SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    for (const form1::ControlRow& row : form1::Controls()) {
      if (row.kind != form1::Kind::Check) {
        continue;
      }
      SCOPED_TRACE(row.name);
      HWND check = Find(row.name);
      SetFocus(Find("ClearViewHelp"));
      SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
      const std::vector<COLORREF> cleared = Painted(check);
      SendMessageW(check, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      EXPECT_EQ(Painted(check), cleared) << "the caption shows";
      SendMessageW(check, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(row.caption).c_str()));
      EXPECT_EQ(TextOf(check), row.caption);

      SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
      const std::vector<COLORREF> ticked = Painted(check);
      EXPECT_NE(ticked, cleared) << "no tick shows";
      SendMessageW(check, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      EXPECT_EQ(Painted(check), ticked) << "the caption shows";
      SendMessageW(check, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(row.caption).c_str()));

      // Focused, it shows a mark; Space toggles it, as a click does.
      SetFocus(check);
      ASSERT_EQ(GetFocus(), check);
      EXPECT_NE(Painted(check), ticked) << "no focus mark";
      for (const auto expected : {BST_UNCHECKED, BST_CHECKED}) {
        MSG down{check, WM_KEYDOWN, VK_SPACE, 0x00390001, 0, {}};
        MSG up{check, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001), 0, {}};
        for (MSG* key : {&down, &up}) {
          if (!TranslateWindowKeys(*key)) {
            DispatchMessageW(key);
          }
        }
        Pump();
        EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), expected);
      }
    }
  }
}

TEST_F(WinTest, TabWalksTheControlsInTabOrderAndFocusStartsOnClearViewHelp) {
  window->Show(SW_SHOWNORMAL);
  SetForegroundWindow(window->hwnd());
  Pump();
  HWND focus = GetFocus();
  EXPECT_EQ(focus, Find("ClearViewHelp"));
  std::vector<std::string> visited;
  HWND current = Find("ClearViewHelp");
  for (std::size_t i = 0; i <= form1::FocusOrder().size(); ++i) {
    const form1::ControlRow* row = form1::FindControlById(GetDlgCtrlID(current));
    visited.emplace_back(row != nullptr ? row->name : "?");
    current = GetNextDlgTabItem(window->hwnd(), current, FALSE);
  }
  std::vector<std::string> expected;
  for (const form1::ControlRow* row : form1::FocusOrder()) {
    expected.emplace_back(row->name);
  }
  expected.push_back(expected.front());
  EXPECT_EQ(visited, expected);

  // Tab itself, through the message loop's key handling, and Enter presses a focused button.
  MSG tab{Find("ClearViewHelp"), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(TranslateWindowKeys(tab));
  EXPECT_EQ(GetFocus(), Find("CVCheck"));
  SetFocus(Find("Command4"));
  MSG enter{Find("Command4"), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  TranslateWindowKeys(enter);
  Pump();
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(prompts.messages[0].message.title, "Screen Resolution");
}

// The names the windows gave their controls for screen readers, recorded in place of the
// system's annotations, which Wine's oleacc does not take; and whether a reader runs.
std::map<HWND, std::wstring> g_givenNames;  // NOLINT: written by the recording call below
bool g_readerRunning = false;               // NOLINT: the flag the windows read

void RecordNames(std::span<const ControlName> names) {
  for (const ControlName& row : names) {
    g_givenNames[row.control] = row.name;
  }
}

// Records the names for one test, with no screen reader running until the test says so, and
// puts the system's side back after it.
class AssistiveTechnologyScope {
 public:
  AssistiveTechnologyScope()
      : previous_(SetAssistiveTechnology({[] { return g_readerRunning; }, &RecordNames})) {
    g_givenNames.clear();
    g_readerRunning = false;
  }
  AssistiveTechnologyScope(const AssistiveTechnologyScope&) = delete;
  AssistiveTechnologyScope& operator=(const AssistiveTechnologyScope&) = delete;
  ~AssistiveTechnologyScope() { SetAssistiveTechnology(previous_); }

 private:
  AssistiveTechnology previous_;
};

// What a screen reader hears as `control`'s name: the name given to it, which stands in place of
// the one the system finds, or else the system's, read through MSAA.
std::string HeardName(HWND control) {
  if (const auto given = g_givenNames.find(control); given != g_givenNames.end()) {
    return Narrow(given->second);
  }
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object)))) {
    return "(no accessible object)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::string heard =
      SUCCEEDED(object->get_accName(self, &name)) && name != nullptr ? Narrow(name) : "(no name)";
  SysFreeString(name);
  object->Release();
  return heard;
}

// A tool asks the window for its accessible object, as a screen reader does.
void AskForAccessibleObject(HWND window) {
  IAccessible* object = nullptr;
  if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                           IID_IAccessible, reinterpret_cast<void**>(&object)))) {
    object->Release();
  }
}

TEST_F(WinTest, ScreenReadersHearEachControlByItsLabelAndEachSwatchWithItsColour) {
  const AssistiveTechnologyScope scope;
  window = Open();
  ASSERT_NE(window, nullptr);
  // With no screen reader running, nothing is named (and no COM loaded) until a tool asks.
  EXPECT_TRUE(g_givenNames.empty());
  AskForAccessibleObject(window->hwnd());

  const struct {
    const char* control;
    const char* name;
  } rows[] = {
      {"Text1", "Pickpocket"},
      {"Text14", "Enchanting"},
      {"Text3", "Screen width"},
      {"Text23", "Screen height"},
      {"Text24", "Current screenshot number"},
      {"Combo1", "F5"},
      {"Combo8", "Shift-F8"},
      {"CVCheck", "Enable Clear Views"},
      {"ScrollCheck", "Smooth Scrolling"},
      {"ClearViewHelp", "More Information: Clear View"},
      {"Command1", "More Information: Skill Priorities"},
      {"Command4", "More Information: Screen Resolution"},
      {"Command5", "More Information: Screenshots"},
      {"Command6", "More Information: UI Effects"},
      {"Command7", "More Information: Misc."},
      {"Command8_2", "Yells: red, 255 0 0"},
      {"Command8_1", "Misc Info: black, 0 0 0"},
      {"Frame5", "Hotkeys"},
      {"Command3", "Save Changes"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HeardName(Find(row.control)), row.name) << row.control;
  }
  // The focus is in a hotkey box's text field while the box has it.
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof(parts);
  ASSERT_NE(GetComboBoxInfo(Find("Combo1"), &parts), FALSE);
  EXPECT_EQ(HeardName(parts.hwndItem), "F5");

  // A swatch's name follows its colour when one is picked and when the file's comes back.
  prompts.colourAnswer = 0x00FF0000U;
  Click("Command8_2");
  EXPECT_EQ(HeardName(Find("Command8_2")), "Yells: blue, 0 0 255");
  Click("Command2");  // Revert
  EXPECT_EQ(HeardName(Find("Command8_2")), "Yells: red, 255 0 0");

  // About names its picture, which shows no text, once it is asked in turn.
  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  HWND icon = GetDlgItem(about, about::ControlId(*about::FindControl("picIcon")));
  EXPECT_EQ(g_givenNames.count(icon), 0U);
  AskForAccessibleObject(about);
  EXPECT_EQ(HeardName(icon), "Zorvia Utilities icon");
}

// A tool that asks a control before its window (a focus event, an inspector over the control)
// gets the names as well: the control asks the window for them first.
TEST_F(WinTest, AControlAskedFirstForItsAccessibleObjectHasItsName) {
  const AssistiveTechnologyScope scope;
  const struct {
    const char* control;
    bool field;  // the hotkey box's text field rather than the box
    const char* name;
  } rows[] = {
      {"Text1", false, "Pickpocket"},
      {"CVCheck", false, "Enable Clear Views"},
      {"Combo8", true, "Shift-F8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control);
    g_givenNames.clear();
    window = Open();
    ASSERT_NE(window, nullptr);
    HWND control = Find(row.control);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof(parts);
    if (row.field) {
      ASSERT_NE(GetComboBoxInfo(control, &parts), FALSE);
      control = parts.hwndItem;
    }
    EXPECT_TRUE(g_givenNames.empty());
    AskForAccessibleObject(control);
    EXPECT_EQ(HeardName(control), row.name);
    EXPECT_EQ(HeardName(Find("Command5")), "More Information: Screenshots");  // all at once
  }
  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  HWND icon = GetDlgItem(about, about::ControlId(*about::FindControl("picIcon")));
  AskForAccessibleObject(icon);
  EXPECT_EQ(HeardName(icon), "Zorvia Utilities icon");
}

TEST_F(WinTest, WhereAScreenReaderRunsOrStartsTheNamesAreGivenWithoutAsking) {
  const AssistiveTechnologyScope scope;
  g_readerRunning = true;
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(HeardName(Find("Combo1")), "F5");
  Menu("MenuAbout");
  EXPECT_EQ(
      HeardName(GetDlgItem(OpenAboutWindow(), about::ControlId(*about::FindControl("picIcon")))),
      "Zorvia Utilities icon");
  DestroyWindow(OpenAboutWindow());

  g_readerRunning = false;
  g_givenNames.clear();
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(g_givenNames.empty());
  g_readerRunning = true;
  SendMessageW(window->hwnd(), WM_SETTINGCHANGE, SPI_SETSCREENREADER, 0);
  EXPECT_EQ(HeardName(Find("Combo1")), "F5");
}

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

// A system without the per-monitor calls: every look-up finds nothing.
FARPROC FindNothing(const wchar_t* /*library*/, const char* /*name*/) { return nullptr; }

// A system whose windows are all at 192 DPI.
UINT WINAPI DpiOf192(HWND /*window*/) { return 192; }
FARPROC WindowsAt192(const wchar_t* library, const char* name) {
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

// Windows 7 and 8 have the system-wide DPI alone, Windows 8.1 adds a change of DPI when a window
// moves to another monitor: without the newer calls both windows still lay out at the twips of
// their tables.
TEST_F(WinTest, WithoutThePerMonitorCallsTheWindowsLayOutAtTheSameTwips) {
  const ProcLookupScope scope(&FindNothing);
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->dpi(), SystemDpi());
  for (const int dpi : {SystemDpi(), 144, 192}) {
    SCOPED_TRACE(dpi);
    if (dpi != window->dpi()) {
      RECT suggested{10, 10, 1500, 1000};
      SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    ASSERT_EQ(window->dpi(), dpi);
    RECT client{};
    GetClientRect(window->hwnd(), &client);
    EXPECT_EQ(client.right, TwipsToPixels(form1::kClientWidth, dpi));
    EXPECT_EQ(client.bottom, TwipsToPixels(form1::kClientHeight, dpi));
    for (const form1::ControlRow& row : form1::Controls()) {
      const RECT shown = ClientRectOf(Find(row.name));
      EXPECT_EQ((Box{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top}),
                TwipsToPixels(form1::ClientTwips(row), dpi))
          << row.name;
    }
  }

  Menu("MenuAbout");
  HWND about = OpenAboutWindow();
  ASSERT_NE(about, nullptr);
  RECT client{};
  GetClientRect(about, &client);
  POINT origin{0, 0};
  ClientToScreen(about, &origin);
  const int dpi = SystemDpi();
  EXPECT_EQ(
      (Box{origin.x, origin.y, client.right, client.bottom}),
      (Box{TwipsToPixels(about::kClientLeft, dpi), TwipsToPixels(about::kClientTop, dpi),
           TwipsToPixels(about::kClientWidth, dpi), TwipsToPixels(about::kClientHeight, dpi)}));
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

TEST(WinGoldenSave, EditsThroughTheControlsSaveTheBytesTheLinuxProgramSaves) {
  const std::string golden = ReadBytes(testing::kGoldenIni);
  ASSERT_FALSE(golden.empty()) << testing::kGoldenIni;
  testing::DemoCopy demo;
  FakePrompts prompts;
  auto created =
      MainWindow::Create(GetModuleHandleW(nullptr), prompts, sysinfo::SystemTools(), demo.path());
  ASSERT_TRUE(created.ok());
  const MainWindow& window = *created.value();
  for (const testing::GoldenEdit& edit : testing::kGoldenEdits) {
    SCOPED_TRACE(edit.control);
    const form1::ControlRow* row = form1::FindControl(edit.control);
    ASSERT_NE(row, nullptr);
    HWND control = window.Control(edit.control);
    switch (row->kind) {
      case form1::Kind::Text:
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(edit.text).c_str()));
        break;
      case form1::Kind::Check:
        if (SendMessageW(control, BM_GETCHECK, 0, 0) != (edit.number == 1 ? BST_CHECKED : 0)) {
          SendMessageW(control, BM_CLICK, 0, 0);
        }
        break;
      case form1::Kind::Hotkey:
        if (edit.text != nullptr) {
          // Typed into the field over what it shows.
          HWND field = FindWindowExW(control, nullptr, L"EDIT", nullptr);
          ASSERT_NE(field, nullptr);
          SendMessageW(field, EM_SETSEL, 0, -1);
          for (const wchar_t key : Widen(edit.text)) {
            SendMessageW(field, WM_CHAR, key, 0);
          }
        } else {
          SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(edit.number), 0);
          SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(control));
        }
        break;
      case form1::Kind::Swatch:
        prompts.colourAnswer = static_cast<SwatchColour>(edit.number);
        SendMessageW(control, BM_CLICK, 0, 0);
        break;
      default:
        FAIL() << "no edit for this kind of control";
    }
  }
  SendMessageW(window.Control("Command3"), BM_CLICK, 0, 0);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(ReadBytes(demo.ini()), golden);
}

TEST(WinStartUp, MissingCatalogueIsReportedAndNoWindowOpens) {
  for (const char* missing : {"magic.dat", "skills.dat"}) {
    SCOPED_TRACE(missing);
    GameDir game;
    std::filesystem::remove(game.dir.File(missing));
    FakePrompts prompts;
    std::ostringstream err;
    EXPECT_EQ(RunEditor(GetModuleHandleW(nullptr), prompts, game.path(), err), 1);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].owner, nullptr);
    const Message& message = prompts.messages[0].message;
    EXPECT_EQ(message.title, "Zorvia Utilities");
    EXPECT_THAT(message.Text(), HasSubstr(std::string("File: ") + missing));
    EXPECT_THAT(message.Text(), HasSubstr("Folder: " + game.path()));
    EXPECT_EQ(err.str(), message.Text("\n") + "\n");
    // No window of this program's thread was made.
    EXPECT_FALSE(AnyMainWindow());
    EXPECT_TRUE(prompts.questions.empty());  // a folder given is not to be swapped for another
  }
}

// Start-up with no folder given, in a current directory without the catalogues: the program
// offers to choose the game folder, as the Linux one does.
class WinStartWithoutFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(empty_.path());
    here_ = std::filesystem::current_path().string();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_;
  testing::ScratchDir empty_;
  std::string here_;
  testing::ScratchDir drive_;  // where games are installed: none there
  GameSearchEnvironment places_{{},
                                {{"ProgramFiles", drive_.path()}, {"SystemDrive", drive_.path()}}};
  FakePrompts prompts_;
  std::ostringstream err_;
};

// The wiring of start-up without a folder (the controller's table has its cases): the game
// installed under Program Files is offered, named by where it was found over its path, until a
// folder chosen or found holds the catalogues.
TEST_F(WinStartWithoutFolderTest, TheOfferIsMadeUntilAFolderChosenOrFoundHoldsTheCatalogues) {
  GameDir game;
  const std::filesystem::path found = drive_.path() / "Zorvia";
  std::filesystem::create_directories(found);
  for (const char* file : {"magic.dat", "skills.dat", "zorvia.ini"}) {
    std::filesystem::copy_file(game.dir.File(file), found / file);
  }
  const testing::ScratchDir lacking;  // a folder without the catalogues
  prompts_.answers = {1, 0};          // "Choose Game Folder...", then the game found
  prompts_.folders = {lacking.path().string()};
  const std::unique_ptr<MainWindow> window = StartEditor(
      GetModuleHandleW(nullptr), prompts_, sysinfo::SystemTools(), std::nullopt, places_, err_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window->Control("Text3")), "800");  // the game folder's settings are shown

  ASSERT_EQ(prompts_.questions.size(), 2U);
  const Choice& first = prompts_.questions[0].choice;
  EXPECT_EQ(prompts_.questions[0].owner, nullptr);  // no window yet
  EXPECT_EQ(first.message.title, "Zorvia Utilities");
  EXPECT_THAT(first.message.Text(), HasSubstr("File: magic.dat"));
  EXPECT_THAT(first.message.Text(), HasSubstr("Folder: " + here_));
  ASSERT_EQ(first.buttons.size(), 3U);
  EXPECT_EQ(first.listed, 1U);
  EXPECT_THAT(first.buttons[0], ::testing::StartsWith("Windows \u2014 "));
  EXPECT_THAT(first.buttons[0], ::testing::EndsWith("\\Zorvia"));
  EXPECT_THAT(first.buttons[0], HasSubstr("\n"));
  EXPECT_EQ(testing::ButtonRow(first), "Choose Game Folder...|Close");
  EXPECT_THAT(prompts_.questions[1].choice.message.Text(),
              HasSubstr("Folder: " + lacking.path().string()));
  // The picker opens where the program stands.
  EXPECT_THAT(prompts_.foldersOffered, ElementsAreArray({here_}));
  EXPECT_TRUE(prompts_.messages.empty());
}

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

TEST_F(WinStartWithoutFolderTest, ClosingTheOfferEndsWithoutAWindow) {
  EXPECT_EQ(RunEditor(GetModuleHandleW(nullptr), prompts_, err_), 1);
  ASSERT_EQ(prompts_.questions.size(), 1U);
  const Message& message = prompts_.questions[0].choice.message;
  EXPECT_THAT(message.Text(), HasSubstr("Folder: " + here_));
  EXPECT_TRUE(prompts_.foldersOffered.empty());
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(err_.str(), message.Text("\n") + "\n");
  EXPECT_FALSE(AnyMainWindow());
}

}  // namespace
}  // namespace zorvia::win
