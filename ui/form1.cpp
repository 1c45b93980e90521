/*
 * Builds the settings editor's window from constant tables and runs it until the user leaves.
 * RunEditor finds the folder and calls Form1::Load, which constructs the window with its design
 * texts and then has StartUp read the two game files, fill the hotkey lists and show the stored
 * settings. The tables refer to controls by object name, so a name has to be spelled alike in the
 * layout, binding and help rows. ShowFields and ReadFields are the two directions of one mapping
 * between widgets and EditorFields, and both Save and Revert go through them. The action list made
 * at start-up is shared state: list positions in the hotkey boxes are indexes into it.
 */
#include "ui/form1.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <ostream>
#include <variant>
#include <vector>

#include "core/os_files.hpp"
#include "core/program_info.hpp"
#include "settings/settings_io.hpp"
#include "ui/app_icon.hpp"
#include "ui/frame_style.hpp"
#include "ui/frm_about.hpp"
#include "ui/look.hpp"
#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

// The window's client area below the menu bar.
constexpr int kClientWidth = 10500;
// The lowest controls, Command3 and Command2, end at 5640 + 255 = 5895, and the rightmost frame,
// Frame8, ends at 8520 + 1815 = 10335. The window cannot be resized, so a control placed beyond
// these two limits would be cut off.
constexpr int kClientHeight = 6030;

// Where a hotkey box keeps the stored value that matched no action, across a load and a save.
constexpr const char* kKeptValueProperty = "keptValue";

// Decides which widget CreateControls makes for a row. ShowFields and ReadFields cast by the bound
// member's type without a check, so the widget made for a kind has to stay the one those casts
// expect: QLineEdit for Text, QCheckBox for Check, QComboBox for Hotkey.
enum class Kind { Frame, Label, Text, Hotkey, Check, Button, Swatch };

// One control of the window. Positions and sizes are in twips, relative to the client area or,
// for a control in a frame, to the frame's top-left corner. Tab is its place in the tab order.
// A label's `names` is the control it stands beside and names.
// The columns follow the layout tables, so the row is not packed for size.
struct ControlRow {  // NOLINT(clang-analyzer-optin.performance.Padding)
  // Becomes the widget's object name, the key for the findChild lookups. It has to be unique, and
  // a row in another table that misspells it makes the lookup give null.
  const char* name = nullptr;
  Kind kind = Kind::Label;
  // Null puts the control straight on the client area. Otherwise this is the name of a Frame row
  // further up, and left and top count from that frame: CVCheck at 3240, 240 in Frame1 at 5040,
  // 120 lies at 8280, 360 of the client area.
  const char* frame = nullptr;
  // Null for swatches, which show a colour and no text. In text and hotkey boxes it is a design
  // text that stands there until ShowFields replaces it.
  const char* caption = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
  // Only the order of the numbers matters, so gaps do no harm. Frames and labels have numbers too,
  // but CreateControls leaves them out, which makes ClearViewHelp with 2 the first stop although
  // Frame1 has 0 and Label1 has 1.
  int tab = 0;
  // Null where a label names nothing, as with the "X" between the two size fields.
  const char* names = nullptr;
};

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
struct AccessibleNameRow {
  const char* control;
  const char* name;
};
// Applied after the label captions, so a row here would win over a label that named the same
// control.
constexpr AccessibleNameRow kUnlabelledNames[] = {
    {"Text3", "Screen width"},
    {"Text23", "Screen height"},
};

// Which member of the editor's state each control holds.
struct SwatchIndex {
  // Position in both the window's Command8_ and EditorFields' Command8. It has a type of its own
  // because a pointer to member cannot point at a single element of an array, and so that
  // std::visit can tell it from the other cases.
  std::size_t index;
};
using Member = std::variant<std::string EditorFields::*, int EditorFields::*,
                            HotkeyField EditorFields::*, SwatchIndex>;
// Ties a control to its value. The kind of member held in the variant selects the handler in
// ShowFields and ReadFields, and with it the widget class the control is cast to.
struct Binding {
  const char* control;
  Member member;
};
// A string member must go with a Text row, an int with a Check row and a HotkeyField with a Hotkey
// row, because the casts are not checked at run time. A control left out here is neither shown nor
// read, and its member would keep whatever a new EditorFields starts with.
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

// The help boxes: the button, the box's title and its lines.
struct HelpRow {
  const char* button;
  // Used twice: as the title of the message box and as the button's accessible description, which
  // tells apart the buttons that share the caption "More Information".
  const char* title;
  // Five is the upper limit; a row that gives fewer leaves the rest null, as aggregate
  // initialisation does, and Help_Click skips those. Command6 gives two lines and so has three
  // nulls.
  std::array<const char*, 5> lines;  // unused places are null
};
// ConnectHandlers ties a button to its row by position, so rows may be reordered freely, but each
// button named here must exist as a Button row in kControls.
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

// Frames and labels are passed over when the tab chain is built; the remaining kinds are stops in
// it.
bool TakesFocus(Kind kind) { return kind != Kind::Frame && kind != Kind::Label; }

// Merges several lambdas into one object with an overloaded call operator, so that std::visit
// picks the lambda by the type the variant holds. A new alternative in Member without a lambda for
// it fails to compile, in ShowFields and ReadFields alike.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Lets Overloaded{...} be written without naming the lambdas' types, which C++17 cannot deduce for
// an aggregate without this guide.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

QString Title() { return QString::fromUtf8(kProgramTitle); }

// A message line ends with a full stop.
std::string Sentence(const std::string& text) {
  // Emptiness is tested first because back() on an empty string is undefined. "Cannot read"
  // becomes "Cannot read.", while "Cannot read." and an empty text come back unchanged.
  return text.empty() || text.back() == '.' ? text : text + '.';
}

// The lines of a failed start-up: what failed, the file and folder, the system's reason and
// what the player is to do about it.
std::vector<std::string> StartFailureLines(const Error& error, const std::string& gameDirectory) {
  // Lines whose detail is empty are left out, so the message has two to five lines: what failed
  // and the closing advice are there in any case.
  std::vector<std::string> lines;
  lines.push_back(Sentence(error.what));
  if (!error.path.empty()) {
    // The bare file name is enough here because the folder has a line of its own.
    lines.push_back("File: " +
                    QFileInfo(QString::fromStdString(error.path)).fileName().toStdString());
  }
  if (!gameDirectory.empty()) {
    lines.push_back("Folder: " + gameDirectory);
  }
  if (!error.reason.empty()) {
    lines.push_back("Reason: " + error.reason);
  }
  lines.push_back(std::string("Start ") + kProgramTitle +
                  " from the game's installation directory, the folder that holds magic.dat and "
                  "skills.dat.");
  return lines;
}

// The separator goes in front of a line once there is text before it, so none trails at the end:
// "a" and "b" with "\n" give "a\nb". No lines give an empty text, and an empty first line leaves
// no separator behind it.
std::string JoinLines(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) {
      text += separator;
    }
    text += line;
  }
  return text;
}

// Reports on the stream before the message box, and flushes, so that the text is already out for a
// terminal or log while the box waits for the user. The stream gets "\n" between lines and the box
// "\r\n".
int ReportStartFailure(Prompts& prompts, const Error& error, const std::string& gameDirectory,
                       std::ostream& err) {
  const std::vector<std::string> lines = StartFailureLines(error, gameDirectory);
  err << JoinLines(lines, "\n") << '\n' << std::flush;
  prompts.ShowMessage(nullptr, Title(), QString::fromStdString(JoinLines(lines, "\r\n")));
  // The same value as kCannotStartStatus; RunEditor hands it on as its own result.
  return 1;
}

}  // namespace

// Makes a complete window that still shows the design texts; reading files is left to StartUp,
// because a constructor has no result in which to return an Error. The font must be set before the
// controls are made, and the handlers connected after the menus and controls exist.
Form1::Form1(Prompts& prompts, QWidget* parent) : QMainWindow(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Title());
  setWindowIcon(ZorviaIcon());
  // Minimise and close, no maximise; the fixed size below keeps the border from resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  // A text box lays out its text in the application's font before it takes the window's. With the
  // window's font as the application's while the controls are made, no second font is loaded and
  // no text is laid out twice; the application's own font comes back for every other window.
  const QFont applicationFont = QGuiApplication::font();
  QGuiApplication::setFont(font());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(Px(kClientWidth), Px(kClientHeight));
  setCentralWidget(client);
  // Ties the window's size to its layout's size hint, the fixed client area plus the menu bar, so
  // the user cannot drag it larger or smaller.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  CreateMenus();
  CreateControls();
  ConnectHandlers();
  QGuiApplication::setFont(applicationFont);
}

// The object names given here are what ConnectHandlers searches for. If one is changed on one side
// only, its connect gets a null sender and the menu entry does nothing.
void Form1::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("MenuFile"));
  file->setAttribute(Qt::WA_WindowPropagation);  // the drop-down takes the window's font
  file->menuAction()->setObjectName(QStringLiteral("MenuFile"));
  file->addAction(QStringLiteral("Save"))->setObjectName(QStringLiteral("MenuFileSave"));
  file->addAction(QStringLiteral("Revert to Saved"))
      ->setObjectName(QStringLiteral("MenuFileRevert"));
  file->addAction(QStringLiteral("Exit"))->setObjectName(QStringLiteral("MenuFileExit"));
  // "About" is a command on the bar itself, with no menu of its own.
  menuBar()->addAction(QStringLiteral("About"))->setObjectName(QStringLiteral("MenuAbout"));
}

// Works in passes: make the widgets, then stack the labels and set the accessible names, then
// chain the tab order. The later passes look widgets up by name, so they can run only when the
// whole table has been made.
void Form1::CreateControls() {
  QWidget* client = centralWidget();
  std::vector<const ControlRow*> focusOrder;
  for (const ControlRow& row : kControls) {
    // The frame is looked up among the widgets made so far, which is why frames stand first in the
    // table. For a frame not made yet the result would be null, and the control would become a
    // separate window instead of a child.
    QWidget* parent =
        row.frame != nullptr ? client->findChild<QGroupBox*>(QLatin1String(row.frame)) : client;
    const QString caption = QString::fromUtf8(row.caption);
    QWidget* control = nullptr;
    switch (row.kind) {
      case Kind::Frame: {
        auto* frame = new QGroupBox(caption, parent);
        // A widget does not take ownership of a style set on it, so the style has to outlive the
        // frame.
        frame->setStyle(FrameStyle());
        control = frame;
        break;
      }
      case Kind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        control = label;
        break;
      }
      case Kind::Text: {
        auto* text = new QLineEdit(caption, parent);
        // A QLineEdit stops at 32767 characters by default. Without this a longer stored value
        // would be cut when shown, and a save would then write the shortened text.
        text->setMaxLength(std::numeric_limits<int>::max());
        control = text;
        break;
      }
      case Kind::Hotkey: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Otherwise pressing Enter would add the typed text to the list, and list positions would
        // no longer match the indexes of actions_.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);  // what is typed stays as typed
        combo->setEditText(caption);
        control = combo;
        break;
      }
      case Kind::Check:
        control = new QCheckBox(caption, parent);
        break;
      case Kind::Button:
        control = new QPushButton(caption, parent);
        break;
      case Kind::Swatch: {
        auto* swatch = new SwatchButton(parent);
        // The digits after the underscore choose the slot: "Command8_3" gives "3" and so
        // Command8_[3]. at() throws if a row's number exceeds the array, and a suffix that is not
        // a number would count as 0.
        Command8_.at(QString::fromLatin1(row.name).section(QLatin1Char('_'), 1).toULong()) = swatch;
        control = swatch;
        break;
      }
    }
    control->setObjectName(QLatin1String(row.name));
    control->setGeometry(Px(row.left, row.top, row.width, row.height));
    if (TakesFocus(row.kind)) {
      focusOrder.push_back(&row);
    }
  }

  // Needs a loop of its own because a label usually comes before the control it names: Label1
  // names CVCheck, which is made two rows later.
  for (const ControlRow& row : kControls) {
    if (row.kind != Kind::Label) {
      continue;
    }
    // A label lies beneath the control beside it where the two overlap.
    client->findChild<QLabel*>(QLatin1String(row.name))->lower();
    if (row.names != nullptr) {
      client->findChild<QWidget*>(QLatin1String(row.names))
          ->setAccessibleName(QString::fromUtf8(row.caption));
    }
  }
  for (const AccessibleNameRow& row : kUnlabelledNames) {
    client->findChild<QWidget*>(QLatin1String(row.control))
        ->setAccessibleName(QString::fromUtf8(row.name));
  }

  // Table order is not tab order: Text15 with tab 32 stands between Text2 with 8 and Text4 with
  // 10. The stable sort leaves rows with equal numbers in table order.
  std::stable_sort(focusOrder.begin(), focusOrder.end(),
                   [](const ControlRow* a, const ControlRow* b) { return a->tab < b->tab; });
  // setTabOrder places its second widget right after its first, so the pairs have to be linked
  // from front to back: ClearViewHelp to CVCheck, then CVCheck to Text1, and so on.
  for (std::size_t i = 1; i < focusOrder.size(); ++i) {
    setTabOrder(client->findChild<QWidget*>(QLatin1String(focusOrder[i - 1]->name)),
                client->findChild<QWidget*>(QLatin1String(focusOrder[i]->name)));
  }
  // The window opens with the focus on the first control in the tab order.
  client->findChild<QWidget*>(QLatin1String(focusOrder.front()->name))->setFocus();
}

// Buttons and menu entries for the same command share one slot, so Save and Revert behave alike
// from either place. Needs the names and the filled Command8_ that CreateMenus and CreateControls
// leave behind.
void Form1::ConnectHandlers() {
  const auto button = [this](const char* name) {
    return findChild<QPushButton*>(QLatin1String(name));
  };
  const auto action = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
  connect(button("Command3"), &QPushButton::clicked, this, &Form1::Command3_Click);
  connect(action("MenuFileSave"), &QAction::triggered, this, &Form1::Command3_Click);
  connect(button("Command2"), &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(action("MenuFileRevert"), &QAction::triggered, this, &Form1::Command2_Click);
  connect(action("MenuFileExit"), &QAction::triggered, this, &Form1::MenuFileExit_Click);
  connect(action("MenuAbout"), &QAction::triggered, this, &Form1::MenuAbout_Click);
  for (std::size_t i = 0; i < std::size(kHelp); ++i) {
    QPushButton* help = button(kHelp[i].button);
    help->setAccessibleDescription(QString::fromUtf8(kHelp[i].title));
    // The row number is captured by value; a reference to the loop variable would dangle by the
    // time of a click.
    connect(help, &QPushButton::clicked, this, [this, i] { Help_Click(i); });
  }
  for (std::size_t i = 0; i < Command8_.size(); ++i) {
    connect(Command8_.at(i), &QPushButton::clicked, this,
            [this, i] { Command8_Click(static_cast<int>(i)); });
  }

  // Typing into a hotkey box picks no entry: the box loses its selection and keeps the text.
  for (QComboBox* combo : findChildren<QComboBox*>()) {
    // textEdited fires for the user's typing but not for text set by the program, so ShowFields
    // and FillHotkeyLists do not set this off. Without the handler ReadFields would pair the old
    // entry's index with the newly typed text.
    connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString& text) {
      if (combo->currentIndex() < 0) {
        return;
      }
      // Taken before the changes below, which clear the text and put it back and so move the
      // cursor to the end. Someone typing in the middle of a word would otherwise be thrown out of
      // place after the first key.
      const int cursor = combo->lineEdit()->cursorPosition();
      const QSignalBlocker blocker(combo);
      // Dropping the selection empties the edit line, so the typed text must be set again after
      // this, not before.
      combo->setCurrentIndex(-1);
      combo->setEditText(text);
      combo->lineEdit()->setCursorPosition(cursor);
    });
  }
}

// Gives either a window ready to be shown or the error that stopped it. On failure the
// half-started window is destroyed on return, without having appeared.
Result<std::unique_ptr<Form1>> Form1::Load(Prompts& prompts, const std::string& gameDirectory) {
  auto window = std::make_unique<Form1>(prompts);
  if (Status failed = window->StartUp(gameDirectory)) {
    return *std::move(failed);
  }
  return window;
}

// The steps depend on each other: the action list needs both game files, the hotkey lists need the
// action list, and ShowFields can pick an entry only from a filled list. The first file that
// cannot be read ends the start, and an empty Status means success.
Status Form1::StartUp(const std::string& gameDirectory) {
  paths_ = MakeGamePaths(gameDirectory, os::PathSeparator());
  Result<MagicRecords> magic = ReadMagicFile(paths_.MagicPath);
  if (!magic) {
    return magic.error();
  }
  Result<SkillRecords> skills = ReadSkillsFile(paths_.SkillsPath);
  if (!skills) {
    return skills.error();
  }
  actions_ = BuildActionList(magic.value(), skills.value());
  FillHotkeyLists();
  // Starts from what the controls show, so a member that LoadSettings leaves alone goes back on
  // screen as it was.
  EditorFields fields = ReadFields();
  LoadSettings(fields, actions_, paths_.IniPath);
  ShowFields(fields);
  return std::nullopt;
}

// Puts the names in the order of actions_, so that item i in a box is actions_[i]. Meant to run
// once per window, since addItems appends and a second call would list the names twice.
void Form1::FillHotkeyLists() {
  QStringList names;
  for (const ActionEntry& entry : actions_) {
    names.push_back(QString::fromStdString(entry.name));
  }
  // The open list is wide enough for the longest name, even where the box is narrower. All eight
  // boxes hold the same names in the same font and style, so the width is measured once.
  int listWidth = -1;
  for (QComboBox* combo : findChildren<QComboBox*>()) {
    const QSignalBlocker blocker(combo);
    // Kept aside because filling the box and then unpicking its entry both overwrite the edit
    // line.
    const QString designText = combo->currentText();
    combo->addItems(names);
    // Adding to an empty list picks its first item; the box is to stay unpicked.
    combo->setCurrentIndex(-1);
    combo->setEditText(designText);
    QAbstractItemView* list = combo->view();
    if (listWidth < 0) {
      // Widest name, plus the scroll bar, plus the list's frame on both sides: with 180, 16 and a
      // frame of 1 that makes 198 pixels. Without the scroll bar's share it would cover the end of
      // the longest names.
      listWidth = list->sizeHintForColumn(0) +
                  combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * list->frameWidth();
    }
    list->setMinimumWidth(listWidth);
  }
}

// Writes the fields into the widgets by way of kBindings, with signals held back so that a load
// does not look like an edit by the user.
void Form1::ShowFields(const EditorFields& fields) {
  for (const Binding& row : kBindings) {
    QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    const QSignalBlocker blocker(control);
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     auto* edit = static_cast<QLineEdit*>(control);
                     edit->setText(QString::fromStdString(fields.*text));
                     // setText leaves the cursor at the end, which would scroll a long value so
                     // that its beginning is hidden.
                     edit->setCursorPosition(0);
                   },
                   [&](int EditorFields::*check) {
                     // Only 1 ticks the box; another number shows as unticked and is read back as
                     // 0.
                     static_cast<QCheckBox*>(control)->setChecked(fields.*check == 1);
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     auto* combo = static_cast<QComboBox*>(control);
                     const HotkeyField& field = fields.*hotkey;
                     // The edit line is an object of its own, so the blocker on the box does not
                     // hold back its signals.
                     const QSignalBlocker editBlocker(combo->lineEdit());
                     // With 40 names in the list, 0 to 39 pick an entry; -1 or 40 picks none and
                     // the stored text is shown instead.
                     const bool picked = field.selection >= 0 && field.selection < combo->count();
                     combo->setCurrentIndex(picked ? field.selection : -1);
                     if (!picked) {
                       // Has to follow setCurrentIndex, because unpicking clears the edit line.
                       // For a picked entry the box has already filled in the name itself.
                       combo->setEditText(QString::fromStdString(field.text));
                     }
                     // The box has no visible place for this value, so it travels as a property
                     // and ReadFields hands it back. Set for picked entries as well, so that
                     // nothing from an earlier load stays behind.
                     combo->setProperty(kKeptValueProperty,
                                        QString::fromStdString(field.keptValue));
                   },
                   [&](SwatchIndex swatch) {
                     Command8_.at(swatch.index)->setColour(fields.Command8.at(swatch.index));
                   },
               },
               row.member);
  }
}

// The reverse of ShowFields: collects what is on screen at this moment, saved or not. No copy of
// the fields is kept in between, so the widgets are the editor's only record of unsaved changes.
EditorFields Form1::ReadFields() const {
  EditorFields fields;
  for (const Binding& row : kBindings) {
    const QWidget* control = findChild<QWidget*>(QLatin1String(row.control));
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     fields.*text = static_cast<const QLineEdit*>(control)->text().toStdString();
                   },
                   [&](int EditorFields::*check) {
                     fields.*check = static_cast<const QCheckBox*>(control)->isChecked() ? 1 : 0;
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     const auto* combo = static_cast<const QComboBox*>(control);
                     // Index, text and kept value go together, as an index of -1 alone would not
                     // tell what the box shows.
                     fields.*hotkey =
                         HotkeyField{combo->currentIndex(), combo->currentText().toStdString(),
                                     combo->property(kKeptValueProperty).toString().toStdString()};
                   },
                   [&](SwatchIndex swatch) {
                     fields.Command8.at(swatch.index) = Command8_.at(swatch.index)->colour();
                   },
               },
               row.member);
  }
  return fields;
}

// Saves what is on screen. A Status that holds a value means failure, and then a message is shown
// while the window stays open with its entries, so the user can try again. Success passes without
// a message.
void Form1::Command3_Click() {
  if (const Status failed = SaveSettings(ReadFields(), actions_, paths_.IniPath)) {
    std::vector<std::string> lines{Sentence(failed->what)};
    if (!failed->path.empty()) {
      // The whole path, unlike in the start-up message, because there is no folder line beside it
      // here.
      lines.push_back("Settings file: " + failed->path);
    }
    if (!failed->reason.empty()) {
      lines.push_back("Reason: " + failed->reason);
    }
    prompts_.ShowMessage(this, Title(), QString::fromStdString(JoinLines(lines, "\r\n")));
  }
}

// Reads the settings file again over the current fields and shows the result, without asking
// first. The game files are not read again; the action list from start-up still applies, so the
// hotkey lists need no refilling.
void Form1::Command2_Click() {
  EditorFields fields = ReadFields();
  LoadSettings(fields, actions_, paths_.IniPath);
  ShowFields(fields);
}

// The 0 given here is what exec() returns in RunEditor, and so the editor's exit status.
void Form1::MenuFileExit_Click() {
  // Ends the event loop at once: no window is asked to close, so nothing is saved or asked.
  QCoreApplication::exit(0);
}

void Form1::MenuAbout_Click() {
  // Without an owner and without blocking this window; a second choice shows the same dialog.
  frmAbout::Open(prompts_);
}

// The row number comes from the loop over kHelp in ConnectHandlers, so it is in range and needs no
// check.
void Form1::Help_Click(std::size_t helpRow) {
  const HelpRow& row = kHelp[helpRow];
  std::vector<std::string> lines;
  for (const char* line : row.lines) {
    if (line != nullptr) {
      lines.emplace_back(line);
    }
  }
  prompts_.ShowMessage(this, QString::fromUtf8(row.title),
                       QString::fromStdString(JoinLines(lines, "\r\n")));
}

// Offers the swatch's present colour as the starting choice. If no colour comes back the swatch
// stays as it is; a chosen one changes only the swatch, and reaches the settings file with the
// next save.
void Form1::Command8_Click(int index) {
  SwatchButton* swatch = Command8_.at(static_cast<std::size_t>(index));
  if (const std::optional<QColor> chosen = prompts_.PickColour(this, ToQColor(swatch->colour()))) {
    swatch->setColour(ToSwatchColour(*chosen));
  }
}

// Needs an application object, since it makes widgets and runs the event loop. The window is owned
// by the local result and so lives until exec() has returned.
int RunEditor(Prompts& prompts, const std::string& gameDirectory, std::ostream& err) {
  Result<std::unique_ptr<Form1>> window = Form1::Load(prompts, gameDirectory);
  if (!window) {
    return ReportStartFailure(prompts, window.error(), gameDirectory, err);
  }
  window.value()->show();
  return QApplication::exec();
}

int RunEditor(Prompts& prompts, std::ostream& err) {
  Result<std::string> directory = os::CurrentDirectory();
  if (!directory) {
    // Without a current directory there is no folder to name, so the empty text makes
    // StartFailureLines leave out that line.
    return ReportStartFailure(prompts, directory.error(), {}, err);
  }
  return RunEditor(prompts, directory.value(), err);
}

}  // namespace zorvia
