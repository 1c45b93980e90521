#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor/colour_words.hpp"

namespace zorvia {
namespace {

TEST(ColourInWords, NamesTheNearestEverydayColourAndGivesTheNumbers) {
  const std::pair<SwatchColour, const char*> cases[] = {
      {0x0000FF, "red, 255 0 0"},
      {0x000000, "black, 0 0 0"},
      {0xFFFFFF, "white, 255 255 255"},
      {0x80FFFF, "light yellow, 255 255 128"},
      {0x00FF00, "green, 0 255 0"},
      {0x800000, "dark blue, 0 0 128"},
      {0x0080FF, "orange, 255 128 0"},
      {0x7F7F7F, "grey, 127 127 127"},
      {0xF0E0D0, "light grey, 208 224 240"},
      {0xFF00FF, "magenta, 255 0 255"},
  };
  for (const auto& [colour, words] : cases) {
    EXPECT_EQ(ColourInWords(colour), words);
  }
}

}  // namespace
}  // namespace zorvia
