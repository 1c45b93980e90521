#include "settings/ini_encoding.hpp"

#include <cstdio>

#include "platform/text_encoding.hpp"
#include "settings/ini_scan.hpp"

// A file's text is ANSI code page bytes, or for a UTF-16LE file its 8-bit form, which is UTF-8 but
// for lone surrogate halves; names and values are UTF-8 in the editor.
namespace zorvia::ini {

// At most `capacity - 1` characters: bytes of ANSI text, code points of UTF-8 text.
std::string_view CutBytes(std::string_view text, std::size_t capacity) {
  return text.substr(0, capacity == 0 ? 0 : capacity - 1);
}

std::string CutCodePoints(std::string text, std::size_t capacity) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const bool starts = (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
    if (starts && ++characters == capacity) {
      text.resize(pos);
      return text;
    }
  }
  if (capacity == 0) {
    text.clear();
  }
  return text;
}

// Why `text` cannot stand in an ANSI file, past the checks every encoding shares.
std::optional<std::string> WhyNotAnsi(std::string_view text) {
  // Every code page holds ASCII as it is: the game's values need no decoding to be checked.
  if (IsAscii(text) || Utf8ToAnsi(text)) {
    return std::nullopt;
  }
  // Name the first character the code page lacks.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    const std::string_view piece = text.substr(pos, length);
    if (!Utf8ToAnsi(piece)) {
      const auto code = CodePointOf(piece);
      if (!code) {
        break;
      }
      char number[16] = {};
      (void)std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(*code));
      return "it contains a character (" + std::string(piece) + ", " + number +
             ") that zorvia.ini cannot hold";
    }
    pos += length;
  }
  return "it is not valid UTF-8 text";
}

// `utf8` in the file's encoding, or nothing when the encoding lacks one of its characters.
std::optional<std::string> EncodeFor(std::string_view utf8, bool utf16) {
  if (IsAscii(utf8)) {
    return std::string(utf8);  // the same in every encoding
  }
  if (utf16) {
    return IsValidUtf8(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
  }
  return Utf8ToAnsi(utf8);
}

std::optional<std::string> EncodeAnsi(std::string_view utf8) { return EncodeFor(utf8, false); }

std::optional<std::string> EncodeUtf16(std::string_view utf8) { return EncodeFor(utf8, true); }

std::string DecodeText(std::string_view text, bool utf16) {
  if (IsAscii(text)) {
    return std::string(text);
  }
  if (!utf16) {
    return AnsiToUtf8(text);
  }
  // The 8-bit form of a UTF-16 file is UTF-8 but for lone surrogate halves, shown as U+FFFD.
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    const std::string_view piece = text.substr(pos, length);
    if (CodePointOf(piece)) {
      out.append(piece);
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += length;
  }
  return out;
}

}  // namespace zorvia::ini
