#pragma once

#include <QColor>
#include <QPushButton>

#include "core/editor_fields.hpp"

namespace zorvia {

// 0x00BBGGRR, as the settings keep a swatch, to a colour and back: red is the low byte.
[[nodiscard]] QColor ToQColor(SwatchColour colour);
[[nodiscard]] SwatchColour ToSwatchColour(const QColor& colour);

// A push button without a caption whose whole face is painted in its colour.
class SwatchButton : public QPushButton {
  Q_OBJECT

 public:
  explicit SwatchButton(QWidget* parent = nullptr);

  [[nodiscard]] SwatchColour colour() const { return colour_; }
  void setColour(SwatchColour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SwatchColour colour_ = kDesignSwatchColour;
};

}  // namespace zorvia
