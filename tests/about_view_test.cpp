/*
 * Drives the real Qt About dialog through its texts, geometry, painting, keyboard handling and
 * System Info button. The fixture hands the dialog a fake registry, file system, program starter
 * and message recorder, so a click travels from the button through the registry lookup to either a
 * recorded start or a recorded message. At most one dialog exists at a time and closing only posts
 * its deletion, so tests call Flush() before they ask whether it is gone. Tests that send keys
 * wait for the window to be active first, because focus depends on it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <functional>
#include <limits>
#include <tuple>

#include "core/program_info.hpp"
#include "recording_prompts.hpp"
#include "sysinfo_fakes.hpp"
#include "ui/about_view.hpp"
#include "ui/app_icon.hpp"
#include "ui/prompts_view.hpp"

namespace zorvia {
namespace {

using testing::FakeFiles;
using testing::FakeRegistry;
using testing::FakeStarter;

using RecordingPrompts = testing::RecordingPrompts<QWidget*>;

const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
// The path that the fixture's registry holds and its starter is set up with, so a successful
// System Info press must record exactly this string.
const std::string kTool = "C:\\Windows\\System32\\MSINFO32.EXE";

// The dialog has no parent and deletes itself on close, so the fixture never owns it and finds it
// among the application's top-level widgets instead.
class AboutDialogTest : public ::testing::Test {
 protected:
  // Closes whatever a test left open while the fixture's fakes still exist. Without the final
  // Flush() the closed dialog would live on into the next test, as close() only posts the
  // deletion.
  void TearDown() override {
    EXPECT_TRUE(prompts_.coloursOffered.empty()) << "the About dialog opened the colour dialog";
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<frmAbout*>(widget) != nullptr) {
        widget->close();
      }
    }
    Flush();
  }

  frmAbout* Open() { return frmAbout::OpenWith(prompts_, {registry_, files_, starter_}); }

  // Runs the deletions that closing a dialog posts.
  static void Flush() {
    // Deferred deletions are sent explicitly because processEvents() alone does not run them; the
    // null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Counts by type, so other top-level windows that a test shows are left out.
  static int OpenDialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      count += qobject_cast<frmAbout*>(widget) != nullptr ? 1 : 0;
    }
    return count;
  }

  // Finds a control by its object name and by type. A missing one records a failure and yields
  // null rather than ending the test.
  template <typename T>
  static T* Child(QWidget* dialog, const char* name) {
    auto* child = dialog->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Opens the dialog as the active window, so that keys and focus behave as for a person.
  frmAbout* OpenActive() {
    frmAbout* dialog = Open();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    return dialog;
  }

  RecordingPrompts prompts_;
  // The stored data ends in a NUL, as registry strings usually do; GetKeyValue is expected to hand
  // the path back without it.
  FakeRegistry registry_{
      {{std::string(registry::kToolKey), "PATH", registry::kTypeString, kTool + '\0'}}};
  FakeFiles files_;
  FakeStarter starter_{{kTool}};
};

TEST_F(AboutDialogTest, LoadSetsTheTitleVersionAndTexts) {
  frmAbout* dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Zorvia Utilities"));
  EXPECT_EQ(Child<QLabel>(dialog, "lblTitle")->text(), QStringLiteral("Zorvia Utilities"));
  // The version of the build itself, in plain digits.
  EXPECT_EQ(Child<QLabel>(dialog, "lblVersion")->text(),
            QStringLiteral("Version ") + QStringLiteral(ZORVIA_TEST_VERSION));
  // The space at the end belongs to the text, so a label that trims it fails here.
  EXPECT_EQ(Child<QLabel>(dialog, "lblDescription")->text(),
            QStringLiteral("This program is for use with Ostravel Studios online game, Zorvia. "));
  EXPECT_EQ(Child<QLabel>(dialog, "lblDisclaimer")->text(),
            QStringLiteral("Warning: Use at your own risk. If this program does something screwy "
                           "to your computer or whatnot, it's your own damned problem."));
  EXPECT_EQ(Child<QPushButton>(dialog, "cmdOK")->text(), QStringLiteral("OK"));
  EXPECT_EQ(Child<QPushButton>(dialog, "cmdSysInfo")->text(), QStringLiteral("&System Info..."));
}

TEST_F(AboutDialogTest, IsAFixedOwnerlessWindowWithTheControlsInPlace) {
  frmAbout* dialog = Open();
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_FALSE(dialog->isModal());
  // Closing must destroy the dialog: the next opening then builds a fresh one, and TearDown()
  // relies on it too.
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  const Qt::WindowFlags flags = dialog->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(dialog->windowIcon().isNull());

  // The position is relative to the primary screen, whose origin need not be 0,0 on a desktop with
  // several displays.
  const QPoint screen = QGuiApplication::primaryScreen()->geometry().topLeft();
  EXPECT_EQ(dialog->geometry(), QRect(screen + QPoint(156, 129), QSize(382, 237)));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(dialog->minimumSize(), QSize(382, 237));
  EXPECT_EQ(dialog->maximumSize(), QSize(382, 237));

  struct Row {
    const char* name = nullptr;
    QRect pixels;
  };
  // These are the layout's twips at 15 to the pixel, rounded to the nearest: cmdOK's left edge is
  // 4245 / 15 = 283, and Line1_1's width is 5564 / 15 = 370.9, so 371.
  const Row rows[] = {
      {"picIcon", {16, 16, 36, 36}},         {"lblTitle", {70, 16, 75, 32}},
      {"lblVersion", {70, 56, 259, 15}},     {"lblDescription", {70, 75, 259, 78}},
      {"Line1_1", {6, 163, 371, 1}},         {"Line1_0", {7, 164, 370, 2}},
      {"lblDisclaimer", {17, 175, 258, 55}}, {"cmdOK", {283, 175, 84, 23}},
      {"cmdSysInfo", {284, 205, 83, 23}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Child<QWidget>(dialog, row.name)->geometry(), row.pixels) << row.name;
  }
}

TEST_F(AboutDialogTest, SeparatorIsGreyDirectlyAboveWhite) {
  frmAbout* dialog = Open();
  const QImage image = dialog->grab().toImage();
  // Masks off the alpha byte, so that only red, green and blue are compared.
  const auto colour = [&](int x, int y) { return image.pixelColor(x, y).rgb() & 0xFFFFFFU; };
  // Both lines end in the same column: grey starts at 6 and is 371 wide, white starts at 7 and is
  // 370 wide, so each has its last pixel at 376. Grey fills row 163, white rows 164 and 165.
  EXPECT_EQ(colour(6, 163), 0x808080U);
  EXPECT_EQ(colour(376, 163), 0x808080U);
  EXPECT_EQ(colour(7, 164), 0xFFFFFFU);
  EXPECT_EQ(colour(376, 165), 0xFFFFFFU);
  // One point just above the pair, one just below and one just past the right end, so a line that
  // is too thick or too long is caught.
  for (const QPoint& outside : {QPoint(200, 162), QPoint(200, 166), QPoint(377, 163)}) {
    EXPECT_NE(colour(outside.x(), outside.y()), 0x808080U) << outside.x() << "," << outside.y();
    EXPECT_NE(colour(outside.x(), outside.y()), 0xFFFFFFU) << outside.x() << "," << outside.y();
  }
}

TEST_F(AboutDialogTest, EachTextFitsItsBox) {
  frmAbout* dialog = Open();
  for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"}) {
    const auto* label = Child<QLabel>(dialog, name);
    EXPECT_TRUE(label->wordWrap()) << name;
    const QRect box = label->contentsRect();
    // Measures the text wrapped at the label's own width with practically no limit on height, so
    // the result shows how tall it wants to be. Half of the int maximum leaves room for the
    // metrics to add to it without overflow.
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, box.width(), std::numeric_limits<int>::max() / 2),
                          Qt::AlignLeft | Qt::TextWordWrap, label->text());
    EXPECT_LE(needed.width(), box.width()) << name;
    EXPECT_LE(needed.height(), box.height()) << name;
  }
  for (const char* name : {"cmdOK", "cmdSysInfo"}) {
    const auto* button = Child<QPushButton>(dialog, name);
    const QFontMetrics metrics(button->font());
    const QStyle* style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // The ampersand only marks the shortcut letter and takes no width of its own, so it is removed
    // before measuring. The margin counts once for each side.
    EXPECT_LE(metrics.horizontalAdvance(QString(button->text()).remove('&')) + 2 * margin,
              button->width())
        << name;
    EXPECT_LE(metrics.height() + 2 * frame, button->height()) << name;
  }
}

TEST_F(AboutDialogTest, ShowsTheIconInASunkenBorder) {
  const QImage icon = ZorviaIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);  // transparent background
  // Transparent pixels are collected as well, so the background takes one of the 16 places allowed
  // below.
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      colours.insert(icon.pixel(x, y));
    }
  }
  EXPECT_LE(colours.size(), 16);
  for (const QRgb part : {0xFFFFFFFFU /* house */, 0xFF800080U /* door */, 0xFFFFFF00U /* block */,
                          0xFF00FF00U /* block */}) {
    EXPECT_TRUE(colours.contains(part)) << std::hex << part;
  }

  frmAbout* dialog = Open();
  const auto* picIcon = Child<QLabel>(dialog, "picIcon");
  // Both images are converted to one format, so the comparison is about pixels and not about how
  // they are stored.
  EXPECT_EQ(picIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), icon);
  EXPECT_EQ(picIcon->frameShadow(), QFrame::Sunken);
  // A frame of 2 on each side of the 36-pixel box leaves 36 - 4 = 32, exactly the icon's size, so
  // the picture is neither scaled nor cropped.
  EXPECT_EQ(picIcon->frameWidth(), 2);
  EXPECT_EQ(picIcon->contentsRect().size(), QSize(32, 32));
}

TEST_F(AboutDialogTest, IconIsNamedForScreenReaders) {
  frmAbout* dialog = Open();
  QAccessibleInterface* icon =
      QAccessible::queryAccessibleInterface(Child<QWidget>(dialog, "picIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->text(QAccessible::Name), QStringLiteral("Zorvia Utilities icon"));
}

// Registered as is and on displays scaled by 1.5 and 2: every display pixel of the picture is
// one of the icon's own colours or the background through its transparent parts, never a blend.
TEST_F(AboutDialogTest, SharpIconAtTheDisplayScale) {
  const QImage icon = ZorviaIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  QSet<QRgb> iconColours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      // Only opaque pixels count as icon colours; elsewhere the label's background shows through
      // and is allowed for separately.
      if (qAlpha(icon.pixel(x, y)) == 255) {
        iconColours.insert(icon.pixel(x, y));
      }
    }
  }

  frmAbout* dialog = Open();
  const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  // Guards the rest of the test: if the scale asked for did not take effect, the pixel checks
  // would prove nothing about it.
  ASSERT_DOUBLE_EQ(dialog->devicePixelRatioF(), scale);
  auto* picIcon = Child<QLabel>(dialog, "picIcon");
  const QImage shown = picIcon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRect contents = picIcon->contentsRect();
  // Turns the contents into display pixels, the unit of the grabbed image. At a scale of 1.5,
  // contents of 32 by 32 at 2,2 become 48 by 48 at 3,3.
  const QRect pixels(QPointF(contents.topLeft()).toPoint() * scale,
                     (QSizeF(contents.size()) * scale).toSize());
  ASSERT_TRUE(shown.rect().contains(pixels));
  const QRgb background = picIcon->palette().color(QPalette::Window).rgba();
  QSet<QRgb> seen;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
      const QRgb pixel = shown.pixel(x, y);
      // An assertion rather than an expectation, so a blurred icon reports its first wrong pixel
      // instead of hundreds.
      ASSERT_TRUE(iconColours.contains(pixel) || pixel == background)
          << std::hex << pixel << " at " << std::dec << x << "," << y;
      seen.insert(pixel);
    }
  }
  seen.remove(background);
  EXPECT_EQ(seen, iconColours);  // and all of the icon is there
}

TEST_F(AboutDialogTest, OpeningAgainBringsTheOneDialogToTheFront) {
  frmAbout* first = OpenActive();
  // Another window takes the activation first; otherwise the dialog would be active already and
  // the second opening would have nothing to show.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  frmAbout* second = Open();
  EXPECT_EQ(second, first);
  EXPECT_EQ(OpenDialogs(), 1);
  EXPECT_TRUE(QTest::qWaitForWindowActive(first));
}

TEST_F(AboutDialogTest, ClosingDestroysItAndTheNextOpeningLoadsAgain) {
  // QPointer turns null when the dialog is destroyed, which makes the deletion visible without
  // touching freed memory.
  QPointer<frmAbout> first = Open();
  // The altered title would show up again below if the old dialog were merely hidden and reused.
  Child<QLabel>(first, "lblTitle")->setText(QStringLiteral("changed"));
  first->close();  // as the title bar's close button does
  Flush();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(OpenDialogs(), 0);

  frmAbout* second = Open();
  EXPECT_EQ(Child<QLabel>(second, "lblTitle")->text(), QStringLiteral("Zorvia Utilities"));
  EXPECT_EQ(second->windowTitle(), QStringLiteral("About Zorvia Utilities"));
}

TEST_F(AboutDialogTest, TabWalksOkIconSysInfoAndOkHasTheFocusFirst) {
  frmAbout* dialog = OpenActive();
  EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(dialog, "cmdOK"));
  // The walk ends on cmdOK, where it began, so the wrap from the last control to the first is
  // covered too.
  for (const char* name : {"picIcon", "cmdSysInfo", "cmdOK"}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(dialog, name)) << name;
  }
  for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"}) {
    EXPECT_EQ(Child<QWidget>(dialog, name)->focusPolicy(), Qt::NoFocus) << name;
  }
}

TEST_F(AboutDialogTest, OkEscAndEnterClose) {
  struct Case {
    const char* label = nullptr;
    const char* focus = nullptr;
    std::function<void(frmAbout*)> act;
  };
  // Builds an action that looks up the focused widget when it runs. The table is filled before any
  // dialog is open, so looking it up here would be too early.
  const auto key = [](Qt::Key k) {
    return [k](frmAbout*) { QTest::keyClick(QApplication::focusWidget(), k); };
  };
  const Case cases[] = {
      {"click on OK", "cmdOK",
       [](frmAbout* d) { QTest::mouseClick(Child<QPushButton>(d, "cmdOK"), Qt::LeftButton); }},
      {"Esc", "cmdOK", key(Qt::Key_Escape)},
      {"Esc on System Info", "cmdSysInfo", key(Qt::Key_Escape)},
      {"Enter on OK", "cmdOK", key(Qt::Key_Return)},
      {"Enter on the icon presses OK", "picIcon", key(Qt::Key_Enter)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QPointer<frmAbout> dialog = OpenActive();
    // The icon case needs this: with the focus off both buttons, Enter has to fall to the default
    // button, OK.
    Child<QWidget>(dialog, c.focus)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), Child<QWidget>(dialog, c.focus));
    c.act(dialog);
    Flush();
    EXPECT_TRUE(dialog.isNull());
  }
  // Checked after all the cases, so none of the ways to close may have started the tool or shown a
  // message.
  EXPECT_TRUE(starter_.started.empty());
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(AboutDialogTest, EnterOnSysInfoAndAltSStartTheToolAndStayOpen) {
  struct Case {
    const char* label = nullptr;
    const char* focus = nullptr;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"Enter on System Info", "cmdSysInfo", Qt::Key_Return, Qt::NoModifier},
      {"keypad Enter on System Info", "cmdSysInfo", Qt::Key_Enter, Qt::NoModifier},
      {"Alt+S", "cmdOK", Qt::Key_S, Qt::AltModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The dialog stays open from one case to the next, and the starter keeps its record, so the
    // record is emptied to count this press alone.
    starter_.started.clear();
    QPointer<frmAbout> dialog = OpenActive();
    Child<QWidget>(dialog, c.focus)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    // A shortcut presses its button with a short animation; wait for the click.
    for (int i = 0; i < 100 && starter_.started.empty(); ++i) {
      QTest::qWait(20);
    }
    // Runs any deletion already posted, so a dialog that had wrongly closed would be null by the
    // next line.
    Flush();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(starter_.started, std::vector<std::string>{kTool});
  }
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(AboutDialogTest, EachFailedSysInfoShowsTheMessageAndTheDialogStays) {
  FakeRegistry empty;  // neither value exists
  // Opened directly rather than through Open(), which would pass the registry that does hold the
  // tool's path.
  QPointer<frmAbout> dialog = frmAbout::OpenWith(prompts_, {empty, files_, starter_});
  auto* cmdSysInfo = Child<QPushButton>(dialog, "cmdSysInfo");
  QTest::mouseClick(cmdSysInfo, Qt::LeftButton);
  QTest::mouseClick(cmdSysInfo, Qt::LeftButton);
  Flush();
  ASSERT_FALSE(dialog.isNull());
  ASSERT_EQ(prompts_.messages.size(), 2U);
  for (const RecordingPrompts::Shown& shown : prompts_.messages) {
    EXPECT_EQ(shown.owner, dialog.data());
    EXPECT_EQ(QString::fromStdString(shown.message.title), QStringLiteral("Zorvia Utilities"));
    EXPECT_EQ(QString::fromStdString(shown.message.Text()), kUnavailable);
  }
  // Two clicks times two lookups make 4 calls; a result remembered from the first click would
  // leave fewer.
  EXPECT_EQ(empty.calls.size(), 4U);  // each click looks both values up again
  EXPECT_TRUE(starter_.started.empty());
}

// Closing the message may leave another of the program's windows active (a window manager hands
// the activation to the main window); the keys are to go on reaching About.
TEST_F(AboutDialogTest, TheFocusComesBackToSysInfoWhenItsMessageCloses) {
  QWidget mainWindow;
  mainWindow.show();
  // Moves the activation to the other window while the message is up, so About cannot simply still
  // be active afterwards and has to take it back.
  prompts_.whileShown = [&mainWindow] {
    mainWindow.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
  };
  FakeRegistry empty;  // neither value exists: the message shows
  // Reached by Tab and pressed with Enter, or pressed with Alt+S from OK.
  const std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers> presses[] = {
      {"cmdSysInfo", Qt::Key_Return, Qt::NoModifier}, {"cmdOK", Qt::Key_S, Qt::AltModifier}};
  for (const auto& [from, key, modifiers] : presses) {
    SCOPED_TRACE(from);
    prompts_.messages.clear();
    // Each pass ends by closing the dialog with Esc, so this opens a new one.
    QPointer<frmAbout> dialog = frmAbout::OpenWith(prompts_, {empty, files_, starter_});
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    Child<QWidget>(dialog, from)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    // A shortcut presses its button with a short animation; wait for the click.
    for (int i = 0; i < 100 && prompts_.messages.empty(); ++i) {
      QTest::qWait(20);
    }
    ASSERT_EQ(prompts_.messages.size(), 1U);
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    // Holds for the Alt+S pass as well, which began on OK: the focus goes to the button that was
    // pressed, not to where it stood before.
    EXPECT_EQ(QApplication::focusWidget(), Child<QWidget>(dialog, "cmdSysInfo"));
    // Esc now closes About, not the main window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Flush();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(mainWindow.isVisible());
  }
}

TEST_F(AboutDialogTest, GetKeyValueReadsThroughTheDialogsRegistry) {
  frmAbout* dialog = Open();
  // Starts with other text, so the comparison below shows that the call replaced it.
  QString keyVal = QStringLiteral("old");
  const auto found =
      dialog->GetKeyValue(registry::kLocalMachine,
                          QString::fromUtf8(registry::kToolKey.data(), registry::kToolKey.size()),
                          QStringLiteral("PATH"), keyVal);
  // The result has two layers: ok() tells that the lookup ran without an error, value() whether
  // the entry was found. The second is read only once the first holds.
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value());
  EXPECT_EQ(keyVal, QString::fromStdString(kTool));
  // The key opened for the lookup must have been closed again.
  EXPECT_EQ(registry_.OpenKeys(), 0U);
}

}  // namespace
}  // namespace zorvia
