/*
 * Drives the settings window with simulated clicks, key presses and menu triggers, then checks the
 * widgets, the recorded prompts and the settings file on disk. GameDir writes a small installation
 * with known contents, Form1Test loads a window from it before each test, and FakePrompts answers
 * the modal boxes so that no test waits for a person. To learn what a save stored, tests call Open
 * again: the further window is loaded from the same directory and so shows the file, not the first
 * window's state. Tests that need control over loading build their own GameDir and FakePrompts
 * instead of using the fixture. Tests that depend on keyboard focus call ShowActive first, because
 * focus needs an active window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "ui/form1.hpp"
#include "ui/frm_about.hpp"
#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Answers the window's modal boxes and records what they were asked.
class FakePrompts : public Prompts {
 public:
  struct Message {
    QString title;
    QString text;
  };
  // Grows with each box in the order shown. Tests that expect exactly one message clear it before
  // the next action.
  std::vector<Message> messages;
  // The colour passed in as the starting choice for each pick, recorded even when the pick is then
  // cancelled.
  std::vector<QColor> coloursOffered;
  std::optional<QColor> colourAnswer;  // nothing: the player cancels

  void ShowMessage(QWidget* /*parent*/, const QString& title, const QString& text) override {
    messages.push_back({title, text});
  }
  // Returns at once with the prepared answer, which stays in force for later picks until a test
  // changes it.
  std::optional<QColor> PickColour(QWidget* /*parent*/, const QColor& initial) override {
    coloursOffered.push_back(initial);
    return colourAnswer;
  }
};

// `count` records of 128 bytes, each with "<prefix> <n>" at `nameOffset`, NUL-padded.
std::string Catalogue(int count, std::size_t nameOffset, const std::string& prefix) {
  // Numbering starts at 1, so record n lies at byte (n - 1) * 128 and its name carries the same n.
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    std::string record(128, '\0');
    // The replaced span is as long as the new text, so the record keeps its 128 bytes. For "Spell
    // 7" that is 5 + 1 + 1 = 7 bytes, written over 7 NULs; a shorter or longer span would shift
    // every later record.
    record.replace(nameOffset, prefix.size() + 1 + std::to_string(n).size(),
                   prefix + " " + std::to_string(n));
    bytes += record;
  }
  return bytes;
}

// Chosen to give the start-up tests one case of each kind: 7 shows as "Spell 7", 1025 as "Skill
// 1", and 4000 matches no action. Keys left out, such as those for the other hotkeys and skills,
// exercise the defaults.
constexpr const char* kIni =
    "[display]\r\nclearview=1\r\nwidth=800\r\nheight=600\r\nscreenshot=12\r\n"
    "[Active Skill Layer]\r\nPickpocket=4\r\n"
    "[hotkeys]\r\nsos_f5=7\r\nsos_shiftf5=1025\r\nsos_f6=4000\r\n"
    "[Chat Colours]\r\ncolour2_red=0\r\nColour2_green=0\r\nColour2_blue=255\r\n";

// A game directory with both catalogues (60 spells, 35 skills) and a settings file.
class GameDir {
 public:
  GameDir() {
    // The two catalogues differ in where the name sits: at byte 4 of a spell record, at byte 0 of
    // a skill record.
    WriteBytes(dir.File("magic.dat"), Catalogue(60, 4, "Spell"));
    WriteBytes(dir.File("skills.dat"), Catalogue(35, 0, "Skill"));
    WriteBytes(ini(), kIni);
  }
  [[nodiscard]] std::string path() const { return dir.path().string(); }
  [[nodiscard]] std::string ini() const { return dir.File("zorvia.ini"); }

  // Public so that tests can remove a single file or put a folder in its place.
  ScratchDir dir;
};

// Gives each test a fresh directory, fresh prompts and a window loaded from them. The window is
// loaded but not shown; a test that needs it on screen shows it itself.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override { window = Open(); }

  // Loads another window on the same directory and the same prompts. It does not touch the
  // fixture's own window, so both can be alive and be compared.
  std::unique_ptr<Form1> Open() {
    Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
    // A non-fatal check, because GoogleTest's ASSERT macros work only in functions returning void.
    // A failed load therefore yields null here.
    EXPECT_TRUE(loaded.ok());
    return loaded ? std::move(loaded.value()) : nullptr;
  }

  template <typename T = QWidget>
  T* Find(const char* name) const {
    // The search is recursive, so a control inside a frame is found by its name alone. The type
    // must match too: menu entries are QAction objects and are not found as a QWidget.
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void ShowActive() const {
    window->show();
    window->activateWindow();
    // Activation is asynchronous, so the call waits for the window system. Keyboard focus and Tab
    // order mean nothing until it has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Declaration order matters: members are destroyed in reverse, so the window goes first, while
  // the prompts it was given and the directory still exist.
  GameDir game;
  FakePrompts prompts;
  std::unique_ptr<Form1> window;
};

// Every control where the window's layout puts it, in twips (15 to a pixel), relative to its
// frame or to the client area.
struct Placement {
  const char* name;
  const char* frame;    // "" for the client area
  const char* caption;  // null where the control shows none of its own
  int left, top, width, height;
};
// The expected look of the window, one row for each control. The values are all multiples of 15,
// so turning them into pixels loses nothing. A control that is added, moved or renamed needs its
// row changed here, and new frames, labels or buttons also change the totals in the test below.
constexpr Placement kLayout[] = {
    {"Frame4", "", "Screenshots", 0, 120, 4815, 615},
    {"Frame2", "", "Skill Priorities", 0, 840, 4815, 4215},
    {"Frame6", "", "UI Effects", 0, 5160, 4815, 615},
    {"Frame1", "", "Clear View", 5040, 120, 3735, 615},
    {"Frame3", "", "Screen Resolution", 5040, 840, 3735, 615},
    {"Frame5", "", "Hotkeys", 5040, 1560, 3255, 3255},
    {"Frame7", "", "Misc.", 5040, 4920, 3735, 615},
    {"Frame8", "", "Chat Colours", 8520, 1680, 1815, 2775},
    {"Command3", "", "Save Changes", 4920, 5640, 1935, 255},
    {"Command2", "", "Revert to Saved Values", 6960, 5640, 1935, 255},
    {"Label1", "Frame1", "Enable Clear Views", 120, 240, 1455, 255},
    {"ClearViewHelp", "Frame1", "More Information", 1680, 240, 1335, 255},
    {"CVCheck", "Frame1", "Check1", 3240, 240, 255, 255},
    {"Label2", "Frame2", "Pickpocket", 120, 240, 1575, 255},
    {"Label3", "Frame2", "Telekenesis", 120, 600, 1695, 255},
    {"Label16", "Frame2", "Carpentry", 120, 960, 1335, 255},
    {"Label5", "Frame2", "Mana Thief", 120, 1320, 1695, 255},
    {"Label11", "Frame2", "Alchemy", 120, 1680, 1815, 255},
    {"Label12", "Frame2", "Cooking", 120, 2040, 1575, 255},
    {"Label6", "Frame2", "Animal Taming", 120, 2400, 1335, 255},
    {"Label7", "Frame2", "Healing", 120, 2760, 1335, 255},
    {"Label8", "Frame2", "Berserker", 120, 3120, 1335, 255},
    {"Label9", "Frame2", "Stealth", 120, 3480, 1335, 255},
    {"Label10", "Frame2", "Snooping", 120, 3840, 1335, 255},
    {"Label17", "Frame2", "Lumberjacking", 2520, 240, 1335, 255},
    {"Label18", "Frame2", "Animal Lore", 2520, 600, 1215, 255},
    {"Label19", "Frame2", "Trading", 2520, 960, 1215, 255},
    {"Label20", "Frame2", "Goldsmithing", 2520, 1320, 1215, 255},
    {"Label21", "Frame2", "Scribery", 2520, 1680, 1215, 255},
    {"Label22", "Frame2", "Fishing", 2520, 2040, 1215, 255},
    {"Label23", "Frame2", "Farming", 2520, 2400, 1215, 255},
    {"Label13", "Frame2", "Mining", 2520, 2760, 1335, 255},
    {"Label14", "Frame2", "Blacksmithing", 2520, 3120, 1335, 255},
    {"Label15", "Frame2", "Enchanting", 2520, 3480, 1335, 255},
    {"Text1", "Frame2", nullptr, 1560, 240, 735, 285},
    {"Text2", "Frame2", nullptr, 1560, 600, 735, 285},
    {"Text15", "Frame2", nullptr, 1560, 960, 735, 285},
    {"Text4", "Frame2", nullptr, 1560, 1320, 735, 285},
    {"Text5", "Frame2", nullptr, 1560, 1680, 735, 285},
    {"Text6", "Frame2", nullptr, 1560, 2040, 735, 285},
    {"Text7", "Frame2", nullptr, 1560, 2400, 735, 285},
    {"Text8", "Frame2", nullptr, 1560, 2760, 735, 285},
    {"Text9", "Frame2", nullptr, 1560, 3120, 735, 285},
    {"Text10", "Frame2", nullptr, 1560, 3480, 735, 285},
    {"Text11", "Frame2", nullptr, 1560, 3840, 735, 285},
    {"Text16", "Frame2", nullptr, 3960, 240, 735, 285},
    {"Text17", "Frame2", nullptr, 3960, 600, 735, 285},
    {"Text18", "Frame2", nullptr, 3960, 960, 735, 285},
    {"Text19", "Frame2", nullptr, 3960, 1320, 735, 285},
    {"Text20", "Frame2", nullptr, 3960, 1680, 735, 285},
    {"Text21", "Frame2", nullptr, 3960, 2040, 735, 285},
    {"Text22", "Frame2", nullptr, 3960, 2400, 735, 285},
    {"Text12", "Frame2", nullptr, 3960, 2760, 735, 285},
    {"Text13", "Frame2", nullptr, 3960, 3120, 735, 285},
    {"Text14", "Frame2", nullptr, 3960, 3480, 735, 285},
    {"Command1", "Frame2", "More Information", 2880, 3840, 1335, 255},
    {"Text3", "Frame3", nullptr, 120, 240, 615, 285},
    {"Label4", "Frame3", "X", 840, 240, 135, 255},
    {"Text23", "Frame3", nullptr, 1080, 240, 615, 285},
    {"Command4", "Frame3", "More Information", 1920, 240, 1335, 255},
    {"Label24", "Frame4", "Current screenshot number", 120, 240, 1935, 255},
    {"Text24", "Frame4", nullptr, 2280, 240, 615, 285},
    {"Command5", "Frame4", "More Information", 3120, 240, 1335, 255},
    {"Label25", "Frame5", "F5", 120, 240, 735, 255},
    {"Label26", "Frame5", "Shift-F5", 120, 600, 855, 255},
    {"Label27", "Frame5", "F6", 120, 960, 855, 255},
    {"Label28", "Frame5", "Shift-F6", 120, 1320, 855, 255},
    {"Label29", "Frame5", "F7", 120, 1680, 975, 255},
    {"Label30", "Frame5", "Shift-F7", 120, 2040, 975, 255},
    {"Label31", "Frame5", "F8", 120, 2400, 975, 255},
    {"Label32", "Frame5", "Shift-F8", 120, 2760, 975, 255},
    {"Combo1", "Frame5", nullptr, 1080, 240, 1935, 315},
    {"Combo2", "Frame5", nullptr, 1080, 600, 1935, 315},
    {"Combo3", "Frame5", nullptr, 1080, 960, 1935, 315},
    {"Combo4", "Frame5", nullptr, 1080, 1320, 1935, 315},
    {"Combo5", "Frame5", nullptr, 1080, 1680, 1935, 315},
    {"Combo6", "Frame5", nullptr, 1080, 2040, 1935, 315},
    {"Combo7", "Frame5", nullptr, 1080, 2400, 1935, 315},
    {"Combo8", "Frame5", nullptr, 1080, 2760, 1935, 315},
    {"Label33", "Frame6", "Fading", 240, 240, 735, 255},
    {"FadeCheck", "Frame6", "Check1", 1080, 240, 255, 255},
    {"Label34", "Frame6", "Smooth Scrolling", 1440, 240, 1335, 255},
    {"ScrollCheck", "Frame6", "Check2", 2760, 240, 255, 255},
    {"Command6", "Frame6", "More Information", 3240, 240, 1335, 255},
    {"Label35", "Frame7", "Super3D", 120, 240, 735, 255},
    {"Super3DCheck", "Frame7", "Check1", 960, 240, 255, 255},
    {"Command7", "Frame7", "More Information", 1680, 240, 1335, 255},
    {"Label42", "Frame8", "Not Sure", 120, 240, 855, 255},
    {"Label36", "Frame8", "Misc Info", 120, 600, 1215, 255},
    {"Label37", "Frame8", "Yells", 120, 960, 975, 255},
    {"Label38", "Frame8", "Broadcast", 120, 1320, 855, 255},
    {"Label39", "Frame8", "Guild Chat", 120, 1680, 975, 255},
    {"Label40", "Frame8", "Tells", 120, 2040, 975, 255},
    {"Label41", "Frame8", "Whisper", 120, 2400, 975, 255},
    {"Command8_0", "Frame8", nullptr, 1080, 240, 615, 255},
    {"Command8_1", "Frame8", nullptr, 1080, 600, 615, 255},
    {"Command8_2", "Frame8", nullptr, 1080, 960, 615, 255},
    {"Command8_3", "Frame8", nullptr, 1080, 1320, 615, 255},
    {"Command8_4", "Frame8", nullptr, 1080, 1680, 615, 255},
    {"Command8_5", "Frame8", nullptr, 1080, 2040, 615, 255},
    {"Command8_6", "Frame8", nullptr, 1080, 2400, 615, 255},
};

// Tries the widget classes in turn, since Qt keeps a group box's caption in title() and the
// others' in text(). Check boxes and push buttons share the QAbstractButton branch. Anything else,
// such as an edit field or a combo box, gives an empty string.
QString CaptionOf(const QWidget* control) {
  if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
    return frame->title();
  }
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->text();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    return button->text();
  }
  return {};
}

TEST_F(Form1Test, EveryControlHasItsPlaceSizeAndCaption) {
  const QWidget* client = window->centralWidget();
  EXPECT_EQ(client->size(), QSize(700, 402));
  for (const Placement& row : kLayout) {
    SCOPED_TRACE(row.name);
    const QWidget* control = Find(row.name);
    // Find has already recorded the failure, so skipping the row lets the remaining rows still be
    // checked.
    if (control == nullptr) {
      continue;
    }
    const QWidget* parent = *row.frame != '\0' ? Find(row.frame) : client;
    // Checked before the geometry because Qt gives positions relative to the parent: the same
    // numbers under another parent would be another place.
    EXPECT_EQ(control->parentWidget(), parent);
    // Text1, for example, is 1560, 240, 735, 285 in twips, which is a 49 by 19 pixel field at
    // (104, 16) inside Frame2.
    EXPECT_EQ(control->geometry(),
              QRect(row.left / 15, row.top / 15, row.width / 15, row.height / 15));
    if (row.caption != nullptr) {
      EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.caption));
    }
    EXPECT_TRUE(control->isEnabled());
  }
  // Nothing else sits in the window: 8 frames, 42 labels, 4 check boxes, 8 buttons, 7 swatches.
  EXPECT_EQ(client->findChildren<QGroupBox*>().size(), 8);
  EXPECT_EQ(client->findChildren<QLabel*>().size(), 42);
  EXPECT_EQ(client->findChildren<QAbstractButton*>().size(), 4 + 8 + 7);

  // Labels lie beneath the control beside them: Text5 is drawn over the end of Label11.
  const QWidget* text5 = Find("Text5");
  // Label11 reaches from 120 to 1935 twips while Text5 starts at 1560, so they overlap by 25
  // pixels. The probed point lies in both, and childAt returns the topmost widget, which depends
  // on the stacking order of the siblings.
  EXPECT_EQ(Find("Frame2")->childAt(text5->geometry().topLeft() + QPoint(2, 2)), text5);
}

TEST_F(Form1Test, WindowHasFixedSizeCaptionAndMenus) {
  ShowActive();
  EXPECT_EQ(window->windowTitle(), "Zorvia Utilities");
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

  std::vector<QString> bar;
  for (const QAction* item : window->menuBar()->actions()) {
    bar.push_back(item->objectName() + ":" + item->text());
  }
  // Order counts here, and each entry pairs object name with visible text, so renaming either one
  // fails the test.
  EXPECT_THAT(bar, ElementsAreArray({QString("MenuFile:File"), QString("MenuAbout:About")}));
  // MenuAbout has no submenu: it is a plain action in the menu bar that opens the dialog directly
  // when triggered.
  EXPECT_EQ(Find<QAction>("MenuAbout")->menu(), nullptr);
  std::vector<QString> file;
  for (const QAction* item : Find<QMenu>("MenuFile")->actions()) {
    file.push_back(item->objectName() + ":" + item->text());
    EXPECT_TRUE(item->shortcut().isEmpty());
  }
  EXPECT_THAT(file, ElementsAreArray({QString("MenuFileSave:Save"),
                                      QString("MenuFileRevert:Revert to Saved"),
                                      QString("MenuFileExit:Exit")}));
}

TEST_F(Form1Test, ControlsCarryTheNamesOfTheirLabels) {
  // A sample with the less obvious cases. The check box CVCheck has the caption "Check1" but
  // carries its label's text as accessible name, and the two resolution fields have only an "X"
  // between them, so their names come from no label.
  const std::pair<const char*, const char*> cases[] = {
      {"Text1", "Pickpocket"},
      {"Text15", "Carpentry"},
      {"Text3", "Screen width"},
      {"Text23", "Screen height"},
      {"Text24", "Current screenshot number"},
      {"Combo2", "Shift-F5"},
      {"CVCheck", "Enable Clear Views"},
      {"ScrollCheck", "Smooth Scrolling"},
      {"Command8_0", "Not Sure"},
      {"Command8_6", "Whisper"},
  };
  for (const auto& [control, name] : cases) {
    EXPECT_EQ(Find(control)->accessibleName(), QString::fromUtf8(name)) << control;
  }
}

TEST_F(Form1Test, TabVisitsTheControlsInTabNumberOrder) {
  // Tab order follows neither position nor creation by frame: Text15 is third in its column, yet
  // is reached only after Text14. The list holds 51 controls plus the first one again, which
  // proves that Tab wraps round.
  const char* const expected[] = {
      "ClearViewHelp", "CVCheck",    "Text1",      "Text2",        "Text4",       "Text5",
      "Text6",         "Text7",      "Text8",      "Text9",        "Text10",      "Text11",
      "Text12",        "Text13",     "Text14",     "Text15",       "Text16",      "Text17",
      "Text18",        "Text19",     "Text20",     "Text21",       "Text22",      "Command1",
      "Command2",      "Command3",   "Text3",      "Text23",       "Command4",    "Text24",
      "Command5",      "Combo1",     "Combo2",     "Combo3",       "Combo4",      "Combo5",
      "Combo6",        "Combo7",     "Combo8",     "FadeCheck",    "ScrollCheck", "Command6",
      "Super3DCheck",  "Command7",   "Command8_0", "Command8_1",   "Command8_2",  "Command8_3",
      "Command8_4",    "Command8_5", "Command8_6", "ClearViewHelp"};
  ShowActive();
  std::vector<QString> visited;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Recorded before Tab is pressed, so the first entry also checks which control has the focus
    // when the window opens.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The text field of a hotkey box has the focus on the box's behalf.
    while (focus->objectName().isEmpty() && focus->parentWidget() != nullptr) {
      focus = focus->parentWidget();
    }
    visited.push_back(focus->objectName());
    // Sent to the real focus widget, which may be a combo box's inner text field, not to the named
    // ancestor found above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_THAT(visited,
              ElementsAreArray(std::vector<QString>(std::begin(expected), std::end(expected))));
}

TEST_F(Form1Test, StartUpShowsTheStoredSettings) {
  EXPECT_EQ(Find<QLineEdit>("Text1")->text(), "4");
  // The settings file has no entry for this skill, and a missing one shows as "strange" rather
  // than as an empty field or a zero.
  EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "strange");
  EXPECT_EQ(Find<QLineEdit>("Text3")->text(), "800");
  EXPECT_TRUE(Find<QCheckBox>("CVCheck")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("FadeCheck")->isChecked());

  for (int i = 1; i <= 8; ++i) {
    // One "(none)" entry, 60 spells and 35 skills make 96.
    EXPECT_EQ(Find<QComboBox>(("Combo" + std::to_string(i)).c_str())->count(), 96);
  }
  const auto* f5 = Find<QComboBox>("Combo1");
  // Index 0 is "(none)", so spell n has index n and skill n has index 60 + n: "Skill 35" is the
  // last, at 95.
  EXPECT_EQ(f5->currentIndex(), 7);
  EXPECT_EQ(f5->currentText(), "Spell 7");
  EXPECT_EQ(f5->itemText(0), "(none)");
  EXPECT_EQ(f5->itemText(95), "Skill 35");
  EXPECT_EQ(Find<QComboBox>("Combo2")->currentText(), "Skill 1");
  EXPECT_EQ(Find<QComboBox>("Combo4")->currentIndex(), 0);  // a missing key is "(none)"

  // A stored hotkey that is no action shows as read, with nothing picked, and survives a save.
  const auto* f6 = Find<QComboBox>("Combo3");
  EXPECT_EQ(f6->currentIndex(), -1);
  EXPECT_EQ(f6->currentText(), "4000");
  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  EXPECT_TRUE(prompts.messages.empty());
  // Read through a second window, so the value has made the trip to the file and back. The number
  // is accepted on saving although it names no action; the text "Nothing Such" in
  // FailedSaveIsReported is refused.
  EXPECT_EQ(Open()->ReadFields().Combo3.text, "4000");

  // Swatches: the "_blue" entry is the red byte, so Yells shows pure red; the others are black.
  EXPECT_EQ(Find<SwatchButton>("Command8_2")->colour(), 0x000000FFU);
  EXPECT_EQ(Find<SwatchButton>("Command8_0")->colour(), 0U);
  EXPECT_EQ(ToQColor(0x000000FFU), QColor(255, 0, 0));
  // The lowest byte is red, then green, then blue: (1, 2, 3) becomes 0x00030201. The line above
  // checks the opposite direction.
  EXPECT_EQ(ToSwatchColour(QColor(1, 2, 3)), 0x00030201U);
}

// Save and revert, each through its button and through its menu item.
struct CommandCase {
  const char* save;
  const char* revert;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// CommandCase. It makes a failing case print its two names.
void PrintTo(const CommandCase& commands, std::ostream* out) {
  *out << commands.save << ", " << commands.revert;
}
class SaveRevertTest : public Form1Test, public ::testing::WithParamInterface<CommandCase> {
 protected:
  void Run(const char* name) {
    // Searches directly instead of through Find, which would report a failure when the name
    // belongs to a menu action. Not finding a button is the normal way to reach the other branch.
    if (auto* button = window->findChild<QPushButton*>(QLatin1String(name))) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      Find<QAction>(name)->trigger();
    }
  }
};

TEST_P(SaveRevertTest, SaveWritesTheFieldsAndRevertReadsThemBack) {
  auto* pickpocket = Find<QLineEdit>("Text1");
  // Selecting everything first makes the typed text replace the old "4"; otherwise the digits
  // would be added to it.
  pickpocket->selectAll();
  QTest::keyClicks(pickpocket, "42");
  QTest::mouseClick(Find("FadeCheck"), Qt::LeftButton);
  Run(GetParam().save);
  EXPECT_TRUE(prompts.messages.empty());
  // Taken from a freshly loaded window, so it holds what is in the file. It is also the reference
  // for the revert below.
  const EditorFields saved = Open()->ReadFields();
  EXPECT_EQ(saved.Text1, "42");
  EXPECT_EQ(saved.FadeCheck, 1);
  // Either spelling of the key is accepted, since only the stored value matters here.
  EXPECT_THAT(ReadBytes(game.ini()), AnyOf(HasSubstr("Pickpocket=42"), HasSubstr("pickpocket=42")));

  pickpocket->selectAll();
  QTest::keyClicks(pickpocket, "7");
  QTest::mouseClick(Find("CVCheck"), Qt::LeftButton);
  Run(GetParam().revert);
  EXPECT_EQ(pickpocket->text(), "42");
  // Compares the whole set of fields, so the check box toggled above must be back as well, not
  // just the text.
  EXPECT_EQ(window->ReadFields(), saved);
}

INSTANTIATE_TEST_SUITE_P(ButtonsAndMenu, SaveRevertTest,
                         ::testing::Values(CommandCase{"Command3", "Command2"},
                                           CommandCase{"MenuFileSave", "MenuFileRevert"}),
                         [](const ::testing::TestParamInfo<CommandCase>& param) {
                           // Becomes part of the test's name, so each save name must be unique and
                           // made of letters, digits and underscores only.
                           return std::string(param.param.save);
                         });

TEST_F(Form1Test, TypingInAHotkeyLeavesNoSelectionAndPickingGivesOne) {
  ShowActive();
  auto* combo = Find<QComboBox>("Combo1");
  combo->setFocus();
  combo->lineEdit()->setCursorPosition(5);  // "Spell| 7"
  // One typed character is enough to turn the picked "Spell 7" into free text: the index drops to
  // -1, and the cursor moves from 5 to 6 instead of jumping to an end.
  QTest::keyClicks(combo->lineEdit(), "X");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->currentText(), "SpellX 7");
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 6);
  // Leaving the field must not match the text to an entry or restore the old one.
  QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(combo->currentIndex(), -1);

  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  // Row 61 is the first skill, after "(none)" and 60 spells.
  const QModelIndex item = list->model()->index(61, 0);
  // The list is longer than its popup shows, so the row must be brought into view before its
  // rectangle is a place that can be clicked. That rectangle is in viewport coordinates, hence the
  // click on the viewport.
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
  EXPECT_EQ(combo->currentIndex(), 61);
  EXPECT_EQ(combo->currentText(), "Skill 1");
  EXPECT_EQ(window->ReadFields().Combo1.selection, 61);
}

TEST_F(Form1Test, HelpButtonsShowTheirBoxes) {
  struct HelpCase {
    const char* button;
    const char* title;
    const char* text;
  };
  const HelpCase cases[] = {
      {"ClearViewHelp", "Clear Views",
       "Clear Views:\r\nWhen enabled, this causes holes in the map [void] to be replaced with "
       "black squares as opposed to causing the blurring effect.\r\n(This option has no effect "
       "during times of darkness.)"},
      {"Command1", "Skill Priorities",
       "Skill Priorities:\r\nThis sets the order of the skills in your skills list.\r\nThe "
       "number represents the number of times you have used the skill, the higher the number, "
       "the higher in the list that skill appears.\r\nThis can be used to set your more used "
       "skills higher for convienience.\r\nI am not certain that this works any longer."},
      {"Command4", "Screen Resolution",
       "Screen Resolution:\r\nAllows you to change the screen resolution which Zorvia runs "
       "at.\r\n(This is a totally pointless option as setting the screen size larger does "
       "nothing useful. Perhaps someone will figure out something useful to do with this.)"},
      {"Command5", "Current Screenshot Number",
       "Screenshot number:\r\nThis sets the number of the last screenshot taken. Changing this "
       "number will allow you to overwrite or start over the number of your screenshots.\r\n(e.g. "
       "If your the last screenshot you took was ss5.vsp, the number would be '5'. Changing it "
       "to 10 would make the next screenshot you took ss11.vsp.)"},
      {"Command6", "UI Effects",
       "UI Effects:\r\nThis sets whether you want the fading and scrolling effects on the new "
       "user interface."},
      {"Command7", "Super3D",
       "Super3D:\r\nVok's *cough*worthless*cough* messing around with some 3D effects with "
       "Zorvia."},
  };
  for (const HelpCase& help : cases) {
    // Without this the count below would also include the boxes of the buttons tried before.
    prompts.messages.clear();
    QTest::mouseClick(Find(help.button), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1U) << help.button;
    EXPECT_EQ(prompts.messages[0].title, QString::fromUtf8(help.title));
    // Compared exactly, with the \r\n line ends and the wording of each text as they stand.
    EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8(help.text));
  }
}

TEST_F(Form1Test, ColourPickKeepsAConfirmedColourAndExitSavesNothing) {
  const std::string before = ReadBytes(game.ini());
  auto* yells = Find<SwatchButton>("Command8_2");
  // Cancelling comes first: the second pick is then offered the unchanged red again, which is why
  // the recorded list below holds the same colour twice.
  prompts.colourAnswer = std::nullopt;  // cancelled
  QTest::mouseClick(yells, Qt::LeftButton);
  EXPECT_EQ(yells->colour(), 0x000000FFU);

  prompts.colourAnswer = QColor(0x10, 0x20, 0x30);
  QTest::mouseClick(yells, Qt::LeftButton);
  EXPECT_THAT(prompts.coloursOffered, ElementsAreArray({QColor(255, 0, 0), QColor(255, 0, 0)}));
  // 0x10 red, 0x20 green and 0x30 blue are packed with red lowest, giving 0x00302010.
  EXPECT_EQ(yells->colour(), 0x00302010U);
  EXPECT_EQ(Find<SwatchButton>("Command8_1")->colour(), 0U);

  // Exit ends the event loop at once, asking and saving nothing and closing no window.
  window->show();
  // The trigger is queued so that it runs inside exec(). Triggered directly, it would ask the
  // application to quit before any loop is running, which has no effect, and exec() would then
  // wait forever.
  QMetaObject::invokeMethod(
      window.get(), [this] { Find<QAction>("MenuFileExit")->trigger(); }, Qt::QueuedConnection);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(window->isVisible());
  // The picked colour is still unsaved at this point, so an unchanged file shows that leaving did
  // not write it.
  EXPECT_EQ(ReadBytes(game.ini()), before);
  EXPECT_TRUE(prompts.messages.empty());

  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  // Only the explicit save stores the colour. The array index is the number at the end of the
  // swatch's name, here Command8_2.
  EXPECT_EQ(Open()->ReadFields().Command8[2], 0x00302010U);
}

TEST_F(Form1Test, AboutOpensOneDialogThatBlocksNothing) {
  ShowActive();
  Find<QAction>("MenuAbout")->trigger();
  Find<QAction>("MenuAbout")->trigger();
  std::vector<frmAbout*> dialogs;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Counts only visible dialogs, so a second one opened by the second trigger would make the
    // size 2.
    if (auto* about = qobject_cast<frmAbout*>(top); about != nullptr && about->isVisible()) {
      dialogs.push_back(about);
    }
  }
  ASSERT_EQ(dialogs.size(), 1U);
  // With no parent the dialog is a top-level window of its own and not owned by the editor window.
  EXPECT_EQ(dialogs[0]->parentWidget(), nullptr);
  EXPECT_FALSE(dialogs[0]->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  dialogs[0]->close();
  // No event loop runs here, so a deletion deferred by closing would stay pending. Delivering it
  // now keeps the dialog from lingering into later tests, one of which expects no top-level widget
  // at all.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StartUpFailure, MissingCatalogueIsReportedAndNoWindowOpens) {
  struct Case {
    const char* file;
    bool asFolder;  // a folder where the file should be: unreadable even for root
  };
  for (const Case& broken :
       {Case{"magic.dat", false}, Case{"skills.dat", false}, Case{"magic.dat", true}}) {
    SCOPED_TRACE(broken.file);
    // Built anew for each case, so that damage done to one catalogue does not carry over to the
    // next.
    GameDir game;
    std::filesystem::remove(game.dir.File(broken.file));
    if (broken.asFolder) {
      std::filesystem::create_directory(game.dir.File(broken.file));
    }
    FakePrompts prompts;
    std::ostringstream err;
    // The return value 1 is the failure status. Nothing here runs or ends an event loop, so the
    // call has to come back by itself.
    EXPECT_EQ(RunEditor(prompts, game.path(), err), 1);
    ASSERT_EQ(prompts.messages.size(), 1U);
    const QString text = prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].title, "Zorvia Utilities");
    EXPECT_TRUE(text.contains(broken.file)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(game.path())));
    EXPECT_TRUE(text.contains("installation directory"));
    EXPECT_TRUE(text.contains(broken.asFolder ? "directory" : "No such file"));
    // The same report goes to the error stream with plain line feeds and one more at the end. The
    // copy is needed because replace() changes the string it is called on.
    EXPECT_EQ(QString::fromStdString(err.str()), QString(text).replace("\r\n", "\n") + "\n");
    // Includes hidden widgets, so it also fails if a window was created and merely not shown, or
    // if an earlier test left one behind.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  }
}

TEST_F(Form1Test, FailedSaveIsReported) {
  // A hotkey text that names no action refuses the save and leaves the file as it was.
  const std::string before = ReadBytes(game.ini());
  auto* f5 = Find<QComboBox>("Combo1");
  f5->lineEdit()->selectAll();
  QTest::keyClicks(f5->lineEdit(), "Nothing Such");
  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(prompts.messages[0].title, "Zorvia Utilities");
  EXPECT_TRUE(prompts.messages[0].text.contains("Nothing Such"));
  EXPECT_EQ(ReadBytes(game.ini()), before);

  // A folder where the settings file should be cannot be written, even by root.
  QTest::mouseClick(Find("Command2"), Qt::LeftButton);
  std::filesystem::remove(game.ini());
  std::filesystem::create_directory(game.ini());
  prompts.messages.clear();
  Find<QAction>("MenuFileSave")->trigger();
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(prompts.messages[0].title, "Zorvia Utilities");
  EXPECT_TRUE(prompts.messages[0].text.contains("Could not save"));
  EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromStdString(game.ini())));
}

// Every caption fits its control in the window's font; registered once as is and once on a
// display scaled by two.
TEST(FontFit, EveryCaptionFitsItsControl) {
  // The order of these three locals makes the window go before the prompts and the directory it
  // was loaded with.
  GameDir game;
  FakePrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
  ASSERT_TRUE(loaded.ok());
  Form1& window = *loaded.value();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // An unset variable counts as 1. The check confirms that the scaling took effect; the sizes
  // measured below are in device-independent pixels, so the same limits apply at both scales.
  const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), scale);

  for (const QLabel* label : window.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics metrics = label->fontMetrics();
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    EXPECT_LE(metrics.height(), label->height());
  }
  for (const QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text().isEmpty()) {
      continue;  // a swatch
    }
    SCOPED_TRACE(button->text().toStdString());
    QStyleOptionButton option;
    option.initFrom(button);
    // The style decides how much of the button is left for its caption, so the limit is that inner
    // rectangle, with the style's margin added to the text, and not the button's full width.
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + margin, contents.width());
    EXPECT_LE(button->fontMetrics().height(), contents.height());
  }
  for (const QGroupBox* frame : window.findChildren<QGroupBox*>()) {
    SCOPED_TRACE(frame->title().toStdString());
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    // initFrom does not fill in the title, and without it the style would measure a label of no
    // width, which fits anywhere.
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, frame);
    EXPECT_LE(title.right(), frame->width());
    // The first row starts at 240 twips, so a title may reach down to pixel 16 at most.
    EXPECT_LE(title.bottom(), 240 / 15);  // above the frame's first row of controls
  }
  for (const QLineEdit* text : window.findChildren<QLineEdit*>()) {
    // The search also reaches the text fields inside the combo boxes. An ordinary field is 285
    // twips or 19 pixels high, so the font may be at most 15 pixels high.
    EXPECT_LE(text->fontMetrics().height() + 4, text->height()) << text->objectName().toStdString();
  }
}

// Every hotkey box opens a list wide enough for its longest name, as measured in that box's own
// list, although the width is measured only once for all eight.
TEST_F(Form1Test, HotkeyListsFitTheLongestName) {
  for (const QComboBox* combo : window->findChildren<QComboBox*>()) {
    SCOPED_TRACE(combo->objectName().toStdString());
    const QAbstractItemView* list = combo->view();
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i) {
      longest = std::max(longest, list->fontMetrics().horizontalAdvance(combo->itemText(i)));
    }
    // The width is the widest entry as the list lays it out, plus a vertical scroll bar and the
    // frame on both sides, so the bar does not cover the end of a name.
    EXPECT_EQ(list->minimumWidth(),
              list->sizeHintForColumn(0) +
                  combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * list->frameWidth());
    // Checks against a plain text measurement as well, which does not rely on the list's own size
    // hint.
    EXPECT_GT(list->minimumWidth(), longest);
  }
}

// Building the window leaves the application's font, which message boxes and the colour dialog
// use, as it was.
TEST(Form1Font, ApplicationFontStaysAsItWas) {
  const QFont before = QGuiApplication::font();
  GameDir game;
  FakePrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(QGuiApplication::font(), before);
  // Shows that the window really uses a font of its own; without this, the check above would also
  // pass if no font were set at all.
  EXPECT_NE(loaded.value()->font(), before);
}

}  // namespace
}  // namespace zorvia
