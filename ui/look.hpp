#pragma once

#include <QFont>
#include <QRect>

namespace zorvia {

// Both windows are laid out in twips; 15 twips make one device-independent pixel, so the layout
// scales with the display like the rest of the toolkit.
inline constexpr int kTwipsPerPixel = 15;
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline QRect Px(int left, int top, int width, int height) {
  return {Px(left), Px(top), Px(width), Px(height)};
}

// The one font of both windows, small enough that every caption fits its control. Liberation Sans
// and Arial share their metrics, so the windows look the same on Linux and Windows.
inline QFont WindowFont() {
  QFont font(QStringList{QStringLiteral("Liberation Sans")});
  font.setPointSizeF(7.5);
  return font;
}

}  // namespace zorvia
