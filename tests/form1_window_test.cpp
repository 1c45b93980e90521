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

}  // namespace
}  // namespace zorvia::win
