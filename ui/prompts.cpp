#include "ui/prompts.hpp"

#include <algorithm>
#include <vector>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

void QtPrompts::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(message.title), BoxLines(message), QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);               // a path or a help text is never taken for markup
  box.button(QMessageBox::Ok)->setIcon(QIcon());  // no icon anywhere in the box
  box.exec();
}

std::optional<SwatchColour> QtPrompts::PickColour(QWidget* parent, SwatchColour initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
  if (!chosen.isValid()) {
    return std::nullopt;
  }
  return ToSwatchColour(chosen);
}

bool QtPrompts::Ask(QWidget* parent, const Question& question) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(question.message.title),
                  BoxLines(question.message), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* accept = box.addButton(ToQString(question.acceptButton), QMessageBox::AcceptRole);
  QPushButton* reject = box.addButton(ToQString(question.rejectButton), QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(reject);
  box.exec();
  return box.clickedButton() == accept;
}

std::size_t QtPrompts::Choose(QWidget* parent, const Choice& choice) {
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
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, ToQString(title), ToQString(start));
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  // As the file layer takes a path: this system's separators, in its file-name encoding.
  return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

}  // namespace zorvia
