#include "ui/prompts.hpp"

#include <QColorDialog>
#include <QMessageBox>

namespace zorvia {

void QtPrompts::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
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
