#pragma once

#include <QCheckBox>

class QColor;
class QPainter;
class QRect;

namespace zorvia {

// A one-pixel frame along the inside of `box`, in whole pixels, unblended at any display scale.
void DrawEdge(QPainter& painter, const QRect& box, const QColor& colour);

// The focus mark of the controls that draw their own: a black ring with a white ring directly
// inside it, one pixel each, along the inside of `bounds`. One of the two stands out on any
// colour beneath it.
void DrawFocusMark(QPainter& painter, const QRect& bounds);

// A check box that is only as large as its tick square: it draws the square alone, without the
// caption there is no room for (whose focus frame would show as a stray line beside it), outlined
// in the palette's text colour, and marks the focus with the ring of DrawFocusMark around it.
class TickBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TickBox(const QString& caption, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zorvia
