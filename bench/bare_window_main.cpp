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
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include "bench/first_paint.hpp"
#include "bench/window_counts.hpp"
#include "editor/form1_layout.hpp"
#include "ui/look.hpp"

// The floor for the editor's start-up: a plain Qt main window of the editor's size with as many
// frames, labels, text boxes, check boxes, buttons, combo boxes and combo items, the same menu
// bar, and the window's own captions, in the window's one font and otherwise Qt's defaults. It ends
// after its first paint, like zorvia-bench-startup. Counting the window's tables costs a few
// hundred instructions and reads no file.
namespace {

constexpr int kClientWidth = 700;  // the editor's client area, in pixels
constexpr int kClientHeight = 402;
constexpr int kFrameColumns = 4;
constexpr int kFrameRows = 2;
constexpr int kCellWidth = 84;
constexpr int kCellHeight = 22;
constexpr int kCellColumns = 2;
constexpr int kCaptionHeight = 18;

// The window's own captions of the controls of `kinds`, in table order; none for a swatch, which
// draws no text.
QStringList CaptionsOf(std::initializer_list<zorvia::form1::Kind> kinds) {
  QStringList captions;
  for (const zorvia::form1::ControlRow& row : zorvia::form1::Controls()) {
    if (std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end()) {
      captions.push_back(row.kind == zorvia::form1::Kind::Swatch ? QString()
                                                                 : QString::fromUtf8(row.caption));
    }
  }
  return captions;
}

void Populate(QMainWindow& window) {
  using zorvia::form1::Kind;
  const zorvia::bench::WindowCounts counts = zorvia::bench::MainWindowCounts();

  // The window's menus and captions, as its tables give them.
  std::map<std::string_view, QMenu*> menus;
  for (const zorvia::form1::MenuRow& row : zorvia::form1::Menus()) {
    const QString caption = QString::fromUtf8(row.caption);
    if (zorvia::form1::OpensMenu(row)) {
      menus[row.name] = window.menuBar()->addMenu(caption);
    } else if (row.menu != nullptr) {
      menus.at(row.menu)->addAction(caption);
    } else {
      window.menuBar()->addAction(caption);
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
  const QStringList frameCaptions = CaptionsOf({Kind::Frame});
  std::vector<QGroupBox*> frames;
  for (const QString& caption : frameCaptions) {
    auto* frame = new QGroupBox(caption, client);
    frame->setStyle(frameStyle);
    const int i = static_cast<int>(frames.size());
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
  for (const QString& caption : CaptionsOf({Kind::Label})) {
    place(new QLabel(caption));
  }
  // Text boxes and hotkey boxes show the file's values, numbers and names of about this length.
  for (int n = 1; n <= counts.lineEdits; ++n) {
    place(new QLineEdit(QStringLiteral("Text %1").arg(n)));
  }
  for (int n = 1; n <= counts.checkBoxes; ++n) {
    place(new QCheckBox);
  }
  for (const QString& caption : CaptionsOf({Kind::Button, Kind::Swatch})) {
    place(new QPushButton(caption));
  }
  for (int n = 1; n <= counts.comboBoxes; ++n) {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(QStringLiteral("Combo %1").arg(n));
    place(combo);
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
