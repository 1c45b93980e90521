#include "ui/prompts.hpp"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace zorvia {
namespace {

// The box breaks lines at LF; a CR left in front of it would show as a stray mark.
QString BoxLines(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

}  // namespace

bool Prompts::AskChoice(QWidget* /*parent*/, const QString& /*title*/, const QString& /*text*/,
                        const QString& /*acceptButton*/, const QString& /*rejectButton*/) {
  return false;
}

std::optional<QString> Prompts::ChooseFolder(QWidget* /*parent*/, const QString& /*title*/,
                                             const QString& /*start*/) {
  return std::nullopt;
}

void QtPrompts::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, BoxLines(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);               // a path or a help text is never taken for markup
  box.button(QMessageBox::Ok)->setIcon(QIcon());  // no icon anywhere in the box
  box.exec();
}

std::optional<QColor> QtPrompts::PickColour(QWidget* parent, const QColor& initial) {
  const QColor chosen = QColorDialog::getColor(initial, parent);
  if (!chosen.isValid()) {
    return std::nullopt;
  }
  return chosen;
}

bool QtPrompts::AskChoice(QWidget* parent, const QString& title, const QString& text,
                          const QString& acceptButton, const QString& rejectButton) {
  QMessageBox box(QMessageBox::NoIcon, title, BoxLines(text), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* accept = box.addButton(acceptButton, QMessageBox::AcceptRole);
  QPushButton* reject = box.addButton(rejectButton, QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(reject);
  box.exec();
  return box.clickedButton() == accept;
}

std::optional<QString> QtPrompts::ChooseFolder(QWidget* parent, const QString& title,
                                               const QString& start) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, title, start);
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return chosen;
}

}  // namespace zorvia
