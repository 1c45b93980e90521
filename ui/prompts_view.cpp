#include "ui/prompts_view.hpp"

#include <algorithm>
#include <vector>

#include <QColorDialog>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The box breaks lines at LF; a CR left in front of it would show as a stray mark.
QString BoxLines(const Message& message) {
  QString lines = ToQString(message.Text());
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

// The toolkit's own dialogs keep what they last showed (the folder dialog the folders it opened,
// the colour dialog its custom colours) in the user's configuration, ~/.config/QtProject.conf,
// though this program keeps nothing of its own. Their settings are sent to a folder inside
// /dev/null, which no one can make, so that nothing of them is ever written, nor read back.
void RememberNothing() {
  static const bool kDone = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/nowhere"));
    }
    return true;
  }();
  static_cast<void>(kDone);
}

// The room a box may take: a 1024 x 768 screen less the frame and the taskbar, or less where the
// screen is smaller.
QSize BoxRoom(const QWidget* parent) {
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  QSize room(1024 - 40, 768 - 100);
  if (screen != nullptr) {
    room = room.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
  }
  return room;
}

// A choice with listed answers: its text, the listed answers one above the other, each a button
// of its own with its note under its caption, in a list that scrolls once they do not fit the
// screen, then the row of the rest.
std::size_t ChooseFromList(QWidget* parent, const Choice& choice) {
  QDialog box(parent);
  box.setWindowTitle(ToQString(choice.message.title));
  const QSize room = BoxRoom(parent);
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(BoxLines(choice.message), &box);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(&box);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(scroll, 1);
  auto* row = new QDialogButtonBox(&box);
  std::size_t pressed = choice.buttons.size() - 1;  // Esc and the close button: the last
  for (std::size_t i = 0; i < choice.buttons.size(); ++i) {
    QPushButton* button = nullptr;
    if (i < choice.listed) {
      const QString caption = ToQString(choice.buttons[i]);
      const qsizetype lineBreak = caption.indexOf(QLatin1Char('\n'));
      button = lineBreak < 0 ? new QCommandLinkButton(caption, list)
                             : new QCommandLinkButton(caption.left(lineBreak),
                                                      caption.mid(lineBreak + 1), list);
      listLayout->addWidget(button);
    } else {
      button = row->addButton(ToQString(choice.buttons[i]), QDialogButtonBox::ActionRole);
    }
    QObject::connect(button, &QPushButton::clicked, &box, [&pressed, &box, i] {
      pressed = i;
      box.accept();
    });
    if (i == 0) {
      button->setDefault(true);
      button->setFocus();
    }
  }
  scroll->setWidget(list);
  layout->addWidget(row);
  // As wide as the widest caption or note needs, so that none is cut or wrapped, up to the room;
  // as tall as the list needs up to the room left, the rest scrolled to.
  const QMargins margins = layout->contentsMargins();
  int width = std::max(text->sizeHint().width(), row->sizeHint().width());
  for (const QCommandLinkButton* link : list->findChildren<QCommandLinkButton*>()) {
    // The note is laid out beside the arrow, as the caption is.
    const int arrow =
        link->sizeHint().width() - link->fontMetrics().horizontalAdvance(link->text());
    width = std::max({width, link->sizeHint().width(),
                      arrow + link->fontMetrics().horizontalAdvance(link->description())});
  }
  width = std::min(width + scroll->verticalScrollBar()->sizeHint().width(),
                   room.width() - margins.left() - margins.right());
  scroll->setMinimumWidth(width);
  const int others = text->heightForWidth(width) + row->sizeHint().height() +
                     layout->spacing() * 2 + margins.top() + margins.bottom();
  scroll->setMinimumHeight(
      std::min(list->sizeHint().height(), std::max(room.height() - others, 80)));
  box.setMaximumSize(room);
  box.exec();
  return pressed;
}

}  // namespace

void QtPrompts::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(message.title), BoxLines(message), QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);               // a path or a help text is never taken for markup
  box.button(QMessageBox::Ok)->setIcon(QIcon());  // no icon anywhere in the box
  box.exec();
}

std::optional<SwatchColour> QtPrompts::PickColour(QWidget* parent, SwatchColour initial) {
  // The toolkit's own colour dialog, as for folders: the desktop's (GTK's, under a GTK platform
  // theme) keeps its custom and last colours in the desktop's settings. The dialog makes the
  // desktop's as it is made, before any option of its own is read, and hands it the first colour,
  // which GTK's already stores: only the application's attribute keeps it from being made.
  RememberNothing();
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent, QString(),
                                               QColorDialog::DontUseNativeDialog);
  if (!chosen.isValid()) {
    return std::nullopt;
  }
  return ToSwatchColour(chosen);
}

std::size_t QtPrompts::Choose(QWidget* parent, const Choice& choice) {
  if (choice.listed > 0 && !choice.buttons.empty()) {
    return ChooseFromList(parent, choice);
  }
  QMessageBox box(QMessageBox::NoIcon, ToQString(choice.message.title), BoxLines(choice.message),
                  QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> buttons;
  for (const std::string& caption : choice.buttons) {
    buttons.push_back(box.addButton(ToQString(caption), QMessageBox::ActionRole));
  }
  if (buttons.empty()) {
    return 0;
  }
  box.setEscapeButton(buttons.back());
  box.exec();
  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return pressed == buttons.end() ? buttons.size() - 1
                                  : static_cast<std::size_t>(pressed - buttons.begin());
}

std::optional<std::string> QtPrompts::ChooseFolder(QWidget* parent, const std::string& title,
                                                   const std::string& start) {
  // The toolkit's own folder dialog, whose only memory RememberNothing sends nowhere; the
  // desktop's would keep the folders it opened in the desktop's settings.
  RememberNothing();
  const QString chosen = QFileDialog::getExistingDirectory(
      parent, ToQString(title), ToQString(start),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  // As the file layer takes a path: this system's separators, in its file-name encoding.
  return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

}  // namespace zorvia
