#include "editor/colour_words.hpp"

#include <limits>

namespace zorvia {
namespace {

struct NamedColour {
  const char* name;
  int red, green, blue;
};

// Everyday names, each with the colour it most plainly stands for; the basic sixteen of the
// classic palette among them, as the game's chat colours are often those.
constexpr NamedColour kNames[] = {
    {"black", 0, 0, 0},
    {"dark grey", 64, 64, 64},
    {"grey", 128, 128, 128},
    {"light grey", 192, 192, 192},
    {"white", 255, 255, 255},
    {"dark red", 128, 0, 0},
    {"red", 255, 0, 0},
    {"pink", 255, 175, 200},
    {"orange", 255, 160, 0},
    {"brown", 140, 70, 20},
    {"yellow", 255, 255, 0},
    {"light yellow", 255, 255, 150},
    {"olive", 128, 128, 0},
    {"dark green", 0, 128, 0},
    {"green", 0, 255, 0},
    {"light green", 144, 238, 144},
    {"teal", 0, 128, 128},
    {"cyan", 0, 255, 255},
    {"light blue", 150, 200, 255},
    {"blue", 0, 0, 255},
    {"dark blue", 0, 0, 128},
    {"purple", 128, 0, 128},
    {"violet", 180, 100, 240},
    {"magenta", 255, 0, 255},
};

// How far apart two colours look, roughly: the eye tells greens apart best and blues least, the
// more so in reddish colours.
long Distance(const NamedColour& named, int red, int green, int blue) {
  const long meanRed = (named.red + red) / 2;
  const long dr = named.red - red;
  const long dg = named.green - green;
  const long db = named.blue - blue;
  return ((512 + meanRed) * dr * dr >> 8) + 4 * dg * dg + ((767 - meanRed) * db * db >> 8);
}

}  // namespace

std::string ColourInWords(SwatchColour colour) {
  const int red = static_cast<int>(colour & 0xFFU);
  const int green = static_cast<int>((colour >> 8U) & 0xFFU);
  const int blue = static_cast<int>((colour >> 16U) & 0xFFU);
  const NamedColour* nearest = nullptr;
  long best = std::numeric_limits<long>::max();
  for (const NamedColour& named : kNames) {
    const long distance = Distance(named, red, green, blue);
    if (distance < best) {
      best = distance;
      nearest = &named;
    }
  }
  return std::string(nearest->name) + ", " + std::to_string(red) + " " + std::to_string(green) +
         " " + std::to_string(blue);
}

std::string NameWithColour(std::string_view name, SwatchColour colour) {
  return std::string(name) + ": " + ColourInWords(colour);
}

}  // namespace zorvia
