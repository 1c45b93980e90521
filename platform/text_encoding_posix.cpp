#include "platform/text_encoding.hpp"

#include <array>
#include <cstdint>

// The ANSI code page on systems without one: Windows-1252, the code page the game writes.

namespace zorvia {
namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the undefined bytes keep their number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOfByte(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kHighControls[byte - 0x80U];
  }
  return byte;
}

std::optional<char> ByteOfCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    return static_cast<char>(cp);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) {
      return static_cast<char>(0x80 + i);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (const char c : ansi) {
    AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(c)));
  }
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = NextCodePoint(utf8, pos);
    if (!cp) {
      return std::nullopt;
    }
    const auto byte = ByteOfCodePoint(*cp);
    if (!byte) {
      return std::nullopt;
    }
    out += *byte;
  }
  return out;
}

char32_t UpperCase(char32_t code) {
  if ((code >= U'a' && code <= U'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7)) {
    return code - 0x20;  // ASCII and Latin-1 letters, the division sign apart
  }
  switch (code) {
    case 0x0161:  // s with caron
    case 0x0153:  // oe
    case 0x017E:  // z with caron
      return code - 1;
    case 0xFF:  // y with diaeresis, whose capital is outside Latin-1
      return 0x0178;
    default:
      return code;
  }
}

}  // namespace zorvia
