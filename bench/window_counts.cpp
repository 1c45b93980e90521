/*
 * Tallies the control and menu tables into one WindowCounts without creating a window.
 */
#include "bench/window_counts.hpp"

#include <algorithm>
#include <string_view>

#include "catalogues/action_list.hpp"
#include "editor/form1_layout.hpp"

namespace zorvia::bench {

WindowCounts MainWindowCounts() {
  WindowCounts counts;
  for (const form1::ControlRow& row : form1::Controls()) {
    switch (row.kind) {
      case form1::Kind::Frame:
        ++counts.frames;
        break;
      case form1::Kind::Label:
        ++counts.labels;
        break;
      case form1::Kind::Text:
        ++counts.lineEdits;
        break;
      case form1::Kind::Check:
        ++counts.checkBoxes;
        break;
      case form1::Kind::Button:
      case form1::Kind::Swatch:
        ++counts.pushButtons;
        break;
      case form1::Kind::Hotkey:
        ++counts.comboBoxes;
        break;
    }
  }
  counts.comboItems = static_cast<int>(kActionCount);

  const auto menus = form1::Menus();
  for (const form1::MenuRow& row : menus) {
    // A row that names a menu is an item inside it; a row without one sits on the bar.
    if (row.menu != nullptr) {
      ++counts.menuItems;
      continue;
    }
    ++counts.menuBarItems;
    // Some row must name this entry as its menu for it to count as a drop-down. The string_view
    // makes the comparison go by characters, not by pointer.
    const bool opensMenu = std::any_of(menus.begin(), menus.end(), [&](const form1::MenuRow& item) {
      return item.menu != nullptr && std::string_view(item.menu) == row.name;
    });
    counts.dropDowns += opensMenu ? 1 : 0;
  }
  return counts;
}

}  // namespace zorvia::bench
