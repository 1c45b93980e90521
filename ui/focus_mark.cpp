#include "ui/focus_mark.hpp"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace zorvia {

void DrawEdge(QPainter& painter, const QRect& box, const QColor& colour) {
  painter.fillRect(box.left(), box.top(), box.width(), 1, colour);
  painter.fillRect(box.left(), box.bottom(), box.width(), 1, colour);
  painter.fillRect(box.left(), box.top(), 1, box.height(), colour);
  painter.fillRect(box.right(), box.top(), 1, box.height(), colour);
}

void DrawFocusMark(QPainter& painter, const QRect& bounds) {
  DrawEdge(painter, bounds, Qt::black);
  DrawEdge(painter, bounds.adjusted(1, 1, -1, -1), Qt::white);
}

TickBox::TickBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void TickBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The square alone, two pixels in all round, where the style would put it against the left
  // edge and leave no room for the ring there.
  option.rect = rect().adjusted(2, 2, -2, -2);
  option.state &= ~QStyle::State_HasFocus;
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
  // The square's outline in the text colour, which stands out on the window in any theme: a
  // style's own outline, a shade of the background, all but vanishes on a dark one.
  DrawEdge(painter, option.rect, palette().color(QPalette::WindowText));
  if (hasFocus()) {
    DrawFocusMark(painter, rect());
  }
}

}  // namespace zorvia
