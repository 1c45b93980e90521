#include "ui/prompts.hpp"

#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

namespace zorvia {

void QtPrompts::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
  // The box breaks lines at LF; a CR left in front of it would show as a stray mark.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::NoIcon, title, lines, QMessageBox::Ok, parent);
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

}  // namespace zorvia
