#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/colour_words.hpp"

namespace zorvia {
namespace {

// The name a sighted player would give: the nearest as the eye sees it, where a plain distance
// of the numbers calls a hot pink violet and a pale blue grey.
TEST(ColourInWords, NamesTheNearestNamedColourAsTheEyeSeesItAndGivesTheNumbers) {
  const std::pair<SwatchColour, const char*> cases[] = {
      {0xC060FF, "hot pink, 255 96 192"},
      {0x0000FF, "red, 255 0 0"},
      {0x000000, "black, 0 0 0"},
      {0xFFFFFF, "white, 255 255 255"},
      {0x7F7F7F, "grey, 127 127 127"},
      {0xF0E0D0, "alice blue, 208 224 240"},
      {0x80FFFF, "khaki, 255 255 128"},
      {0x800000, "navy, 0 0 128"},
      {0x0080FF, "dark orange, 255 128 0"},
      {0xFF00FF, "magenta, 255 0 255"},
      {0x8080FF, "light coral, 255 128 128"},
  };
  for (const auto& [colour, words] : cases) {
    EXPECT_EQ(ColourInWords(colour), words);
  }
}

}  // namespace
}  // namespace zorvia
