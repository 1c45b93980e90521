/*
 * Fills, sizes and updates hotkey combo boxes purely through window messages, keeping no state
 * between calls. The action list is widened once into names, which are then copied into each box
 * in the same order, so an entry's index in the list is also its selection number. Fill a box
 * before showing a picked field in it, because a selection beyond the box's count is shown as
 * plain text instead. While the user types, one function completes the name and another lets go of
 * a pick that the text has left behind.
 */
#include "win/hotkey_window.hpp"

#include <algorithm>
#include <optional>

#include "editor/twips.hpp"
#include "win/dpi.hpp"
#include "win/wide_text.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>

namespace zorvia::win {
HotkeyNames HotkeyListNames(const ActionList& actions) {
  HotkeyNames list;
  list.names.reserve(actions.size());
  for (const ActionEntry& entry : actions) {
    list.names.push_back(Widen(entry.name));
    // One more for the terminator: names of 4 and 3 characters count 5 + 4 = 9.
    list.characters += list.names.back().size() + 1;
  }
  return list;
}

void FillHotkeyList(HWND combo, const HotkeyNames& names) {
  SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
  // Reserves room for all entries at once, so that adding them need not grow the list's storage
  // again and again.
  SendMessageW(combo, CB_INITSTORAGE, names.names.size(), names.characters * sizeof(wchar_t));
  for (const std::wstring& name : names.names) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
}

void FitHotkeyField(HWND combo, int height) {
  // A first guess, corrected by measuring: for height 21 it sets 15, and if the box then stands 23
  // high, the second pass sets 13. Item -1 is the field, not the list's rows.
  LRESULT item = height - 6;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
    RECT shown{};
    GetWindowRect(combo, &shown);
    if (shown.bottom - shown.top == height) {
      break;
    }
    item += height - (shown.bottom - shown.top);
  }
}

int HotkeyListWidth(HWND window, HFONT font, const ActionList& actions, int dpi) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, font);
  int widest = 0;
  for (const ActionEntry& entry : actions) {
    const std::wstring name = Widen(entry.name);
    SIZE size{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return widest + SystemMetricForDpi(SM_CXVSCROLL, dpi) + MulDiv(12, dpi, kBaseDpi);
}

void ShowHotkey(HWND combo, const HotkeyField& field) {
  const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  const bool picked = field.selection >= 0 && field.selection < count;
  const int selection = picked ? field.selection : -1;
  const auto current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (!picked) {
    // Clearing the selection empties the field too, so the text is compared only afterwards.
    if (current != CB_ERR) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    const std::wstring shown = Widen(field.text);
    if (WindowText(combo) != shown) {
      SetWindowTextW(combo, shown.c_str());
    }
    return;
  }
  if (current == selection) {
    return;
  }
  // A box made showing the entry's name has only its list to pick it in: picked through the box,
  // the name would be written into the field again.
  std::wstring name(
      static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, selection, 0)) + 1, L'\0');
  // The buffer had room for the terminator; this cuts the name to the length copied, or the
  // comparison below would fail.
  name.resize(static_cast<std::size_t>(
      SendMessageW(combo, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(name.data()))));
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof(parts);
  if (WindowText(combo) == name && GetComboBoxInfo(combo, &parts) != FALSE &&
      parts.hwndList != nullptr) {
    SendMessageW(parts.hwndList, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  } else {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  }
}

void DropHotkeySelection(HWND combo) {
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) {
    return;
  }
  // Text and caret are saved first, since dropping the selection wipes the field.
  const std::wstring text = WindowText(combo);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextW(combo, text.c_str());
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

bool CompleteHotkeyTyping(HWND combo, const ActionList& actions) {
  const std::wstring typed = WindowText(combo);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  // Completes only with the caret at the end and nothing selected, so typing mid-word is left
  // alone.
  if (start != end || end != typed.size()) {
    return false;
  }
  const std::optional<std::string> completed = CompleteName(actions, Narrow(typed));
  if (!completed) {
    return false;
  }
  const std::wstring shown = Widen(*completed);
  if (shown == typed) {
    return false;
  }
  SetWindowTextW(combo, shown.c_str());
  // Selects the added part, so the next character replaces it: "Ju" completed to "Jump" selects
  // "mp".
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), -1));
  return true;
}

}  // namespace zorvia::win
