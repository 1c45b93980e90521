#pragma once

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "editor/twips.hpp"

namespace zorvia {

// Both windows are laid out in twips (editor/twips.hpp); the toolkit scales device-independent
// pixels with the display, so they are turned into pixels at 96 dots per inch.
constexpr int Px(int twips) { return TwipsToPixels(twips); }
inline QRect Px(const Box& twips) {
  const Box pixels = TwipsToPixels(twips);
  return {pixels.left, pixels.top, pixels.width, pixels.height};
}

// The one font of both windows, small enough that every caption fits its control. Liberation Sans
// and Arial share their metrics, so the windows look the same on Linux and Windows. Where neither
// is installed, the font that stands in for it (DejaVu Sans, most often) is wider and taller: it
// is made smaller until the longest captions take no more room than in Liberation Sans.
inline QFont WindowFont() {
  static const QFont kFont = [] {
    constexpr double kPointSize = 7.5;
    QFont font(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                           QStringLiteral("Arial")});
    font.setPointSizeF(kPointSize);
    const QString family = QFontInfo(font).family();
    if (family == QLatin1String("Liberation Sans") || family == QLatin1String("Arimo") ||
        family == QLatin1String("Arial")) {
      return font;
    }
    // Liberation Sans's measures at 100 pixels: the longest caption of a label and of a button,
    // and the line height.
    constexpr double kLabelWidth = 1217.125;    // "Current screenshot number"
    constexpr double kButtonWidth = 755.78125;  // "More Information"
    constexpr double kLineHeight = 111.71875;
    QFont measured = font;
    measured.setPixelSize(100);
    const QFontMetricsF metrics(measured);
    const double scale = std::min(
        {1.0, kLabelWidth / metrics.horizontalAdvance(QStringLiteral("Current screenshot number")),
         kButtonWidth / metrics.horizontalAdvance(QStringLiteral("More Information")),
         kLineHeight / metrics.height()});
    font.setPointSizeF(kPointSize * scale);
    return font;
  }();
  return kFont;
}

// How far apart two colours are in lightness, as the accessibility guidelines measure it: from 1
// (the same) to 21 (black on white). Body text wants 4.5 at least.
inline double ContrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double channel) {
      return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline constexpr double kReadableContrast = 4.5;

}  // namespace zorvia
