#pragma once

namespace zorvia {

// Both windows are laid out in twips, 1440 to the inch: 15 to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kBaseDpi = 96;
inline constexpr int kTwipsPerPixel = kTwipsPerInch / kBaseDpi;

// Twips to the nearest pixel at `dpi`, halves rounding down.
constexpr int TwipsToPixels(int twips, int dpi = kBaseDpi) {
  return (twips * dpi + kTwipsPerInch / 2 - 1) / kTwipsPerInch;
}

// A rectangle in twips or pixels: left, top, width, height.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const Box&) const = default;
};

constexpr Box TwipsToPixels(const Box& twips, int dpi = kBaseDpi) {
  return {TwipsToPixels(twips.left, dpi), TwipsToPixels(twips.top, dpi),
          TwipsToPixels(twips.width, dpi), TwipsToPixels(twips.height, dpi)};
}

}  // namespace zorvia
