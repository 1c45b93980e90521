#pragma once

#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

// A hotkey box: a drop-down combo box whose text field also takes typing, listing the actions a
// hotkey can be bound to. The main window owns the boxes and keeps its handlers from running
// while these change them.
namespace zorvia::win {

// The names of `actions` as the lists take them, converted once for all eight boxes.
struct HotkeyNames {
  std::vector<std::wstring> names;
  std::size_t characters = 0;  // with a terminator each, for the list's storage
};
[[nodiscard]] HotkeyNames HotkeyListNames(const ActionList& actions);

// Fills `combo`'s list with its drawing off and its room made at once.
void FillHotkeyList(HWND combo, const HotkeyNames& names);

// Makes the box's text field exactly `height` pixels high (its text field follows the item
// height): sets the item height, measures, corrects once if need be.
void FitHotkeyField(HWND combo, int height);

// The open list's width at `dpi` for the longest of `actions` in `font`, as `window` draws it.
[[nodiscard]] int HotkeyListWidth(HWND window, HFONT font, const ActionList& actions, int dpi);

// Shows `field`: the entry it picks, or its text with nothing picked.
void ShowHotkey(HWND combo, const HotkeyField& field);

// Typing picks no entry: the box loses its selection and keeps the text and the caret.
void DropHotkeySelection(HWND combo);

// A character typed at the end of the field completes the name from `actions`, the completed
// part selected so that the next character replaces it. False when nothing was completed.
bool CompleteHotkeyTyping(HWND combo, const ActionList& actions);

}  // namespace zorvia::win
