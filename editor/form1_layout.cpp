/*
 * Holds the main window's design as constant tables of controls, bindings, menus, button commands
 * and help boxes, and answers lookups over them. The tables refer to one another by control name,
 * so a row's name is the key that leads from a control to its binding, its command or its help
 * text. Controls and menu items also get numbers from their place in their table, which turn back
 * into rows when an event brings a number. Nothing here changes after it is built, so the pointers
 * and spans handed out stay valid while the program runs. The length limits are the one result
 * derived from another module, by matching bound members against the settings schema.
 */
#include "editor/form1_layout.hpp"

#include <algorithm>
#include <iterator>

#include "core/program_info.hpp"
#include "editor/overloaded.hpp"
#include "editor/table_rows.hpp"
#include "settings/settings_schema.hpp"

namespace zorvia::form1 {
namespace {

using K = Kind;

// Frames come before the controls they hold.
constexpr ControlRow kControls[] = {
    // name, kind, frame, caption, left, top, width, height, tab, names
    {"Frame4", K::Frame, nullptr, "Screenshots", 0, 120, 4815, 615, 55},
    {"Frame2", K::Frame, nullptr, "Skill Priorities", 0, 840, 4815, 4215, 4},
    {"Frame6", K::Frame, nullptr, "UI Effects", 0, 5160, 4815, 615, 76},
    {"Frame1", K::Frame, nullptr, "Clear View", 5040, 120, 3735, 615, 0},
    {"Frame3", K::Frame, nullptr, "Screen Resolution", 5040, 840, 3735, 615, 50},
    {"Frame5", K::Frame, nullptr, "Hotkeys", 5040, 1560, 3255, 3255, 59},
    {"Frame7", K::Frame, nullptr, "Misc.", 5040, 4920, 3735, 615, 82},
    {"Frame8", K::Frame, nullptr, "Chat Colours", 8520, 1680, 1815, 2775, 86},
    {"Command3", K::Button, nullptr, "Save Changes", 4920, 5640, 1935, 255, 49},
    {"Command2", K::Button, nullptr, "Revert to Saved Values", 6960, 5640, 1935, 255, 48},

    {"Label1", K::Label, "Frame1", "Enable Clear Views", 120, 240, 1455, 255, 1, "CVCheck"},
    {"ClearViewHelp", K::Button, "Frame1", "More Information", 1680, 240, 1335, 255, 2},
    {"CVCheck", K::Check, "Frame1", "Check1", 3240, 240, 255, 255, 3},

    {"Label2", K::Label, "Frame2", "Pickpocket", 120, 240, 1575, 255, 6, "Text1"},
    {"Text1", K::Text, "Frame2", "Text1", 1560, 240, 735, 285, 5},
    {"Label3", K::Label, "Frame2", "Telekenesis", 120, 600, 1695, 255, 7, "Text2"},
    {"Text2", K::Text, "Frame2", "Text2", 1560, 600, 735, 285, 8},
    {"Label16", K::Label, "Frame2", "Carpentry", 120, 960, 1335, 255, 31, "Text15"},
    {"Text15", K::Text, "Frame2", "Text15", 1560, 960, 735, 285, 32},
    {"Label5", K::Label, "Frame2", "Mana Thief", 120, 1320, 1695, 255, 9, "Text4"},
    {"Text4", K::Text, "Frame2", "Text4", 1560, 1320, 735, 285, 10},
    {"Label11", K::Label, "Frame2", "Alchemy", 120, 1680, 1815, 255, 11, "Text5"},
    {"Text5", K::Text, "Frame2", "Text5", 1560, 1680, 735, 285, 12},
    {"Label12", K::Label, "Frame2", "Cooking", 120, 2040, 1575, 255, 13, "Text6"},
    {"Text6", K::Text, "Frame2", "Text6", 1560, 2040, 735, 285, 14},
    {"Label6", K::Label, "Frame2", "Animal Taming", 120, 2400, 1335, 255, 15, "Text7"},
    {"Text7", K::Text, "Frame2", "Text7", 1560, 2400, 735, 285, 16},
    {"Label7", K::Label, "Frame2", "Healing", 120, 2760, 1335, 255, 17, "Text8"},
    {"Text8", K::Text, "Frame2", "Text8", 1560, 2760, 735, 285, 18},
    {"Label8", K::Label, "Frame2", "Berserker", 120, 3120, 1335, 255, 19, "Text9"},
    {"Text9", K::Text, "Frame2", "Text9", 1560, 3120, 735, 285, 20},
    {"Label9", K::Label, "Frame2", "Stealth", 120, 3480, 1335, 255, 21, "Text10"},
    {"Text10", K::Text, "Frame2", "Text10", 1560, 3480, 735, 285, 22},
    {"Label10", K::Label, "Frame2", "Snooping", 120, 3840, 1335, 255, 23, "Text11"},
    {"Text11", K::Text, "Frame2", "Text11", 1560, 3840, 735, 285, 24},
    {"Label17", K::Label, "Frame2", "Lumberjacking", 2520, 240, 1335, 255, 33, "Text16"},
    {"Text16", K::Text, "Frame2", "Text16", 3960, 240, 735, 285, 34},
    {"Label18", K::Label, "Frame2", "Animal Lore", 2520, 600, 1215, 255, 35, "Text17"},
    {"Text17", K::Text, "Frame2", "Text17", 3960, 600, 735, 285, 36},
    {"Label19", K::Label, "Frame2", "Trading", 2520, 960, 1215, 255, 37, "Text18"},
    {"Text18", K::Text, "Frame2", "Text18", 3960, 960, 735, 285, 38},
    {"Label20", K::Label, "Frame2", "Goldsmithing", 2520, 1320, 1215, 255, 39, "Text19"},
    {"Text19", K::Text, "Frame2", "Text19", 3960, 1320, 735, 285, 40},
    {"Label21", K::Label, "Frame2", "Scribery", 2520, 1680, 1215, 255, 41, "Text20"},
    {"Text20", K::Text, "Frame2", "Text20", 3960, 1680, 735, 285, 42},
    {"Label22", K::Label, "Frame2", "Fishing", 2520, 2040, 1215, 255, 43, "Text21"},
    {"Text21", K::Text, "Frame2", "Text21", 3960, 2040, 735, 285, 44},
    {"Label23", K::Label, "Frame2", "Farming", 2520, 2400, 1215, 255, 45, "Text22"},
    {"Text22", K::Text, "Frame2", "Text22", 3960, 2400, 735, 285, 46},
    {"Label13", K::Label, "Frame2", "Mining", 2520, 2760, 1335, 255, 25, "Text12"},
    {"Text12", K::Text, "Frame2", "Text12", 3960, 2760, 735, 285, 26},
    {"Label14", K::Label, "Frame2", "Blacksmithing", 2520, 3120, 1335, 255, 27, "Text13"},
    {"Text13", K::Text, "Frame2", "Text13", 3960, 3120, 735, 285, 28},
    {"Label15", K::Label, "Frame2", "Enchanting", 2520, 3480, 1335, 255, 29, "Text14"},
    {"Text14", K::Text, "Frame2", "Text14", 3960, 3480, 735, 285, 30},
    {"Command1", K::Button, "Frame2", "More Information", 2880, 3840, 1335, 255, 47},

    {"Text3", K::Text, "Frame3", "Text3", 120, 240, 615, 285, 51},
    {"Label4", K::Label, "Frame3", "X", 840, 240, 135, 255, 53},
    {"Text23", K::Text, "Frame3", "Text23", 1080, 240, 615, 285, 52},
    {"Command4", K::Button, "Frame3", "More Information", 1920, 240, 1335, 255, 54},

    {"Label24", K::Label, "Frame4", "Current screenshot number", 120, 240, 1935, 255, 56, "Text24"},
    {"Text24", K::Text, "Frame4", "Text24", 2280, 240, 615, 285, 57},
    {"Command5", K::Button, "Frame4", "More Information", 3120, 240, 1335, 255, 58},

    {"Label25", K::Label, "Frame5", "F5", 120, 240, 735, 255, 60, "Combo1"},
    {"Combo1", K::Hotkey, "Frame5", "blah", 1080, 240, 1935, 315, 61},
    {"Label26", K::Label, "Frame5", "Shift-F5", 120, 600, 855, 255, 62, "Combo2"},
    {"Combo2", K::Hotkey, "Frame5", "Combo2", 1080, 600, 1935, 315, 63},
    {"Label27", K::Label, "Frame5", "F6", 120, 960, 855, 255, 64, "Combo3"},
    {"Combo3", K::Hotkey, "Frame5", "Combo3", 1080, 960, 1935, 315, 65},
    {"Label28", K::Label, "Frame5", "Shift-F6", 120, 1320, 855, 255, 66, "Combo4"},
    {"Combo4", K::Hotkey, "Frame5", "Combo4", 1080, 1320, 1935, 315, 67},
    {"Label29", K::Label, "Frame5", "F7", 120, 1680, 975, 255, 68, "Combo5"},
    {"Combo5", K::Hotkey, "Frame5", "Combo5", 1080, 1680, 1935, 315, 69},
    {"Label30", K::Label, "Frame5", "Shift-F7", 120, 2040, 975, 255, 70, "Combo6"},
    {"Combo6", K::Hotkey, "Frame5", "Combo6", 1080, 2040, 1935, 315, 71},
    {"Label31", K::Label, "Frame5", "F8", 120, 2400, 975, 255, 72, "Combo7"},
    {"Combo7", K::Hotkey, "Frame5", "Combo7", 1080, 2400, 1935, 315, 73},
    {"Label32", K::Label, "Frame5", "Shift-F8", 120, 2760, 975, 255, 74, "Combo8"},
    {"Combo8", K::Hotkey, "Frame5", "Combo8", 1080, 2760, 1935, 315, 75},

    {"Label33", K::Label, "Frame6", "Fading", 240, 240, 735, 255, 77, "FadeCheck"},
    {"FadeCheck", K::Check, "Frame6", "Check1", 1080, 240, 255, 255, 79},
    {"Label34", K::Label, "Frame6", "Smooth Scrolling", 1440, 240, 1335, 255, 78, "ScrollCheck"},
    {"ScrollCheck", K::Check, "Frame6", "Check2", 2760, 240, 255, 255, 80},
    {"Command6", K::Button, "Frame6", "More Information", 3240, 240, 1335, 255, 81},

    {"Label35", K::Label, "Frame7", "Super3D", 120, 240, 735, 255, 83, "Super3DCheck"},
    {"Super3DCheck", K::Check, "Frame7", "Check1", 960, 240, 255, 255, 84},
    {"Command7", K::Button, "Frame7", "More Information", 1680, 240, 1335, 255, 85},

    {"Label42", K::Label, "Frame8", "Not Sure", 120, 240, 855, 255, 93, "Command8_0"},
    {"Command8_0", K::Swatch, "Frame8", nullptr, 1080, 240, 615, 255, 94},
    {"Label36", K::Label, "Frame8", "Misc Info", 120, 600, 1215, 255, 87, "Command8_1"},
    {"Command8_1", K::Swatch, "Frame8", nullptr, 1080, 600, 615, 255, 95},
    {"Label37", K::Label, "Frame8", "Yells", 120, 960, 975, 255, 88, "Command8_2"},
    {"Command8_2", K::Swatch, "Frame8", nullptr, 1080, 960, 615, 255, 96},
    {"Label38", K::Label, "Frame8", "Broadcast", 120, 1320, 855, 255, 89, "Command8_3"},
    {"Command8_3", K::Swatch, "Frame8", nullptr, 1080, 1320, 615, 255, 97},
    {"Label39", K::Label, "Frame8", "Guild Chat", 120, 1680, 975, 255, 90, "Command8_4"},
    {"Command8_4", K::Swatch, "Frame8", nullptr, 1080, 1680, 615, 255, 98},
    {"Label40", K::Label, "Frame8", "Tells", 120, 2040, 975, 255, 91, "Command8_5"},
    {"Command8_5", K::Swatch, "Frame8", nullptr, 1080, 2040, 615, 255, 99},
    {"Label41", K::Label, "Frame8", "Whisper", 120, 2400, 975, 255, 92, "Command8_6"},
    {"Command8_6", K::Swatch, "Frame8", nullptr, 1080, 2400, 615, 255, 100},
};

// The two size fields have no label of their own.
struct UnlabelledName {
  // Must match a name in kControls letter for letter, since the screen reader name is attached to
  // the control through it.
  const char* control;
  // Spoken text only; it is not drawn in the window, where these boxes have just the "X" label
  // between them.
  const char* name;
};
// AccessibleNames adds these after the names taken from labels. Label4, the "X", has no `names`
// entry, so without these rows Text3 and Text23 would get no name.
constexpr UnlabelledName kUnlabelledNames[] = {
    {"Text3", "Screen width"},
    {"Text23", "Screen height"},
};

// The type of the member pointer picks the alternative of Member, and code elsewhere branches on
// that alternative: LengthLimits looks at strings and hotkeys, the swatch lookups at SwatchIndex.
// A swatch carries an element number instead of a member pointer, because one pointer to member
// cannot name a single element of an array.
const Binding kBindings[] = {
    {"Text1", &EditorFields::Text1},
    {"Text2", &EditorFields::Text2},
    {"Text15", &EditorFields::Text15},
    {"Text4", &EditorFields::Text4},
    {"Text5", &EditorFields::Text5},
    {"Text6", &EditorFields::Text6},
    {"Text7", &EditorFields::Text7},
    {"Text8", &EditorFields::Text8},
    {"Text9", &EditorFields::Text9},
    {"Text10", &EditorFields::Text10},
    {"Text11", &EditorFields::Text11},
    {"Text16", &EditorFields::Text16},
    {"Text17", &EditorFields::Text17},
    {"Text18", &EditorFields::Text18},
    {"Text19", &EditorFields::Text19},
    {"Text20", &EditorFields::Text20},
    {"Text21", &EditorFields::Text21},
    {"Text22", &EditorFields::Text22},
    {"Text12", &EditorFields::Text12},
    {"Text13", &EditorFields::Text13},
    {"Text14", &EditorFields::Text14},
    {"Text3", &EditorFields::Text3},
    {"Text23", &EditorFields::Text23},
    {"Text24", &EditorFields::Text24},
    {"CVCheck", &EditorFields::CVCheck},
    {"FadeCheck", &EditorFields::FadeCheck},
    {"ScrollCheck", &EditorFields::ScrollCheck},
    {"Super3DCheck", &EditorFields::Super3DCheck},
    {"Combo1", &EditorFields::Combo1},
    {"Combo2", &EditorFields::Combo2},
    {"Combo3", &EditorFields::Combo3},
    {"Combo4", &EditorFields::Combo4},
    {"Combo5", &EditorFields::Combo5},
    {"Combo6", &EditorFields::Combo6},
    {"Combo7", &EditorFields::Combo7},
    {"Combo8", &EditorFields::Combo8},
    {"Command8_0", SwatchIndex{0}},
    {"Command8_1", SwatchIndex{1}},
    {"Command8_2", SwatchIndex{2}},
    {"Command8_3", SwatchIndex{3}},
    {"Command8_4", SwatchIndex{4}},
    {"Command8_5", SwatchIndex{5}},
    {"Command8_6", SwatchIndex{6}},
};

// An item joins a drop-down by giving that menu's name in the third column; a null there puts it
// on the bar. MenuFile carries Command::None because it just opens its list. Ids follow the row
// order, so inserting a row renumbers the items after it.
constexpr MenuRow kMenus[] = {
    {"MenuFile", "File", nullptr, Command::None},
    {"MenuFileSave", "Save", "MenuFile", Command::Save},
    {"MenuFileRevert", "Revert to Saved", "MenuFile", Command::Revert},
    {"MenuFileExit", "Exit", "MenuFile", Command::Exit},
    {"MenuAbout", "About", nullptr, Command::About},
};

// The push buttons that run a command of the window; the help buttons are those of kHelp.
struct ButtonCommand {
  // Compared by text with a control's name in CommandOf; a name that matches no control leaves the
  // row without effect.
  const char* button;
  // Shares its values with kMenus, so the button and the File menu item for the same action carry
  // the same command.
  Command command;
};
// Exit and About have no row because no push button offers them; they are reached from the menu
// alone.
constexpr ButtonCommand kButtonCommands[] = {
    {"Command3", Command::Save},
    {"Command2", Command::Revert},
};

// The button name must be that of a control that sits in a frame, because AccessibleNames reads
// the frame's caption without testing for null. Commas divide the lines of a box: neighbouring
// literals without one join into a single line, so a dropped comma would silently merge two lines.
// Places left out of `lines` become null, and Command1 fills all five.
constexpr HelpRow kHelp[] = {
    {"ClearViewHelp",
     "Clear Views",
     {"Clear Views:",
      "When enabled, this causes holes in the map [void] to be replaced with black squares as "
      "opposed to causing the blurring effect.",
      "(This option has no effect during times of darkness.)"}},
    {"Command1",
     "Skill Priorities",
     {"Skill Priorities:", "This sets the order of the skills in your skills list.",
      "The number represents the number of times you have used the skill, the higher the number, "
      "the higher in the list that skill appears.",
      "This can be used to set your more used skills higher for convienience.",
      "I am not certain that this works any longer."}},
    {"Command4",
     "Screen Resolution",
     {"Screen Resolution:", "Allows you to change the screen resolution which Zorvia runs at.",
      "(This is a totally pointless option as setting the screen size larger does nothing "
      "useful. Perhaps someone will figure out something useful to do with this.)"}},
    {"Command5",
     "Current Screenshot Number",
     {"Screenshot number:",
      "This sets the number of the last screenshot taken. Changing this number will allow you to "
      "overwrite or start over the number of your screenshots.",
      "(e.g. If your the last screenshot you took was ss5.vsp, the number would be '5'. Changing "
      "it to 10 would make the next screenshot you took ss11.vsp.)"}},
    {"Command6",
     "UI Effects",
     {"UI Effects:",
      "This sets whether you want the fading and scrolling effects on the new user interface."}},
    {"Command7",
     "Super3D",
     {"Super3D:",
      "Vok's *cough*worthless*cough* messing around with some 3D effects with Zorvia."}},
};

}  // namespace

// The span looks straight into the table, so a row's address may be kept for as long as the
// program runs.
std::span<const ControlRow> Controls() { return kControls; }

// Gives null for an unknown name. ClientTwips and AccessibleNames use the result without a test,
// so the frame and button names in the tables have to be exact.
const ControlRow* FindControl(std::string_view name) { return rows::FindByName(kControls, name); }

// Adds the frame's corner once and leaves width and height alone. Command4 stands at 1920, 240 in
// Frame3, which stands at 5040, 840, so the result is 6960, 1080. One step is enough because no
// frame in the table lies inside another; a nested frame would need the sum carried further up.
Box ClientTwips(const ControlRow& row) {
  Box box = row.Twips();
  if (row.frame != nullptr) {
    // The frame column must name an existing row, since the pointer is used at once.
    const ControlRow* frame = FindControl(row.frame);
    box.left += frame->left;
    box.top += frame->top;
  }
  return box;
}

// Counts from kFirstControlId in table order: Frame4, the first row, is 1000 and Command2, the
// tenth, is 1009. Inserting or moving a row changes the numbers of the rows after it, so they
// should not be stored anywhere that outlives the run.
int ControlId(const ControlRow& row) { return rows::IdOf(kControls, row, kFirstControlId); }

// Reverses ControlId with the same base; the two must keep using the same table and first number
// or events would reach the wrong control.
const ControlRow* FindControlById(int id) { return rows::FindById(kControls, id, kFirstControlId); }

// Collects pointers to the table's rows, not copies, then orders them by tab number. Frame1 and
// Label1 hold tabs 0 and 1 but take no focus, so the first entry is ClearViewHelp with tab 2,
// followed by CVCheck with 3.
std::vector<const ControlRow*> FocusOrder() {
  std::vector<const ControlRow*> order;
  for (const ControlRow& row : kControls) {
    if (TakesFocus(row.kind)) {
      order.push_back(&row);
    }
  }
  // The table is grouped by frame and not by tab number, hence the sort. Being stable, it would
  // leave rows with equal tab numbers in table order.
  std::stable_sort(order.begin(), order.end(),
                   [](const ControlRow* a, const ControlRow* b) { return a->tab < b->tab; });
  return order;
}

// Gathers names from three sources in turn: labels that point at a control, the two size fields,
// and the help buttons. Controls outside these, such as Command3, get no entry and are left with
// what the toolkit gives them.
std::vector<AccessibleName> AccessibleNames() {
  std::vector<AccessibleName> names;
  for (const ControlRow& row : kControls) {
    // The entry goes to the control the label points at, not to the label: Label2 yields Text1
    // with the name "Pickpocket".
    if (row.kind == Kind::Label && row.names != nullptr) {
      names.push_back({row.names, row.caption});
    }
  }
  for (const UnlabelledName& row : kUnlabelledNames) {
    names.push_back({row.control, row.name});
  }
  // The name joins the button's caption to that of its frame, so ClearViewHelp becomes "More
  // Information: Clear View". The frame's caption is used, not the help box's title, which reads
  // "Clear Views".
  for (const HelpRow& help : kHelp) {
    const ControlRow* button = FindControl(help.button);
    names.push_back(
        {help.button, std::string(button->caption) + ": " + FindControl(button->frame)->caption});
  }
  return names;
}

std::span<const Binding> Bindings() { return kBindings; }

// The key column of this table is `control`, so the lookup is told which member to compare.
// Labels, frames and push buttons have no binding and give null.
const Binding* FindBinding(std::string_view control) {
  return rows::FindByName(kBindings, control, &Binding::control);
}

// Joins the bindings to the settings schema by comparing member pointers, so a limit follows the
// schema's capacity without a second list of numbers. The list is built on the first call and
// kept, which keeps the returned span valid afterwards.
std::span<const LengthLimit> LengthLimits() {
  // A load reads one character less than an entry's capacity (ReadProfileString's terminating
  // NUL); the settings schema gives the capacity of the entry each control's member is read from.
  static const std::vector<LengthLimit> kLimits = [] {
    std::vector<LengthLimit> limits;
    for (const Binding& binding : kBindings) {
      for (const SchemaRow& row : SettingsSchema()) {
        // Tests whether the schema row and the binding refer to the same member. The two typed
        // cases win over the generic one, which turns away check boxes and swatches, as they hold
        // no typed text.
        const bool same =
            std::visit(Overloaded{
                           [&](std::string EditorFields::*text) { return row.text == text; },
                           [&](HotkeyField EditorFields::*hotkey) { return row.hotkey == hotkey; },
                           [](const auto&) { return false; },
                       },
                       binding.member);
        if (same) {
          // One place of the capacity goes to the terminating NUL: a capacity of 20 would allow 19
          // characters.
          limits.push_back({binding.control, static_cast<int>(row.capacity) - 1});
        }
      }
    }
    return limits;
  }();
  return kLimits;
}

// Goes from control to binding to index, so Command8_3 gives 3 without its name being parsed.
std::optional<std::size_t> SwatchIndexOf(const ControlRow& row) {
  const Binding* binding = FindBinding(row.name);
  if (binding == nullptr) {
    return std::nullopt;
  }
  // get_if gives null when the binding holds a different alternative, so a text box or check box
  // ends up with no index here.
  const auto* swatch = std::get_if<SwatchIndex>(&binding->member);
  return swatch != nullptr ? std::optional<std::size_t>(swatch->index) : std::nullopt;
}

// The reverse of SwatchIndexOf, found by searching the bindings. The table covers indexes 0 to 6;
// 7 or more gives null, which a caller must allow for.
const ControlRow* FindSwatch(std::size_t index) {
  for (const Binding& binding : kBindings) {
    const auto* swatch = std::get_if<SwatchIndex>(&binding.member);
    if (swatch != nullptr && swatch->index == index) {
      return FindControl(binding.control);
    }
  }
  return nullptr;
}

std::span<const MenuRow> Menus() { return kMenus; }

// Derived from the other rows instead of a flag: MenuFile counts because MenuFileSave names it,
// while MenuAbout is named by none and so acts as a plain command.
bool OpensMenu(const MenuRow& row) {
  return std::any_of(std::begin(kMenus), std::end(kMenus), [&](const MenuRow& item) {
    // The null test has to come first, since building a string_view from a null pointer is
    // undefined. The view also makes the comparison one of text, not of addresses.
    return item.menu != nullptr && std::string_view(item.menu) == row.name;
  });
}

// Works as ControlId does, from its own base: MenuFile is 100 and MenuAbout 104. With 100 so far
// below 1000, the menu numbers stay clear of the control numbers.
int MenuId(const MenuRow& row) { return rows::IdOf(kMenus, row, kFirstMenuId); }

const MenuRow* FindMenuById(int id) { return rows::FindById(kMenus, id, kFirstMenuId); }

// Decides by kind first, then by the button table, then by whether a help box exists. Command8_0
// gives PickColour, Command3 gives Save, Command5 gives Help, and Text1 falls through to None. A
// new help button therefore needs just a kHelp row, with no entry in kButtonCommands.
Command CommandOf(const ControlRow& row) {
  if (row.kind == Kind::Swatch) {
    return Command::PickColour;
  }
  for (const ButtonCommand& button : kButtonCommands) {
    if (std::string_view(button.button) == row.name) {
      return button.command;
    }
  }
  return FindHelp(row.name) != nullptr ? Command::Help : Command::None;
}

std::span<const HelpRow> HelpBoxes() { return kHelp; }

// Null means the control has no help box, which is the test CommandOf relies on to tell help
// buttons from the rest.
const HelpRow* FindHelp(std::string_view button) {
  return rows::FindByName(kHelp, button, &HelpRow::button);
}

// Copies the texts into a message of its own, leaving out the null places, so Command6 with two
// texts gives two lines and no blank ones after them.
Message HelpMessage(const HelpRow& row) {
  Message message{row.title, {}};
  for (const char* line : row.lines) {
    if (line != nullptr) {
      message.lines.emplace_back(line);
    }
  }
  return message;
}

std::string WindowTitle() { return kProgramTitle; }

}  // namespace zorvia::form1
