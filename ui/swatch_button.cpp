#include "ui/swatch_button.hpp"

#include <QPainter>

#include "editor/colour_words.hpp"
#include "ui/focus_mark.hpp"

namespace zorvia {

QColor ToQColor(SwatchColour colour) {
  return QColor(static_cast<int>(colour & 0xFFU), static_cast<int>((colour >> 8U) & 0xFFU),
                static_cast<int>((colour >> 16U) & 0xFFU));
}

SwatchColour ToSwatchColour(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return static_cast<SwatchColour>(rgb.red()) | (static_cast<SwatchColour>(rgb.green()) << 8U) |
         (static_cast<SwatchColour>(rgb.blue()) << 16U);
}

SwatchButton::SwatchButton(QWidget* parent) : QPushButton(parent) { setColour(colour_); }

void SwatchButton::setColour(SwatchColour colour) {
  colour_ = colour & 0x00FFFFFFU;
  // Its name is its label's; what a reader says of it besides is the colour it shows.
  setAccessibleDescription(QString::fromStdString(ColourInWords(colour_)));
  update();
}

void SwatchButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(colour_));
  // Edged in the text colour, which stands out on the window in any theme: a white swatch on a
  // light window, or a black one on a dark window, would otherwise have no edge at all.
  DrawEdge(painter, rect(), palette().color(QPalette::WindowText));
  if (hasFocus()) {
    // Two pixels in from the edge, so that the colour still shows all round the ring.
    DrawFocusMark(painter, rect().adjusted(2, 2, -2, -2));
  }
}

}  // namespace zorvia
