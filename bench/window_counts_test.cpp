/*
 * Loads the main window from the sample game directory and compares its widgets, kind by kind,
 * with the figures MainWindowCounts gives. Control counts come from a search below the central
 * widget, menu counts from the menu bar's actions. Prompts go to a stub that answers at once, so
 * no dialog waits for a user.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>

#include "bench/window_counts.hpp"
#include "ui/form1_view.hpp"

namespace zorvia {
namespace {

class SilentPrompts : public Prompts {
 public:
  void ShowMessage(QWidget* /*parent*/, const Message& /*message*/) override {}
  std::optional<SwatchColour> PickColour(QWidget* /*parent*/, SwatchColour /*initial*/) override {
    return std::nullopt;
  }
};

template <typename T>
int CountOf(const QWidget* root) {
  // The search is recursive and also finds objects of classes derived from T.
  return static_cast<int>(root->findChildren<T*>().size());
}

// The start-up benchmark's floor builds what MainWindowCounts says; this keeps it true of the
// main window as it opens on the sample game directory, and keeps the counts from being empty.
TEST(BenchWindowCounts, MatchTheMainWindow) {
  // Declared before the window, so it is destroyed after it.
  SilentPrompts prompts;
  Result<std::unique_ptr<Form1>> loaded = Form1::Load(prompts, ZORVIA_DEMO_DIR);
  ASSERT_TRUE(loaded.ok());
  const Form1& window = *loaded.value();
  const QWidget* client = window.centralWidget();

  int lineEdits = 0;
  for (const QLineEdit* edit : client->findChildren<QLineEdit*>()) {
    // An editable combo box has a line edit of its own as a child; without this check each combo
    // box would add one.
    lineEdits += qobject_cast<const QComboBox*>(edit->parent()) == nullptr ? 1 : 0;
  }
  int dropDowns = 0;
  int menuItems = 0;
  for (const QAction* entry : window.menuBar()->actions()) {
    if (entry->menu() != nullptr) {
      ++dropDowns;
      // Separators are actions too, so they count as items.
      menuItems += static_cast<int>(entry->menu()->actions().size());
    }
  }
  const bench::WindowCounts expected = bench::MainWindowCounts();
  // 1 for "(none)" + 60 spells + 35 skills; the literal makes a table of zeros fail.
  EXPECT_EQ(expected.comboItems, 96);
  EXPECT_EQ(CountOf<QGroupBox>(client), expected.frames);
  EXPECT_EQ(CountOf<QLabel>(client), expected.labels);
  EXPECT_EQ(lineEdits, expected.lineEdits);
  EXPECT_EQ(CountOf<QCheckBox>(client), expected.checkBoxes);
  EXPECT_EQ(CountOf<QPushButton>(client), expected.pushButtons);
  EXPECT_EQ(CountOf<QComboBox>(client), expected.comboBoxes);
  for (const QComboBox* combo : client->findChildren<QComboBox*>()) {
    EXPECT_EQ(combo->count(), expected.comboItems) << combo->objectName().toStdString();
    EXPECT_TRUE(combo->isEditable()) << combo->objectName().toStdString();
  }
  EXPECT_EQ(static_cast<int>(window.menuBar()->actions().size()), expected.menuBarItems);
  EXPECT_EQ(dropDowns, expected.dropDowns);
  EXPECT_EQ(menuItems, expected.menuItems);
}

}  // namespace
}  // namespace zorvia
