#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/editor_fields.hpp"
#include "editor/message.hpp"
#include "editor/twips.hpp"

// The main window as both front ends build it: one table of controls, which member of the
// editor's state each holds, the menus, the commands and the help boxes. A front end turns the
// rows into widgets of its toolkit and copies the members to and from them.
namespace zorvia::form1 {

// The client area below the menu bar, in twips.
inline constexpr int kClientWidth = 10500;
inline constexpr int kClientHeight = 6030;

enum class Kind { Frame, Label, Text, Hotkey, Check, Button, Swatch };

// One control of the window. Positions and sizes are in twips, relative to the client area or,
// for a control in a frame, to the frame's top-left corner. Tab is its place in the tab order.
// A label's `names` is the control it stands beside and names. A caption of a text box, hotkey
// box or check box is its design-time text; a swatch has none.
// The columns follow the layout tables, so the row is not packed for size.
struct ControlRow {  // NOLINT(clang-analyzer-optin.performance.Padding)
  const char* name = nullptr;
  Kind kind = Kind::Label;
  const char* frame = nullptr;
  const char* caption = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
  int tab = 0;
  const char* names = nullptr;

  [[nodiscard]] Box Twips() const { return {left, top, width, height}; }
};

// Every control; a frame comes before the controls it holds.
[[nodiscard]] std::span<const ControlRow> Controls();

// The row of a control by name, if there is one.
[[nodiscard]] const ControlRow* FindControl(std::string_view name);

// The control's place relative to the client area: a frame's own place added to a place in it.
[[nodiscard]] Box ClientTwips(const ControlRow& row);

// A number for each control, unique within the window, for toolkits that address controls by
// number: kFirstControlId and up, in table order.
inline constexpr int kFirstControlId = 1000;
[[nodiscard]] int ControlId(const ControlRow& row);
[[nodiscard]] const ControlRow* FindControlById(int id);

// Frames and labels hold a tab number but take no focus.
[[nodiscard]] constexpr bool TakesFocus(Kind kind) {
  return kind != Kind::Frame && kind != Kind::Label;
}

// The controls that take the focus, in ascending tab number: the order Tab walks. The first is
// where the focus is when the window opens.
[[nodiscard]] std::vector<const ControlRow*> FocusOrder();

// The name a screen reader gives each control that has one: the text of the label that names
// it, or for the two size fields, which have no label of their own, a name of their own. A help
// button keeps its caption and adds the caption of the frame it explains ("More Information:
// Screenshots"), so that the six are told apart.
struct AccessibleName {
  const char* control;
  std::string name;
};
[[nodiscard]] std::vector<AccessibleName> AccessibleNames();

// Which member of the editor's state each control holds.
struct SwatchIndex {
  std::size_t index;
};
using Member = std::variant<std::string EditorFields::*, int EditorFields::*,
                            HotkeyField EditorFields::*, SwatchIndex>;
struct Binding {
  const char* control;
  Member member;
};
[[nodiscard]] std::span<const Binding> Bindings();

// The binding of a control by name; null for a control that holds no member.
[[nodiscard]] const Binding* FindBinding(std::string_view control);

// The most characters each text box and each hotkey box's text field takes: as many as a load
// reads back of the member's entry, so that what is typed is what is saved and shown next time.
struct LengthLimit {
  const char* control;
  int characters;
};
[[nodiscard]] std::span<const LengthLimit> LengthLimits();

// The element index of `row`'s swatch, as its binding holds it; nothing for any other control.
[[nodiscard]] std::optional<std::size_t> SwatchIndexOf(const ControlRow& row);

// The control that holds swatch element `index`; null when there is none.
[[nodiscard]] const ControlRow* FindSwatch(std::size_t index);

// What a push button or a menu item does.
enum class Command { None, Save, Revert, Exit, About, Help, PickColour };

// The menu bar: "File" with its three items, and "About" as a command on the bar itself. No item
// has an access key, a shortcut or a separator.
struct MenuRow {
  const char* name;
  const char* caption;
  const char* menu;  // the drop-down menu it belongs to; null for an item of the bar
  Command command;
};
[[nodiscard]] std::span<const MenuRow> Menus();

// Whether the item opens a drop-down menu: other items name it as their menu.
[[nodiscard]] bool OpensMenu(const MenuRow& row);

// A number for each menu item, as for the controls: kFirstMenuId and up, in table order.
inline constexpr int kFirstMenuId = 100;
[[nodiscard]] int MenuId(const MenuRow& row);
[[nodiscard]] const MenuRow* FindMenuById(int id);

// What clicking a control does: Save, Revert, Help for the six "More Information" buttons,
// PickColour for the swatches, None for everything else.
[[nodiscard]] Command CommandOf(const ControlRow& row);

// The help boxes: the button, the box's title and its lines.
struct HelpRow {
  const char* button;
  const char* title;
  std::array<const char*, 5> lines;  // unused places are null
};
[[nodiscard]] std::span<const HelpRow> HelpBoxes();
[[nodiscard]] const HelpRow* FindHelp(std::string_view button);
[[nodiscard]] Message HelpMessage(const HelpRow& row);

// The window's caption, the program title.
[[nodiscard]] std::string WindowTitle();

}  // namespace zorvia::form1
