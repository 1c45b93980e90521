#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The encodings the editor's texts meet: UTF-8 inside the program, the ANSI code page of the
// game's files and of the registry, and UTF-16 little-endian, in which a settings file may be.
namespace zorvia {

// The byte-order marks a file may start with.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16Mark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// UTF-8

// Appends the UTF-8 form of `code`; a surrogate half gets its own three-byte form.
void AppendUtf8(std::string& out, char32_t code);

// The length of the UTF-8 piece starting at `pos`: its lead byte and the continuation bytes
// after it. Valid text splits into pieces that are each one character; a piece of invalid text is
// what one replacement character stands for.
[[nodiscard]] std::size_t PieceLength(std::string_view text, std::size_t pos);

// The code point of the UTF-8 sequence `piece` (one lead byte and its continuation bytes), or
// nothing when it is not a valid sequence: a stray continuation byte, a cut-off or overlong form,
// a code point past U+10FFFF. `surrogates` lets through the encoded halves of UTF-16 pairs, which
// a UTF-16 file with a lone half holds in its 8-bit form.
[[nodiscard]] std::optional<char32_t> CodePointOf(std::string_view piece, bool surrogates = false);

// The code point of the piece at `pos`, moving `pos` past the piece; nothing when the piece is
// not a valid sequence.
[[nodiscard]] std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos);

[[nodiscard]] bool IsValidUtf8(std::string_view text);

// UTF-16 little-endian. Its 8-bit form is UTF-8, with a lone surrogate half kept as its own
// three-byte form, so that converting it back gives every unit as it was.

// UTF-16LE units (after the mark) in their 8-bit form; an odd last byte is dropped.
[[nodiscard]] std::string Utf16ToEight(std::string_view bytes);

// The inverse of Utf16ToEight, with the mark in front. A piece that is no character becomes
// U+FFFD.
[[nodiscard]] std::string EightToUtf16(std::string_view text);

// The ANSI code page. The game's files are 8-bit text in the ANSI code page; the editor's texts
// are UTF-8. On Windows the ANSI code page is the system's; elsewhere it is Windows-1252, the code
// page the game writes. Windows-1252's five undefined bytes map to the code points of the same
// number, so every byte value survives a conversion to UTF-8 and back.

// One character per byte; a NUL byte becomes U+0000.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);

// The ANSI bytes of a UTF-8 text, or nothing when the text holds a character the code page has no
// byte for (or is not valid UTF-8).
[[nodiscard]] std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// `code` in upper case by the ANSI code page's rules, for names that match in any letter case:
// on Windows the system's case table; elsewhere Windows-1252's letters (ASCII, Latin-1 and the
// code page's own pairs such as \u0161 and \u0160). A character without an upper-case form of
// its own comes back unchanged.
[[nodiscard]] char32_t UpperCase(char32_t code);

// Where `typed` ends in `name` when `name` starts with it in any letter case (UpperCase's rules);
// nothing when it does not. A piece that is not valid UTF-8 matches only the same bytes.
[[nodiscard]] std::optional<std::size_t> EndOfPrefixInAnyCase(std::string_view name,
                                                              std::string_view typed);

// Whether `a` and `b` are the same text in any letter case.
[[nodiscard]] bool SameInAnyCase(std::string_view a, std::string_view b);

}  // namespace zorvia
