/*
 * Converts between code points, UTF-8 and UTF-16LE bytes, and compares names without regard to
 * letter case. The readers of UTF-8 share one path: PieceLength cuts the text after a lead byte's
 * continuation bytes, and CodePointOf then decodes or refuses that piece. A piece is at least one
 * byte long, so loops that step by its length end even on invalid text. No state is kept between
 * calls.
 */
#include "platform/text_encoding.hpp"

// The encodings every system shares; the ANSI code page is in text_encoding_posix.cpp and
// text_encoding_windows.cpp.

namespace zorvia {

// The caller keeps `code` at or below 0x10FFFF, as it is not checked here. 0xE9 takes the two-byte
// branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::size_t PieceLength(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  while (pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// `piece` must not be empty, since its first byte is read unconditionally.
std::optional<char32_t> CodePointOf(std::string_view piece, bool surrogates) {
  struct Form {
    unsigned char mask, lead;
    char32_t smallest;
  };
  static constexpr Form kForms[] = {
      {0x80, 0x00, 0}, {0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
  const auto lead = static_cast<unsigned char>(piece.front());
  const std::size_t length = piece.size();
  // The length test comes first because it keeps the table index in range. A cut-off E2 82 has
  // length 2, and E2 & E0 is E0 rather than C0, so it is refused.
  if (length > 4 || (lead & kForms[length - 1].mask) != kForms[length - 1].lead) {
    return std::nullopt;
  }
  char32_t code = lead & static_cast<unsigned char>(~kForms[length - 1].mask);
  for (const char c : piece.substr(1)) {
    code = (code << 6) | (static_cast<unsigned char>(c) & 0x3FU);
  }
  // Overlong forms fail the first test: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (code < kForms[length - 1].smallest || code > 0x10FFFF ||
      (!surrogates && code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  const std::size_t length = PieceLength(text, pos);
  const auto code = CodePointOf(text.substr(pos, length));
  if (code) {
    // On failure `pos` stays put, so a caller that loops must stop or step over the piece itself.
    pos += length;
  }
  return code;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    if (!CodePointOf(text.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

std::optional<std::size_t> EndOfPrefixInAnyCase(std::string_view name, std::string_view typed) {
  std::size_t inName = 0;
  std::size_t inTyped = 0;
  while (inTyped < typed.size()) {
    if (inName >= name.size()) {
      return std::nullopt;
    }
    const std::string_view namePiece = name.substr(inName, PieceLength(name, inName));
    const std::string_view typedPiece = typed.substr(inTyped, PieceLength(typed, inTyped));
    const auto nameCode = CodePointOf(namePiece);
    const auto typedCode = CodePointOf(typedPiece);
    const bool same = nameCode && typedCode ? UpperCase(*nameCode) == UpperCase(*typedCode)
                                            : namePiece == typedPiece;
    if (!same) {
      return std::nullopt;
    }
    inName += namePiece.size();
    inTyped += typedPiece.size();
  }
  return inName;
}

bool SameInAnyCase(std::string_view a, std::string_view b) {
  // An empty result compares unequal to any size, so a mismatch gives false, as does an `a` that
  // goes on after `b` ends.
  return EndOfPrefixInAnyCase(a, b) == a.size();
}

std::string Utf16ToEight(std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  std::string out;
  out.reserve(units + units / 2);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without its partner skips
      // this and is encoded alone.
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::string EightToUtf16(std::string_view text) {
  std::string out;
  // An upper bound: no piece yields more than two bytes for each byte it has.
  out.reserve(kUtf16Mark.size() + 2 * text.size());
  out.append(kUtf16Mark);
  auto put = [&out](char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    const char32_t code = CodePointOf(text.substr(pos, length), true).value_or(0xFFFD);
    if (code >= 0x10000) {
      // 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D
      // DE00.
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
    pos += length;
  }
  return out;
}

}  // namespace zorvia
