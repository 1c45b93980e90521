#pragma once

#include <QFont>
#include <QRect>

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
// and Arial share their metrics, so the windows look the same on Linux and Windows.
inline QFont WindowFont() {
  QFont font(QStringList{QStringLiteral("Liberation Sans")});
  font.setPointSizeF(7.5);
  return font;
}

}  // namespace zorvia
