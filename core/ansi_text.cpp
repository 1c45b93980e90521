/*
 * Converts between ANSI and UTF-8 one character at a time, with code points in between. AppendUtf8
 * and NextCodePoint handle the UTF-8 side on every platform; the ANSI side is a built-in table or,
 * on Windows, the system's conversion calls.
 */
#include "core/ansi_text.hpp"

#include <array>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zorvia {
namespace {

// Splits the code point into six-bit groups from the low end, the lead byte taking what remains:
// U+20AC becomes E2 82 AC. Surrogates and values past U+10FFFF are not checked for here.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the next code point of `text` at `pos`; nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  // Needs `pos` inside the text. It moves on only after a whole valid sequence, so a failed call
  // leaves it where it was.
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    // A continuation byte cannot start a character, nor can F8 to FF.
    return std::nullopt;
  }
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // The smallest code point each length may encode, indexed by that length. It refuses overlong
  // forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
  static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[static_cast<std::size_t>(length)] || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(length);
  return cp;
}

#ifndef _WIN32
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

// The inverse of CodePointOfByte. U+0081 is found in the table at index 1 and gives byte 0x81,
// while U+0080 is in neither range nor table and has no byte.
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
#endif

}  // namespace

#ifndef _WIN32

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (const char c : ansi) {
    AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(c)));
  }
  return out;
}

// All or nothing: one character without a byte discards the text converted so far.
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

#else

// Windows: the system's ANSI code page, through UTF-16.
std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  for (const char c : ansi) {
    wchar_t wide[2] = {};
    // Each byte is converted alone; one that does not yield exactly one UTF-16 unit keeps its own
    // number as code point.
    const int count = MultiByteToWideChar(CP_ACP, 0, &c, 1, wide, 2);
    if (count == 1) {
      AppendUtf8(out, static_cast<char32_t>(wide[0]));
    } else {
      AppendUtf8(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = NextCodePoint(utf8, pos);
    if (!cp) {
      return std::nullopt;
    }
    if (*cp == 0) {
      out += '\0';
      continue;
    }
    std::wstring wide;
    // Beyond 0xFFFF UTF-16 needs a surrogate pair: U+1F600 becomes D83D DE00.
    if (*cp >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((*cp - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(*cp);
    }
    char bytes[8] = {};
    BOOL usedDefault = FALSE;
    // Without the no-best-fit flag Windows could substitute a similar-looking character unnoticed;
    // with it, `usedDefault` reports the replacement and the conversion fails.
    const int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                          static_cast<int>(wide.size()), bytes, sizeof bytes,
                                          nullptr, &usedDefault);
    if (count <= 0 || usedDefault) {
      return std::nullopt;
    }
    // Some code pages use two bytes for a character.
    out.append(bytes, static_cast<std::size_t>(count));
  }
  return out;
}

#endif

}  // namespace zorvia
