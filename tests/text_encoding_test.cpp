/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, including text
 * that must be refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text_encoding.hpp"

namespace zorvia {
namespace {

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  std::string all;
  // An int, since a one-byte counter would never reach 256.
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  const auto back = Utf8ToAnsi(AnsiToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}

TEST(AnsiText, ConvertsWindows1252Characters) {
  // Byte 0x81 has no character in Windows-1252; it becomes U+0081, which keeps the round trip
  // lossless.
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80 \x81"), "caf\u00e9 \u20ac \u0081");
  EXPECT_EQ(Utf8ToAnsi("\u201cquoted\u201d \u00fc"),
            std::optional<std::string>("\x93quoted\x94 \xFC"));
}

TEST(AnsiText, RefusesWhatTheCodePageCannotHold) {
  EXPECT_EQ(Utf8ToAnsi("\u03a9mega"), std::nullopt);  // Greek capital omega
  EXPECT_EQ(Utf8ToAnsi("\U0001F600"), std::nullopt);  // an emoji
  EXPECT_EQ(Utf8ToAnsi("bad \xC3"), std::nullopt);    // cut-off UTF-8 sequence
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), std::nullopt);    // overlong form of "/"
}

}  // namespace
}  // namespace zorvia
