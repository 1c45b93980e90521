#pragma once

namespace zorvia::bench {

// What the main window is made of, by kind: the bare window builds exactly this many of each,
// and a test checks the numbers against the real window so that the two never drift apart.
struct WindowCounts {
  int frames;
  int labels;
  int lineEdits;  // the text boxes, not the fields inside the combo boxes
  int checkBoxes;
  int pushButtons;   // captioned buttons and colour swatches
  int comboBoxes;    // editable, like the hotkey boxes
  int comboItems;    // in each combo box
  int menuBarItems;  // entries on the bar: drop-down menus and plain commands
  int dropDowns;     // of those, the drop-down menus
  int menuItems;     // in the drop-down menus together
};

inline constexpr WindowCounts kMainWindowCounts{
    .frames = 8,
    .labels = 42,
    .lineEdits = 24,
    .checkBoxes = 4,
    .pushButtons = 15,
    .comboBoxes = 8,
    .comboItems = 96,
    .menuBarItems = 2,
    .dropDowns = 1,
    .menuItems = 3,
};

}  // namespace zorvia::bench
