#include "ui/frame_style.hpp"

#include <qdrawutil.h>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOption>

#include "ui/focus_mark.hpp"

namespace zorvia {
namespace {

constexpr int kCaptionIndent = 6;  // px from the frame's left edge to the caption
constexpr int kCaptionGap = 2;     // px of border left out on each side of the caption

// The edge of a text box or a hotkey box: halfway from the window to the text colour.
QColor EdgeColour(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window).toRgb();
  const QColor text = palette.color(QPalette::WindowText).toRgb();
  return {(text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
          (text.blue() + window.blue()) / 2};
}

class ClassicFrameStyle final : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
      return QProxyStyle::subControlRect(control, option, part, widget);
    }
    const int captionHeight = box->fontMetrics.height();
    switch (part) {
      case SC_GroupBoxLabel:
        return {box->rect.left() + kCaptionIndent, box->rect.top(),
                box->fontMetrics.horizontalAdvance(box->text) + 1, captionHeight};
      case SC_GroupBoxFrame:
        return box->rect.adjusted(0, captionHeight / 2, 0, 0);
      case SC_GroupBoxContents:
        return box->rect.adjusted(0, captionHeight, 0, 0);
      default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
  }

  // A text box is edged in a shade halfway from the window to the text colour, which stands out
  // at 3:1 at least in any theme: the base style edges it in a shade of the background, which
  // all but vanishes on a dark window and is faint on a light one.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_PanelLineEdit) {
      return;
    }
    DrawEdge(*painter, option->rect, EdgeColour(option->palette));
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    if (control == CC_ComboBox) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      DrawEdge(*painter, option->rect, EdgeColour(option->palette));  // as a text box's
      return;
    }
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);

    painter->save();
    QRegion border(box->rect);
    if (!box->text.isEmpty()) {
      border -= caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0);
    }
    painter->setClipRegion(border);
    // An etched border, drawn here because the base style's own frame primitive keeps its
    // caption space above the border.
    qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
    painter->restore();
    proxy()->drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                          box->palette, (box->state & State_Enabled) != 0, box->text,
                          QPalette::WindowText);
  }
};

}  // namespace

QStyle* FrameStyle() {
  // Made once and kept until the program ends: every frame of every window refers to it.
  static QStyle* const style = new ClassicFrameStyle;
  return style;
}

}  // namespace zorvia
