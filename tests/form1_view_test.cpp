#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/form1_layout.hpp"
#include "game_dir.hpp"
#include "recording_prompts.hpp"
#include "test_support.hpp"
#include "ui/about_view.hpp"
#include "ui/form1_view.hpp"
#include "ui/look.hpp"
#include "ui/qt_app.hpp"
#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAreArray;
using testing::GameDir;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

using FakePrompts = testing::RecordingPrompts<QWidget*>;

// A recorded box's title and text, as the window shows them.
template <typename Record>
QString Title(const Record& record) {
  if constexpr (requires { record.choice; }) {
    return QString::fromStdString(record.choice.message.title);
  } else {
    return QString::fromStdString(record.message.title);
  }
}
template <typename Record>
QString Text(const Record& record) {
  if constexpr (requires { record.choice; }) {
    return QString::fromStdString(record.choice.message.Text());
  } else {
    return QString::fromStdString(record.message.Text());
  }
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override { window = Open(); }

  std::unique_ptr<Form1> Open() {
    Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
    EXPECT_TRUE(loaded.ok());
    return loaded ? std::move(loaded.value()) : nullptr;
  }

  template <typename T = QWidget>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void ShowActive() const {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  GameDir game;
  FakePrompts prompts;
  std::unique_ptr<Form1> window;
};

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
  for (const form1::ControlRow& row : form1::Controls()) {
    SCOPED_TRACE(row.name);
    const QWidget* control = Find(row.name);
    if (control == nullptr) {
      continue;
    }
    const QWidget* parent = row.frame != nullptr ? Find(row.frame) : client;
    EXPECT_EQ(control->parentWidget(), parent);
    EXPECT_EQ(control->geometry(),
              QRect(row.left / 15, row.top / 15, row.width / 15, row.height / 15));
    const bool showsCaption = row.kind == form1::Kind::Frame || row.kind == form1::Kind::Label ||
                              row.kind == form1::Kind::Button || row.kind == form1::Kind::Check;
    if (showsCaption) {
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
  EXPECT_EQ(Find("Frame2")->childAt(text5->geometry().topLeft() + QPoint(2, 2)), text5);
}

TEST_F(Form1Test, WindowHasFixedSizeCaptionAndMenus) {
  ShowActive();
  EXPECT_EQ(window->windowTitle(), "Zorvia Utilities");
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

  std::vector<QString> bar;
  for (const QAction* item : window->menuBar()->actions()) {
    bar.push_back(item->objectName() + ":" + item->text());
  }
  EXPECT_THAT(bar, ElementsAreArray({QString("MenuFile:File"), QString("MenuAbout:About")}));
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

// The objects a screen reader is told label `control`.
std::vector<const QObject*> LabelsOf(QWidget* control) {
  std::vector<const QObject*> labels;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  EXPECT_NE(accessible, nullptr);
  if (accessible != nullptr) {
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
      labels.push_back(label->object());
    }
  }
  return labels;
}

TEST_F(Form1Test, EveryLabelReachesAssistiveTechnologyAsTheLabelOfItsControl) {
  int labelled = 0;
  for (const form1::ControlRow& row : form1::Controls()) {
    if (row.kind != form1::Kind::Label || row.names == nullptr) {
      continue;
    }
    SCOPED_TRACE(row.name);
    auto* label = Find<QLabel>(row.name);
    QWidget* control = Find(row.names);
    EXPECT_EQ(label->buddy(), control);
    EXPECT_THAT(LabelsOf(control), ::testing::Contains(label));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
              QString::fromUtf8(row.caption));
    ++labelled;
  }
  // 21 skill fields, the screenshot number, 4 check boxes, 8 hotkeys and 7 swatches.
  EXPECT_EQ(labelled, 21 + 1 + 4 + 8 + 7);

  // The size fields have no label of their own: their frame labels them, and "X" labels neither.
  for (const char* size : {"Text3", "Text23"}) {
    EXPECT_THAT(LabelsOf(Find(size)), ElementsAreArray({static_cast<QObject*>(Find("Frame3"))}))
        << size;
  }
}

// Enter and keypad Enter press the push button that has the focus, as Space does; elsewhere they
// do nothing, for the window has no default button.
TEST_F(Form1Test, EnterPressesTheFocusedPushButtonOnly) {
  struct Case {
    const char* control;
    Qt::Key key;
    std::size_t messages;  // help boxes shown
    std::size_t colours;   // colour dialogs opened
  };
  const Case cases[] = {
      {"Command1", Qt::Key_Return, 1, 0},   {"ClearViewHelp", Qt::Key_Enter, 1, 0},
      {"Command8_2", Qt::Key_Return, 0, 1}, {"Command8_6", Qt::Key_Enter, 0, 1},
      {"Text1", Qt::Key_Return, 0, 0},      {"CVCheck", Qt::Key_Enter, 0, 0},
      {"Combo1", Qt::Key_Return, 0, 0},
  };
  ShowActive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    prompts.messages.clear();
    prompts.coloursOffered.clear();
    QWidget* control = Find(c.control);
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(prompts.messages.size(), c.messages);
    EXPECT_EQ(prompts.coloursOffered.size(), c.colours);
  }
  EXPECT_TRUE(Find<QCheckBox>("CVCheck")->isChecked());  // as loaded: Enter ticks nothing

  // "Save Changes" and "Revert to Saved Values" by Enter.
  auto* pickpocket = Find<QLineEdit>("Text1");
  pickpocket->setText("42");
  Find("Command3")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(Open()->ReadFields().Text1, "42");
  pickpocket->setText("7");
  Find("Command2")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(pickpocket->text(), "42");
}

// Whether each of the four sides of `image` has, within `depth` pixels of the middle of that
// edge, both a black and a white pixel: a two-tone ring that shows on any colour.
bool HasTwoToneRing(const QImage& image, int depth) {
  const int midX = image.width() / 2;
  const int midY = image.height() / 2;
  const auto side = [&](const std::function<QPoint(int)>& at) {
    bool black = false;
    bool white = false;
    for (int i = 0; i < depth; ++i) {
      const QRgb pixel = image.pixel(at(i)) & 0xFFFFFFU;
      black = black || pixel == 0x000000U;
      white = white || pixel == 0xFFFFFFU;
    }
    return black && white;
  };
  return side([&](int i) { return QPoint(i, midY); }) &&
         side([&](int i) { return QPoint(image.width() - 1 - i, midY); }) &&
         side([&](int i) { return QPoint(midX, i); }) &&
         side([&](int i) { return QPoint(midX, image.height() - 1 - i); });
}

TEST_F(Form1Test, FocusedSwatchesAndCheckBoxesShowAClearRing) {
  ShowActive();
  QWidget* elsewhere = Find("Text1");

  auto* swatch = Find<SwatchButton>("Command8_2");
  for (const SwatchColour colour : {0x000000U, 0xFFFFFFU, 0x0080FFFFU, 0x808080U, 0xFF0000U}) {
    SCOPED_TRACE(colour);
    swatch->setColour(colour);
    elsewhere->setFocus();
    // Inside the swatch's edge, which is the text colour whatever the focus.
    const auto inside = [](const QImage& image) {
      return image.copy(image.rect().adjusted(1, 1, -1, -1));
    };
    const QImage plain = swatch->grab().toImage();
    EXPECT_EQ(plain.pixelColor(plain.width() / 2, plain.height() / 2), ToQColor(colour));
    EXPECT_FALSE(HasTwoToneRing(inside(plain), 4));
    swatch->setFocus();
    EXPECT_TRUE(HasTwoToneRing(inside(swatch->grab().toImage()), 4));
  }

  for (const char* name : {"CVCheck", "FadeCheck"}) {
    SCOPED_TRACE(name);
    QWidget* check = Find(name);
    elsewhere->setFocus();
    const QImage plain = check->grab().toImage();
    check->setFocus();
    const QImage focused = check->grab().toImage();
    EXPECT_FALSE(HasTwoToneRing(plain, 2));
    EXPECT_TRUE(HasTwoToneRing(focused, 2));
    // The ring is all the focus adds: nothing else changes, no stray mark of the hidden caption.
    for (int y = 2; y < focused.height() - 2; ++y) {
      for (int x = 2; x < focused.width() - 2; ++x) {
        ASSERT_EQ(focused.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(Form1Test, TabVisitsTheControlsInTabNumberOrder) {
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
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The text field of a hotkey box has the focus on the box's behalf.
    while (focus->objectName().isEmpty() && focus->parentWidget() != nullptr) {
      focus = focus->parentWidget();
    }
    visited.push_back(focus->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_THAT(visited,
              ElementsAreArray(std::vector<QString>(std::begin(expected), std::end(expected))));
}

TEST_F(Form1Test, StartUpShowsTheStoredSettings) {
  EXPECT_EQ(Find<QLineEdit>("Text1")->text(), "4");
  EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "strange");
  EXPECT_EQ(Find<QLineEdit>("Text3")->text(), "800");
  EXPECT_TRUE(Find<QCheckBox>("CVCheck")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("FadeCheck")->isChecked());

  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(Find<QComboBox>(("Combo" + std::to_string(i)).c_str())->count(), 96);
  }
  const auto* f5 = Find<QComboBox>("Combo1");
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
  EXPECT_EQ(Open()->ReadFields().Combo3.text, "4000");

  // Swatches: the "_blue" entry is the red byte, so Yells shows pure red; the others are black.
  EXPECT_EQ(Find<SwatchButton>("Command8_2")->colour(), 0x000000FFU);
  EXPECT_EQ(Find<SwatchButton>("Command8_0")->colour(), 0U);
  EXPECT_EQ(ToQColor(0x000000FFU), QColor(255, 0, 0));
  EXPECT_EQ(ToSwatchColour(QColor(1, 2, 3)), 0x00030201U);
}

// Save and revert, each through its button and through its menu item.
struct CommandCase {
  const char* save;
  const char* revert;
};
void PrintTo(const CommandCase& commands, std::ostream* out) {
  *out << commands.save << ", " << commands.revert;
}
class SaveRevertTest : public Form1Test, public ::testing::WithParamInterface<CommandCase> {
 protected:
  void Run(const char* name) {
    if (auto* button = window->findChild<QPushButton*>(QLatin1String(name))) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      Find<QAction>(name)->trigger();
    }
  }
};

TEST_P(SaveRevertTest, SaveWritesTheFieldsAndRevertReadsThemBack) {
  auto* pickpocket = Find<QLineEdit>("Text1");
  pickpocket->selectAll();
  QTest::keyClicks(pickpocket, "42");
  QTest::mouseClick(Find("FadeCheck"), Qt::LeftButton);
  Run(GetParam().save);
  EXPECT_TRUE(prompts.messages.empty());
  const EditorFields saved = Open()->ReadFields();
  EXPECT_EQ(saved.Text1, "42");
  EXPECT_EQ(saved.FadeCheck, 1);
  EXPECT_THAT(ReadBytes(game.ini()), AnyOf(HasSubstr("Pickpocket=42"), HasSubstr("pickpocket=42")));

  pickpocket->selectAll();
  QTest::keyClicks(pickpocket, "7");
  QTest::mouseClick(Find("CVCheck"), Qt::LeftButton);
  Run(GetParam().revert);
  EXPECT_EQ(pickpocket->text(), "42");
  EXPECT_EQ(window->ReadFields(), saved);
}

INSTANTIATE_TEST_SUITE_P(ButtonsAndMenu, SaveRevertTest,
                         ::testing::Values(CommandCase{"Command3", "Command2"},
                                           CommandCase{"MenuFileSave", "MenuFileRevert"}),
                         [](const ::testing::TestParamInfo<CommandCase>& param) {
                           return std::string(param.param.save);
                         });

TEST_F(Form1Test, TypingInAHotkeyLeavesNoSelectionAndPickingGivesOne) {
  ShowActive();
  auto* combo = Find<QComboBox>("Combo1");
  combo->setFocus();
  combo->lineEdit()->setCursorPosition(5);  // "Spell| 7"
  QTest::keyClicks(combo->lineEdit(), "X");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->currentText(), "SpellX 7");
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 6);
  QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(combo->currentIndex(), -1);

  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  const QModelIndex item = list->model()->index(61, 0);
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
  EXPECT_EQ(combo->currentIndex(), 61);
  EXPECT_EQ(combo->currentText(), "Skill 1");
  EXPECT_EQ(window->ReadFields().Combo1.selection, 61);
}

TEST_F(Form1Test, HelpButtonsShowTheirBoxes) {
  for (const form1::HelpRow& help : form1::HelpBoxes()) {
    prompts.messages.clear();
    QTest::mouseClick(Find(help.button), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1U) << help.button;
    const Message expected = form1::HelpMessage(help);
    EXPECT_EQ(Title(prompts.messages[0]), QString::fromStdString(expected.title));
    EXPECT_EQ(Text(prompts.messages[0]), QString::fromStdString(expected.Text()));
  }
}

TEST_F(Form1Test, ColourPickKeepsAConfirmedColourAndExitSavesNothing) {
  const std::string before = ReadBytes(game.ini());
  auto* yells = Find<SwatchButton>("Command8_2");
  prompts.colourAnswer = std::nullopt;  // cancelled
  QTest::mouseClick(yells, Qt::LeftButton);
  EXPECT_EQ(yells->colour(), 0x000000FFU);

  prompts.colourAnswer = ToSwatchColour(QColor(0x10, 0x20, 0x30));
  QTest::mouseClick(yells, Qt::LeftButton);
  EXPECT_THAT(prompts.coloursOffered, ElementsAreArray({0x0000FFU, 0x0000FFU}));  // red
  EXPECT_EQ(yells->colour(), 0x00302010U);
  EXPECT_EQ(Find<SwatchButton>("Command8_1")->colour(), 0U);

  // Exit ends the event loop at once, asking and saving nothing and closing no window.
  window->show();
  QMetaObject::invokeMethod(
      window.get(), [this] { Find<QAction>("MenuFileExit")->trigger(); }, Qt::QueuedConnection);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ReadBytes(game.ini()), before);
  EXPECT_TRUE(prompts.messages.empty());

  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  EXPECT_EQ(Open()->ReadFields().Command8[2], 0x00302010U);
}

TEST_F(Form1Test, AboutOpensOneDialogThatBlocksNothing) {
  ShowActive();
  Find<QAction>("MenuAbout")->trigger();
  Find<QAction>("MenuAbout")->trigger();
  std::vector<frmAbout*> dialogs;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* about = qobject_cast<frmAbout*>(top); about != nullptr && about->isVisible()) {
      dialogs.push_back(about);
    }
  }
  ASSERT_EQ(dialogs.size(), 1U);
  EXPECT_EQ(dialogs[0]->parentWidget(), nullptr);
  EXPECT_FALSE(dialogs[0]->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  dialogs[0]->close();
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
    GameDir game;
    std::filesystem::remove(game.dir.File(broken.file));
    if (broken.asFolder) {
      std::filesystem::create_directory(game.dir.File(broken.file));
    }
    FakePrompts prompts;
    std::ostringstream err;
    EXPECT_EQ(RunEditor(prompts, game.path(), err), 1);
    ASSERT_EQ(prompts.messages.size(), 1U);
    const QString text = Text(prompts.messages[0]);
    EXPECT_EQ(Title(prompts.messages[0]), "Zorvia Utilities");
    EXPECT_TRUE(text.contains(broken.file)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(game.path())));
    EXPECT_TRUE(text.contains("installation directory"));
    EXPECT_TRUE(text.contains(broken.asFolder ? "directory" : "No such file"));
    EXPECT_EQ(QString::fromStdString(err.str()), QString(text).replace("\r\n", "\n") + "\n");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(prompts.questions.empty());  // a folder given is not to be swapped for another
  }
}

// Start-up with no folder given, in a current directory without the catalogues.
class StartWithoutFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(empty_.path());
    here_ = std::filesystem::current_path().string();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_;
  ScratchDir empty_;
  std::string here_;
  ScratchDir home_;  // the usual places to look for the game: none of them there
  GameSearchEnvironment places_{home_.path(), {}};
  FakePrompts prompts_;
  std::ostringstream err_;
};

// The wiring of start-up without a folder (the controller's table has its cases): a player of this
// Windows game on Linux has it inside a Wine prefix, and the question offers it, named by its
// launcher over its path, until a folder chosen or found holds the catalogues.
TEST_F(StartWithoutFolderTest, TheOfferIsMadeUntilAFolderChosenOrFoundHoldsTheCatalogues) {
  GameDir game;
  const std::filesystem::path found = home_.path() / ".wine/drive_c/Program Files/Zorvia";
  std::filesystem::create_directories(found);
  for (const char* file : {"magic.dat", "skills.dat", "zorvia.ini"}) {
    std::filesystem::copy_file(game.dir.File(file), found / file);
  }
  ScratchDir lacking;  // a folder without the catalogues
  // "Choose Game Folder...", cancelled; again, a folder without them; then the game found.
  prompts_.answers = {1, 1, 0};
  prompts_.folders = {std::nullopt, lacking.path().string()};

  const std::unique_ptr<Form1> window = StartEditor(prompts_, std::nullopt, places_, err_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->paths().IniPath, (found / "zorvia.ini").string());
  EXPECT_EQ(window->ReadFields().Text3, "800");  // the game folder's settings are shown

  ASSERT_EQ(prompts_.questions.size(), 3U);
  EXPECT_EQ(prompts_.questions[0].owner, nullptr);  // no window yet
  EXPECT_THAT(testing::ListedAnswers(prompts_.questions[0].choice),
              ElementsAreArray({"Wine \u2014 ~/.wine\n~/.wine/drive_c/Program Files/Zorvia"}));
  EXPECT_EQ(testing::ButtonRow(prompts_.questions[0].choice), "Choose Game Folder...|Close");
  const QString here = "Folder: " + QString::fromStdString(here_);
  EXPECT_TRUE(Text(prompts_.questions[0]).contains(here));
  EXPECT_EQ(Text(prompts_.questions[1]),
            Text(prompts_.questions[0]));  // asked again after a cancel
  EXPECT_TRUE(Text(prompts_.questions[2])
                  .contains(QString::fromStdString("Folder: " + lacking.path().string())));
  EXPECT_THAT(prompts_.foldersOffered, ElementsAreArray({here_, here_}));  // each from here
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_THAT(err_.str(), HasSubstr("Game folder found: " + found.string()));
  // Nothing of the choice is kept: the process's own folder is unchanged.
  EXPECT_EQ(std::filesystem::current_path().string(), here_);
}

TEST_F(Form1Test, FailedSaveIsReported) {
  // A hotkey text that names no action refuses the save and leaves the file as it was.
  const std::string before = ReadBytes(game.ini());
  auto* f5 = Find<QComboBox>("Combo1");
  f5->lineEdit()->selectAll();
  QTest::keyClicks(f5->lineEdit(), "Nothing Such");
  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(Title(prompts.messages[0]), "Zorvia Utilities");
  EXPECT_TRUE(Text(prompts.messages[0]).contains("Nothing Such"));
  EXPECT_EQ(ReadBytes(game.ini()), before);

  // A folder where the settings file should be cannot be written, even by root.
  QTest::mouseClick(Find("Command2"), Qt::LeftButton);
  std::filesystem::remove(game.ini());
  std::filesystem::create_directory(game.ini());
  prompts.messages.clear();
  Find<QAction>("MenuFileSave")->trigger();
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_EQ(Title(prompts.messages[0]), "Zorvia Utilities");
  EXPECT_TRUE(Text(prompts.messages[0]).contains("Could not save"));
  EXPECT_TRUE(Text(prompts.messages[0]).contains(QString::fromStdString(game.ini())));
}

// Every caption fits its control in the window's font; registered as is, on a display scaled by
// two, and without Liberation Sans installed.
TEST(FontFit, EveryCaptionFitsItsControl) {
  GameDir game;
  FakePrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
  ASSERT_TRUE(loaded.ok());
  Form1& window = *loaded.value();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), scale);
  if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) {  // the run without Liberation Sans
    EXPECT_NE(QFontInfo(window.font()).family(), "Liberation Sans");
  }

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
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, frame);
    EXPECT_LE(title.right(), frame->width());
    EXPECT_LE(title.bottom(), 240 / 15);  // above the frame's first row of controls
  }
  for (const QLineEdit* text : window.findChildren<QLineEdit*>()) {
    EXPECT_LE(text->fontMetrics().height() + 4, text->height()) << text->objectName().toStdString();
  }
}

// Every hotkey box opens a list wide enough for its longest name, as measured in that box's own
// list.
TEST_F(Form1Test, HotkeyListsFitTheLongestName) {
  ShowActive();
  for (QComboBox* combo : window->findChildren<QComboBox*>()) {
    SCOPED_TRACE(combo->objectName().toStdString());
    combo->showPopup();
    const QAbstractItemView* list = combo->view();
    EXPECT_TRUE(list->isVisible());
    EXPECT_GE(list->width(), list->minimumWidth());
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i) {
      longest = std::max(longest, list->fontMetrics().horizontalAdvance(combo->itemText(i)));
    }
    EXPECT_EQ(list->minimumWidth(), list->sizeHintForColumn(0) +
                                        combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                        2 * list->frameWidth());
    EXPECT_GT(list->minimumWidth(), longest);
    combo->hidePopup();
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
  EXPECT_NE(loaded.value()->font(), before);
}

// Typing completes a name from the list in any letter case, and a save takes it in any case.
TEST_F(Form1Test, TypedHotkeyNamesCompleteInlineAndAreTakenInAnyCase) {
  ShowActive();
  auto* f5 = Find<QComboBox>("Combo1");
  QLineEdit* field = f5->lineEdit();
  f5->setFocus(Qt::TabFocusReason);
  field->selectAll();
  QTest::keyClicks(field, "ski");
  EXPECT_EQ(field->text(), "Skill 1");  // the first name that starts so, in its own case
  EXPECT_EQ(field->selectedText(), "ll 1");
  QTest::keyClick(field, Qt::Key_Backspace);  // a deletion completes nothing
  EXPECT_EQ(field->text(), "Ski");
  QTest::keyClicks(field, "ll 6");
  EXPECT_EQ(field->text(), "Skill 6");
  EXPECT_EQ(f5->currentIndex(), -1);  // typing picks no entry

  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_THAT(ReadBytes(game.ini()), HasSubstr("sos_f5= 1030"));
  EXPECT_EQ(Open()->ReadFields().Combo1.text, "Skill 6");
}

// Start-up fills the hotkey lists and shows the file's values without a word from any box: no
// handler runs for what the window itself puts in its controls.
TEST(HotkeyNames, FillingTheListsAndShowingTheFileSignalsNothing) {
  GameDir game;
  FakePrompts prompts;
  auto window = std::make_unique<Form1>(prompts);
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (QComboBox* box : window->findChildren<QComboBox*>()) {
    spies.push_back(std::make_unique<QSignalSpy>(box, &QComboBox::currentIndexChanged));
    spies.push_back(std::make_unique<QSignalSpy>(box, &QComboBox::editTextChanged));
    spies.push_back(std::make_unique<QSignalSpy>(box->lineEdit(), &QLineEdit::textEdited));
  }
  ASSERT_EQ(spies.size(), 24U);
  Result<std::unique_ptr<Form1>> loaded = LoadWindow(std::move(window), game.path());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()->findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(),
            "Spell 7");
  for (const auto& spy : spies) {
    EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
  }
}

// As soon as the text typed stands for an entry, the box shows the entry's own name, the
// completed part selected; a text that could be names differing only in case stays as typed.
TEST(HotkeyNames, TypingShowsTheEntrysOwnCaseAsSoonAsItStandsForIt) {
  GameDir game;
  std::string magic = testing::Catalogue(60, 4, "Spell");
  magic.replace(4, 7, std::string("Fire\0\0\0", 7));
  magic.replace(128 + 4, 7, std::string("FIRE\0\0\0", 7));
  magic.replace(256 + 4, 12, "Frost Needle");
  testing::WriteBytes(game.dir.File("magic.dat"), magic);
  FakePrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
  ASSERT_TRUE(loaded.ok());
  Form1& window = *loaded.value();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* f5 = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  QLineEdit* field = f5->lineEdit();
  f5->setFocus(Qt::TabFocusReason);
  struct Case {
    const char* typed;
    const char* shown;
    const char* selected;
  };
  for (const Case& c : {
           Case{"frost n", "Frost Needle", "eedle"},
           Case{"FROST NEEDLE", "Frost Needle", ""},  // the whole name in another case
           Case{"skill 3", "Skill 3", ""},            // a whole name before a longer one
           Case{"fir", "fire", "e"},                  // "Fire" or "FIRE": as typed
           Case{"FIRE", "FIRE", ""},                  // exactly the second of the two
       }) {
    SCOPED_TRACE(c.typed);
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.shown);
    EXPECT_EQ(field->selectedText(), c.selected);
    EXPECT_EQ(f5->currentIndex(), -1);
  }
}

// A catalogue whose names differ only in letter case: a text that could be either is refused,
// however the box is left.
TEST(HotkeyNames, ATextThatCouldBeTwoNamesIsRefused) {
  GameDir game;
  std::string magic = testing::Catalogue(60, 4, "Spell");
  magic.replace(4, 7, std::string("Fire\0\0\0", 7));
  magic.replace(128 + 4, 7, std::string("FIRE\0\0\0", 7));
  testing::WriteBytes(game.dir.File("magic.dat"), magic);
  FakePrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, game.path());
  ASSERT_TRUE(loaded.ok());
  Form1& window = *loaded.value();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* f5 = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  f5->setFocus(Qt::TabFocusReason);
  f5->lineEdit()->selectAll();
  QTest::keyClicks(f5->lineEdit(), "fire");
  QTest::keyClick(f5->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(f5->currentIndex(), -1);
  window.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  ASSERT_EQ(prompts.messages.size(), 1U);
  EXPECT_TRUE(Text(prompts.messages[0]).contains("could be \"Fire\" or \"FIRE\""))
      << Text(prompts.messages[0]).toStdString();
}

TEST_F(Form1Test, ScreenReadersHearLabelsValuesColoursAndWhichGroupEachHelpExplains) {
  const auto accessible = [](QObject* object) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(found, nullptr);
    return found;
  };
  struct Hotkey {
    const char* box;
    const char* name;
    const char* value;
  };
  for (const Hotkey& c : {Hotkey{"Combo1", "F5", "Spell 7"}, Hotkey{"Combo3", "F6", "4000"},
                          Hotkey{"Combo8", "Shift-F8", "(none)"}}) {
    SCOPED_TRACE(c.box);
    auto* box = Find<QComboBox>(c.box);
    EXPECT_EQ(accessible(box)->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible(box)->text(QAccessible::Name), c.name);
    EXPECT_EQ(accessible(box)->text(QAccessible::Value), c.value);
    // AT-SPI readers take a box's value from its text, the box's own and not only its field's.
    QAccessibleTextInterface* text = accessible(box)->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), c.value);
    // The text field, which has the focus on the box's behalf, is named alike.
    EXPECT_EQ(accessible(box->lineEdit())->text(QAccessible::Name), c.name);
  }

  auto* yells = Find<SwatchButton>("Command8_2");
  EXPECT_EQ(accessible(yells)->text(QAccessible::Name), "Yells");
  EXPECT_EQ(accessible(yells)->text(QAccessible::Description), "red, 255 0 0");
  prompts.colourAnswer = ToSwatchColour(QColor(0, 0, 255));
  QTest::mouseClick(yells, Qt::LeftButton);
  EXPECT_EQ(accessible(yells)->text(QAccessible::Description), "blue, 0 0 255");
  EXPECT_EQ(accessible(Find("Command8_0"))->text(QAccessible::Description), "black, 0 0 0");

  QSet<QString> helpNames;
  for (const form1::HelpRow& help : form1::HelpBoxes()) {
    auto* button = Find<QPushButton>(help.button);
    EXPECT_EQ(button->text(), "More Information");
    const QString name = accessible(button)->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith("More Information: ")) << name.toStdString();
    helpNames.insert(name);
  }
  EXPECT_EQ(helpNames.size(), 6);
  EXPECT_TRUE(helpNames.contains("More Information: Screenshots"));
}

// What is typed is what is saved and what shows at the next load: no box takes more than a load
// reads back.
TEST_F(Form1Test, TextBoxesTakeNoMoreThanALoadReadsBack) {
  for (const form1::LengthLimit& limit : form1::LengthLimits()) {
    QWidget* control = Find(limit.control);
    auto* combo = qobject_cast<QComboBox*>(control);
    const QLineEdit* field =
        combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
    ASSERT_NE(field, nullptr) << limit.control;
    // A hotkey box also shows the whole of a longer name picked from its list.
    EXPECT_EQ(field->maxLength(), limit.characters) << limit.control;
  }
  auto* pickpocket = Find<QLineEdit>("Text1");
  pickpocket->selectAll();
  QTest::keyClicks(pickpocket, QString(150, QLatin1Char('7')));
  EXPECT_EQ(pickpocket->text(), QString(99, QLatin1Char('7')));
  QTest::mouseClick(Find("Command3"), Qt::LeftButton);
  EXPECT_EQ(Open()->ReadFields().Text1, std::string(99, '7'));
}

// The icon comes once the window has painted, in every size.
TEST_F(Form1Test, WindowOffersEveryInstalledIconSizeAndAnIconName) {
  EXPECT_EQ(window->windowIconText(), "Zorvia Utilities");
  ShowActive();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window->windowIcon().availableSizes().empty(); }));
  const QIcon icon = window->windowIcon();
  const QDir theme(QStringLiteral(ZORVIA_TEST_ICON_THEME_DIR));
  const QStringList sizes = theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_THAT(sizes.size(), ::testing::Ge(6));  // 16 to 256
  for (const QString& folder : sizes) {
    SCOPED_TRACE(folder.toStdString());
    const int size = folder.section(QLatin1Char('x'), 0, 0).toInt();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    // The drawing made for that size, pixel for pixel, not a scaled copy of another.
    const QImage drawn =
        QImage(theme.filePath(folder + "/apps/io.github.zorvia_utilities.ZorviaUtilities.png"))
            .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
              drawn);
  }
}

// A dark theme: the About texts and the edges of tick boxes, swatches and text boxes stand out
// from the background.
TEST_F(Form1Test, DarkThemeKeepsAboutTextsAndEdgesReadable) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
  dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  const QPalette light = QApplication::palette();

  // The strongest contrast between any pixel of `image` within `area` and `background`.
  const auto strongest = [](const QImage& image, const QRect& area, const QColor& background) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        best = std::max(best, ContrastRatio(image.pixelColor(x, y), background));
      }
    }
    return best;
  };
  struct Theme {
    const char* name;
    QPalette palette;
  };
  for (const Theme& theme : {Theme{"dark", dark}, Theme{"light", light}}) {
    SCOPED_TRACE(theme.name);
    // As a theme is set: before the windows are made.
    QApplication::setPalette(theme.palette);
    const std::unique_ptr<Form1> themed = Open();
    const QColor background = themed->palette().color(QPalette::Window);
    themed->findChild<QAction*>(QStringLiteral("MenuAbout"))->trigger();
    frmAbout* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      about = about != nullptr ? about : qobject_cast<frmAbout*>(top);
    }
    ASSERT_NE(about, nullptr);
    for (const char* name : {"lblTitle", "lblDescription", "lblDisclaimer", "lblVersion"}) {
      auto* label = about->findChild<QLabel*>(QLatin1String(name));
      const QImage image = label->grab().toImage();
      EXPECT_GE(strongest(image, image.rect(), background), kReadableContrast) << name;
      if (std::string_view(theme.name) == "light" && std::string_view(name) != "lblVersion") {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black)) << name;
      }
    }
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const char* name : {"FadeCheck", "CVCheck"}) {  // unticked and ticked
      const QImage image = themed->findChild<QWidget*>(QLatin1String(name))->grab().toImage();
      // The square's left edge, two pixels in from the control's.
      EXPECT_GE(strongest(image, QRect(2, 2, 1, image.height() - 4), background), kReadableContrast)
          << name;
    }
    // A swatch of the window's own lightness, white or black, still has an edge; so has a text
    // box, as non-text contrast wants it (3:1).
    auto* swatch = themed->findChild<SwatchButton*>(QStringLiteral("Command8_0"));
    for (const SwatchColour colour : {0x000000U, 0xFFFFFFU}) {
      swatch->setColour(colour);
      const QImage image = swatch->grab().toImage();
      EXPECT_GE(strongest(image, QRect(0, image.height() / 2, 1, 1), background), 3.0) << colour;
    }
    for (const char* name : {"Text1", "Combo1"}) {
      const QImage box = themed->findChild<QWidget*>(QLatin1String(name))->grab().toImage();
      EXPECT_GE(strongest(box, QRect(0, 1, 1, box.height() - 2), background), 3.0) << name;
    }
  }
  QApplication::setPalette(light);
}

// Waits for the modal box that `open` shows, hands it to `answer`, and gives what `open` gave.
template <typename Result>
Result AnswerModal(const std::function<Result()>& open,
                   const std::function<void(QWidget*)>& answer) {
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      poll.stop();
      answer(box);
    }
  });
  poll.start(10);
  return open();
}

// The folder question leaves nothing in the player's home folder: the toolkit's own dialog keeps
// its history of folders in the user's configuration, which this program has none of.
TEST(QtPrompts, FolderDialogLeavesNothingInTheUsersConfiguration) {
  const ScratchDir home;
  const ScratchDir chosen;
  qputenv("HOME", QFile::encodeName(QString::fromStdString(home.path().string())));
  qunsetenv("XDG_CONFIG_HOME");
  QtPrompts prompts;
  const std::optional<std::string> folder = AnswerModal<std::optional<std::string>>(
      [&] { return prompts.ChooseFolder(nullptr, "Choose the Zorvia Game Folder", home.path()); },
      [&](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(chosen.path().string()));
        static_cast<QDialog*>(dialog)->accept();  // as its Choose button does
      });
  EXPECT_EQ(folder, chosen.path().string());
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// Neither is a swatch's colour dialog, opened and cancelled: the desktop's colour chooser (GTK's,
// under a GTK platform theme) writes its custom and last colours into the desktop's settings.
TEST(QtPrompts, ColourDialogIsTheToolkitsOwnAndLeavesNothingInTheUsersConfiguration) {
  const ScratchDir home;
  qputenv("HOME", QFile::encodeName(QString::fromStdString(home.path().string())));
  qunsetenv("XDG_CONFIG_HOME");
  QtPrompts prompts;
  const std::optional<SwatchColour> colour = AnswerModal<std::optional<SwatchColour>>(
      [&] { return prompts.PickColour(nullptr, 0x00C060FFU); },
      [](QWidget* box) {
        auto* dialog = qobject_cast<QColorDialog*>(box);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        QTest::keyClick(box, Qt::Key_Escape);
      });
  EXPECT_EQ(colour, std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// A choice with listed answers: each a button of its own, which answers at once; Esc gives the
// last.
TEST(QtPrompts, ListedAnswersAreButtonsOfTheirOwn) {
  QtPrompts prompts;
  const Choice choice{{"Zorvia Utilities", {"Where?"}},
                      {"/games/one", "/games/two", "Choose Game Folder...", "Close"},
                      2};
  const auto ask = [&] { return prompts.Choose(nullptr, choice); };
  const std::size_t second = AnswerModal<std::size_t>(ask, [](QWidget* box) {
    const QList<QCommandLinkButton*> listed = box->findChildren<QCommandLinkButton*>();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0]->text(), "/games/one");
    listed[1]->click();
  });
  EXPECT_EQ(second, 1U);
  EXPECT_EQ(
      AnswerModal<std::size_t>(ask, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }),
      3U);
  const std::size_t choose = AnswerModal<std::size_t>(ask, [](QWidget* box) {
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
      if (button->text() == "Choose Game Folder...") {
        button->click();
      }
    }
  });
  EXPECT_EQ(choose, 2U);
}

// However many games are found, the question fits a 1024 x 768 screen: the list scrolls, and each
// shows its launcher over its path.
TEST(QtPrompts, ManyListedAnswersFitA1024By768Screen) {
  QtPrompts prompts;
  Choice choice{{"Zorvia Utilities",
                 {"Could not read the spell catalogue magic.dat.",
                  "The game was found in the folders below: open one."}},
                {},
                32};
  for (int i = 0; i < 32; ++i) {
    choice.buttons.push_back("Steam (Proton) \u2014 compatdata " + std::to_string(3000000 + i) +
                             "\n~/.local/share/Steam/steamapps/compatdata/\u2026/Program Files/"
                             "Zorvia");
  }
  choice.buttons.emplace_back("Choose Game Folder...");
  choice.buttons.emplace_back("Close");
  const std::size_t last = AnswerModal<std::size_t>(
      [&] { return prompts.Choose(nullptr, choice); },
      [](QWidget* box) {
        const QSize size = box->frameGeometry().size();
        EXPECT_LE(size.width(), 1024);
        EXPECT_LE(size.height(), 768);
        const QList<QCommandLinkButton*> listed = box->findChildren<QCommandLinkButton*>();
        ASSERT_EQ(listed.size(), 32);
        EXPECT_EQ(listed[0]->text(), "Steam (Proton) \u2014 compatdata 3000000");
        EXPECT_THAT(listed[0]->description().toStdString(), HasSubstr("~/.local/share/Steam"));
        auto* scroll = box->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        scroll->ensureWidgetVisible(listed.back());
        listed.back()->click();
      });
  EXPECT_EQ(last, 31U);
}

}  // namespace
}  // namespace zorvia
