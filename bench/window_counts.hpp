#pragma once

namespace zorvia::bench {

// What the main window is made of, by kind. The bare window builds exactly this many of each; the
// numbers come from the window's own control and menu tables, and a test checks them against the
// window as it opens.
struct WindowCounts {
  int frames = 0;
  int labels = 0;
  int lineEdits = 0;  // the text boxes, not the fields inside the combo boxes
  int checkBoxes = 0;
  int pushButtons = 0;   // captioned buttons and colour swatches
  int comboBoxes = 0;    // editable, like the hotkey boxes
  int comboItems = 0;    // in each combo box
  int menuBarItems = 0;  // entries on the bar: drop-down menus and plain commands
  int dropDowns = 0;     // of those, the drop-down menus
  int menuItems = 0;     // in the drop-down menus together
};

[[nodiscard]] WindowCounts MainWindowCounts();

}  // namespace zorvia::bench
