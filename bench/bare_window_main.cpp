#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <functional>
#include <vector>

#include "bench/first_paint.hpp"
#include "bench/window_counts.hpp"
#include "ui/look.hpp"

// The floor for the editor's start-up: a plain Qt main window of the editor's size with as many
// frames, labels, text boxes, check boxes, buttons, combo boxes and combo items, and the same
// menu bar, in the window's one font and otherwise Qt's defaults. It ends after its first paint,
// like zorvia-bench-startup. Counting the window's tables costs a few hundred instructions and
// reads no file.
namespace {

constexpr int kClientWidth = 700;  // the editor's client area, in pixels
constexpr int kClientHeight = 402;
constexpr int kFrameColumns = 4;
constexpr int kFrameRows = 2;
constexpr int kCellWidth = 84;
constexpr int kCellHeight = 22;
constexpr int kCellColumns = 2;
constexpr int kCaptionHeight = 18;

void Populate(QMainWindow& window) {
  const zorvia::bench::WindowCounts counts = zorvia::bench::MainWindowCounts();

  int menusLeft = counts.dropDowns;
  int menuItemsLeft = counts.menuItems;
  for (int i = 0; i < counts.menuBarItems; ++i) {
    if (menusLeft > 0) {
      QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i + 1));
      // The items are shared out over the drop-downs, the rest going to the last one.
      const int items = menusLeft == 1 ? menuItemsLeft : menuItemsLeft / menusLeft;
      for (int item = 0; item < items; ++item) {
        menu->addAction(QStringLiteral("Item %1").arg(item + 1));
      }
      menuItemsLeft -= items;
      --menusLeft;
    } else {
      window.menuBar()->addAction(QStringLiteral("Command %1").arg(i + 1));
    }
  }

  auto* client = new QWidget(&window);
  client->setFixedSize(kClientWidth, kClientHeight);
  window.setCentralWidget(client);

  const int frameWidth = kClientWidth / kFrameColumns;
  const int frameHeight = kClientHeight / kFrameRows;
  // The frames drawn as the window's are, an etched border of lines and a caption: the default
  // style draws a picture of a rounded border, decoded and scaled on threads of its own, which
  // the window never does.
  QStyle* frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
  frameStyle->setParent(&window);
  std::vector<QGroupBox*> frames;
  for (int i = 0; i < counts.frames; ++i) {
    auto* frame = new QGroupBox(QStringLiteral("Frame %1").arg(i + 1), client);
    frame->setStyle(frameStyle);
    frame->setGeometry((i % kFrameColumns) * frameWidth, (i / kFrameColumns) * frameHeight,
                       frameWidth, frameHeight);
    frames.push_back(frame);
  }

  QStringList items;
  for (int i = 0; i < counts.comboItems; ++i) {
    items.push_back(QStringLiteral("Action %1").arg(i));
  }

  // The controls are dealt out over the frames in turn and placed in a grid inside each.
  std::vector<int> used(frames.size(), 0);
  int next = 0;
  const auto place = [&](QWidget* control) {
    const std::size_t frame = static_cast<std::size_t>(next++) % frames.size();
    const int cell = used[frame]++;
    control->setParent(frames[frame]);
    control->setGeometry(4 + (cell % kCellColumns) * kCellWidth,
                         kCaptionHeight + (cell / kCellColumns) * kCellHeight, kCellWidth - 4,
                         kCellHeight - 2);
  };
  const std::vector<std::pair<int, std::function<QWidget*(int)>>> kinds = {
      {counts.labels, [](int n) { return new QLabel(QStringLiteral("Label %1").arg(n)); }},
      {counts.lineEdits, [](int n) { return new QLineEdit(QStringLiteral("Text %1").arg(n)); }},
      {counts.checkBoxes, [](int /*n*/) { return new QCheckBox; }},
      {counts.pushButtons,
       [](int n) { return new QPushButton(QStringLiteral("Button %1").arg(n)); }},
      {counts.comboBoxes,
       [&items](int n) {
         auto* combo = new QComboBox;
         combo->setEditable(true);
         combo->addItems(items);
         combo->setCurrentIndex(-1);
         combo->setEditText(QStringLiteral("Combo %1").arg(n));
         return combo;
       }},
  };
  for (const auto& [count, make] : kinds) {
    for (int n = 1; n <= count; ++n) {
      place(make(n));
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The editor's font, as the application's, so that only that one font is loaded, as in the
  // editor.
  QApplication::setFont(zorvia::WindowFont());
  zorvia::bench::QuitAfterFirstPaint quit;
  QApplication::instance()->installEventFilter(&quit);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  Populate(window);
  window.show();
  return QApplication::exec();
}
