/*
 * Converts between the system's ANSI code page and UTF-8 with UTF-16 as the step between, and
 * finds upper case through the system locale. Both conversions call the system for one byte or one
 * code point at a time, so a failure concerns just that item: AnsiToUtf8 substitutes for it, while
 * Utf8ToAnsi gives up the whole text.
 */
#include "platform/text_encoding.hpp"

#include <windows.h>

// The ANSI code page on Windows: the system's, through UTF-16.

namespace zorvia {

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  for (const char c : ansi) {
    wchar_t wide[2] = {};
    const int count = MultiByteToWideChar(CP_ACP, 0, &c, 1, wide, 2);
    // A byte that does not yield exactly one unit keeps its own number as code point.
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
      // Going on would loop forever, as NextCodePoint has not moved `pos`.
      return std::nullopt;
    }
    if (*cp == 0) {
      out += '\0';
      continue;
    }
    std::wstring wide;
    if (*cp >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((*cp - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(*cp);
    }
    char bytes[8] = {};
    BOOL usedDefault = FALSE;
    // The flag stops Windows from choosing a look-alike character, and `usedDefault` reveals a
    // substituted default, so no character is changed silently.
    const int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                          static_cast<int>(wide.size()), bytes, sizeof bytes,
                                          nullptr, &usedDefault);
    if (count <= 0 || usedDefault) {
      return std::nullopt;
    }
    out.append(bytes, static_cast<std::size_t>(count));
  }
  return out;
}

char32_t UpperCase(char32_t code) {
  if (code >= 0x10000 || (code >= 0xD800 && code < 0xE000)) {
    return code;  // no code page holds them
  }
  // The system locale is the one whose code page is the ANSI code page.
  const wchar_t unit = static_cast<wchar_t>(code);
  wchar_t upper = unit;
  if (LCMapStringW(LOCALE_SYSTEM_DEFAULT, LCMAP_UPPERCASE, &unit, 1, &upper, 1) != 1) {
    return code;
  }
  return upper;
}

}  // namespace zorvia
