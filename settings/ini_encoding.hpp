#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of an INI file in its encoding and in the editor's UTF-8: values cut as the reader cuts
// them, texts encoded for the file, and why a text cannot stand in it.
namespace zorvia::ini {

// At most `capacity - 1` characters: bytes of ANSI text, code points of UTF-8 text.
[[nodiscard]] std::string_view CutBytes(std::string_view text, std::size_t capacity);
[[nodiscard]] std::string CutCodePoints(std::string text, std::size_t capacity);

// Why `text` cannot stand in an ANSI file, past the checks every encoding shares, naming the
// first character the code page lacks; or nothing.
[[nodiscard]] std::optional<std::string> WhyNotAnsi(std::string_view text);

// `utf8` in the file's encoding (the 8-bit form for a UTF-16LE file), or nothing when the
// encoding lacks one of its characters.
[[nodiscard]] std::optional<std::string> EncodeFor(std::string_view utf8, bool utf16);
[[nodiscard]] std::optional<std::string> EncodeAnsi(std::string_view utf8);
[[nodiscard]] std::optional<std::string> EncodeUtf16(std::string_view utf8);

// A file's text in UTF-8: ANSI bytes converted, or for a UTF-16LE file's 8-bit form each lone
// surrogate half shown as U+FFFD.
[[nodiscard]] std::string DecodeText(std::string_view text, bool utf16);

}  // namespace zorvia::ini
