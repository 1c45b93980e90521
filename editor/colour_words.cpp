/*
 * Turns a swatch colour into text by comparing it with a table of named colours and taking the one
 * that looks nearest. ColourInWords unpacks the colour's bytes, converts them to Lab with ToLab,
 * and measures Difference to the table's entries in turn, converting them the same way. The text
 * is the winning name followed by the swatch's own numbers, and NameWithColour puts a caller's
 * label in front. Nothing is cached between calls, so there is no shared state and no call order
 * to keep.
 */
#include "editor/colour_words.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace zorvia {
namespace {

// A table row. The components are sRGB values from 0 to 255, the range ToLab divides by, and the
// name is read out as it stands.
struct NamedColour {
  const char* name;
  int red, green, blue;
};

// The named colours of CSS (the X11 names the web took over), one name for each colour and
// written as words, so that a reader says "hot pink" rather than spelling "hotpink"; grey is
// spelled as in the rest of the program's texts.
constexpr NamedColour kNames[] = {
    {"alice blue", 240, 248, 255},
    {"antique white", 250, 235, 215},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanched almond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blue violet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadet blue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflower blue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"dark blue", 0, 0, 139},
    {"dark cyan", 0, 139, 139},
    {"dark goldenrod", 184, 134, 11},
    {"dark grey", 169, 169, 169},
    {"dark green", 0, 100, 0},
    {"dark khaki", 189, 183, 107},
    {"dark magenta", 139, 0, 139},
    {"dark olive green", 85, 107, 47},
    {"dark orange", 255, 140, 0},
    {"dark orchid", 153, 50, 204},
    {"dark red", 139, 0, 0},
    {"dark salmon", 233, 150, 122},
    {"dark sea green", 143, 188, 143},
    {"dark slate blue", 72, 61, 139},
    {"dark slate grey", 47, 79, 79},
    {"dark turquoise", 0, 206, 209},
    {"dark violet", 148, 0, 211},
    {"deep pink", 255, 20, 147},
    {"deep sky blue", 0, 191, 255},
    {"dim grey", 105, 105, 105},
    {"dodger blue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floral white", 255, 250, 240},
    {"forest green", 34, 139, 34},
    {"gainsboro", 220, 220, 220},
    {"ghost white", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"grey", 128, 128, 128},
    {"green", 0, 128, 0},
    {"green yellow", 173, 255, 47},
    {"honeydew", 240, 255, 240},
    {"hot pink", 255, 105, 180},
    {"indian red", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavender blush", 255, 240, 245},
    {"lawn green", 124, 252, 0},
    {"lemon chiffon", 255, 250, 205},
    {"light blue", 173, 216, 230},
    {"light coral", 240, 128, 128},
    {"light cyan", 224, 255, 255},
    {"light goldenrod yellow", 250, 250, 210},
    {"light grey", 211, 211, 211},
    {"light green", 144, 238, 144},
    {"light pink", 255, 182, 193},
    {"light salmon", 255, 160, 122},
    {"light sea green", 32, 178, 170},
    {"light sky blue", 135, 206, 250},
    {"light slate grey", 119, 136, 153},
    {"light steel blue", 176, 196, 222},
    {"light yellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"lime green", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"medium aquamarine", 102, 205, 170},
    {"medium blue", 0, 0, 205},
    {"medium orchid", 186, 85, 211},
    {"medium purple", 147, 112, 219},
    {"medium sea green", 60, 179, 113},
    {"medium slate blue", 123, 104, 238},
    {"medium spring green", 0, 250, 154},
    {"medium turquoise", 72, 209, 204},
    {"medium violet red", 199, 21, 133},
    {"midnight blue", 25, 25, 112},
    {"mint cream", 245, 255, 250},
    {"misty rose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajo white", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"old lace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olive drab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orange red", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"pale goldenrod", 238, 232, 170},
    {"pale green", 152, 251, 152},
    {"pale turquoise", 175, 238, 238},
    {"pale violet red", 219, 112, 147},
    {"papaya whip", 255, 239, 213},
    {"peach puff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powder blue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"rebecca purple", 102, 51, 153},
    {"red", 255, 0, 0},
    {"rosy brown", 188, 143, 143},
    {"royal blue", 65, 105, 225},
    {"saddle brown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandy brown", 244, 164, 96},
    {"sea green", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"sky blue", 135, 206, 235},
    {"slate blue", 106, 90, 205},
    {"slate grey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"spring green", 0, 255, 127},
    {"steel blue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"white smoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellow green", 154, 205, 50},
};

// A colour where distance roughly follows what the eye sees. Lightness runs from 0 for black to
// about 100 for white; a goes from green (negative) to red, b from blue (negative) to yellow. Both
// are 0 or close to it for greys.
struct Lab {
  double lightness, a, b;
};

// sRGB as CIELAB under the D65 white point.
Lab ToLab(int red, int green, int blue) {
  // Undoes the sRGB transfer curve, since the matrix below holds for linear light only. Near black
  // the curve is a straight line: channel 10 gives 0.0392 and is divided, channel 11 gives 0.0431
  // and takes the power.
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(red);
  const double g = linear(green);
  const double bl = linear(blue);
  // The divisors are the white point's X and Z; its Y is 1. White therefore comes out at about 1
  // in x, y and z, which makes its lightness 100 and its a and b nearly 0.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
  const auto f = [](double t) {
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    // The cube root is too steep near 0, so a straight line replaces it there. The two meet at
    // kEpsilon, where both give 24/116, about 0.207. Black gives 16/116, which the lightness
    // formula turns into 0.
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
  };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// The length of (x, y). Not std::hypot, which MinGW-w64 takes from msvcrt.dll's _hypot: this
// leaves the Windows program's imports as they were.
double Length(double x, double y) { return std::sqrt(x * x + y * y); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The hue angle of a point, from 0 up to 360. The vertical coordinate comes first, as in
// std::atan2, so callers pass b before a.
double Degrees(double y, double x) {
  // A colour without chroma has no hue; 0 stands in for it, and Difference then leaves the hue
  // step out.
  if (x == 0.0 && y == 0.0) {
    return 0.0;
  }
  const double angle = std::atan2(y, x) * 180.0 / std::numbers::pi;
  // std::atan2 gives -180 to 180, so an angle of -90 becomes 270.
  return angle < 0.0 ? angle + 360.0 : angle;
}

// How different two colours look: CIEDE2000, which corrects CIELAB's distances where the eye
// departs from them most (blues, greys, saturated colours).
double Difference(const Lab& one, const Lab& two) {
  constexpr double kPow25To7 = 6103515625.0;  // 25^7
  // Rises from 0 for greys towards 1 for strong colours, and is the square root of one half, about
  // 0.71, at chroma 25. It drives both the stretch of a and the rotation term.
  const auto chromaWeight = [](double chroma) {
    const double c7 = std::pow(chroma, 7.0);
    return std::sqrt(c7 / (c7 + kPow25To7));
  };
  const double meanChroma = (Length(one.a, one.b) + Length(two.a, two.b)) / 2.0;
  // Stretches the a axis by up to 1.5 for colours near grey and hardly at all for saturated ones.
  // Chroma and hue below must be taken from the stretched a1 and a2, not from the original a.
  const double stretch = 1.0 + 0.5 * (1.0 - chromaWeight(meanChroma));
  const double a1 = stretch * one.a;
  const double a2 = stretch * two.a;
  const double c1 = Length(a1, one.b);
  const double c2 = Length(a2, two.b);
  const double h1 = Degrees(one.b, a1);
  const double h2 = Degrees(two.b, a2);
  // True when at least one of the two has no chroma, so that there is no hue difference to speak
  // of.
  const bool grey = c1 * c2 == 0.0;

  double hueStep = grey ? 0.0 : h2 - h1;
  // Takes the short way round the circle: from hue 350 to hue 10 the plain difference is -340,
  // which becomes 20.
  if (hueStep > 180.0) {
    hueStep -= 360.0;
  } else if (hueStep < -180.0) {
    hueStep += 360.0;
  }
  // With a grey, its hue is 0, so the sum is already the other colour's hue and must not be
  // halved.
  double meanHue = h1 + h2;
  if (!grey) {
    if (std::abs(h1 - h2) <= 180.0) {
      meanHue /= 2.0;
    } else {
      // Hues more than 180 apart have their middle on the other side of the circle. For 10 and 300
      // the sum is 310, so the mean is (310 + 360) / 2 = 335 rather than 155.
      meanHue = (meanHue + (meanHue < 360.0 ? 360.0 : -360.0)) / 2.0;
    }
  }
  const double dL = two.lightness - one.lightness;
  const double dC = c2 - c1;
  // The hue difference as a length, comparable with dL and dC. It keeps the sign of hueStep, which
  // the product with c in the result needs.
  const double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(Radians(hueStep / 2.0));

  const double meanL = (one.lightness + two.lightness) / 2.0;
  const double meanC = (c1 + c2) / 2.0;
  const double t = 1.0 - 0.17 * std::cos(Radians(meanHue - 30.0)) +
                   0.24 * std::cos(Radians(2.0 * meanHue)) +
                   0.32 * std::cos(Radians(3.0 * meanHue + 6.0)) -
                   0.20 * std::cos(Radians(4.0 * meanHue - 63.0));
  const double fromMid = (meanL - 50.0) * (meanL - 50.0);
  // Lightness differences count in full around 50 and less towards the ends: at a mean of 0 or 100
  // the divisor is about 1.75.
  const double sL = 1.0 + 0.015 * fromMid / std::sqrt(20.0 + fromMid);
  const double sC = 1.0 + 0.045 * meanC;
  const double sH = 1.0 + 0.015 * meanC * t;
  // A bump centred on hue 275, in the blues: 30 degrees there, about 11 at 250 or 300, and next to
  // nothing farther away. It confines the rotation term to blue colours.
  const double turn = 30.0 * std::exp(-std::pow((meanHue - 275.0) / 25.0, 2.0));
  const double rotation = -std::sin(Radians(2.0 * turn)) * 2.0 * chromaWeight(meanC);
  const double l = dL / sL;
  const double c = dC / sC;
  const double h = dH / sH;
  // The rotation's size stays below 2, at most 2 * sin(60 degrees) or about 1.73, so its product
  // with c and h cannot make the sum negative under the root.
  return std::sqrt(l * l + c * c + h * h + rotation * c * h);
}

}  // namespace

std::string ColourInWords(SwatchColour colour) {
  // Red is in the lowest byte and blue in the third; higher bits are ignored. 0xB469FF gives 255,
  // 105, 180, the table's "hot pink".
  const int red = static_cast<int>(colour & 0xFFU);
  const int green = static_cast<int>((colour >> 8U) & 0xFFU);
  const int blue = static_cast<int>((colour >> 16U) & 0xFFU);
  const Lab seen = ToLab(red, green, blue);
  const NamedColour* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const NamedColour& named : kNames) {
    const double difference = Difference(seen, ToLab(named.red, named.green, named.blue));
    // A strict comparison, so the earlier entry wins a tie. The first entry is always below the
    // starting maximum, which is why nearest is set by the time it is read; the table must not
    // become empty.
    if (difference < best) {
      best = difference;
      nearest = &named;
    }
  }
  // The numbers are the swatch's own, not those of the named colour, so two swatches with the same
  // nearest name can still be told apart.
  return std::string(nearest->name) + ", " + std::to_string(red) + " " + std::to_string(green) +
         " " + std::to_string(blue);
}

// The name is used unchecked: an empty one gives text that starts with the colon.
std::string NameWithColour(std::string_view name, SwatchColour colour) {
  return std::string(name) + ": " + ColourInWords(colour);
}

}  // namespace zorvia
