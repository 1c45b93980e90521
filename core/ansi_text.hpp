#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvia {

// The game's files are 8-bit text in the ANSI code page; the editor's texts are UTF-8. On Windows
// the ANSI code page is the system's; elsewhere it is Windows-1252, the code page the game writes.
// Windows-1252's five undefined bytes map to the code points of the same number, so every byte
// value survives a conversion to UTF-8 and back.

// One character per byte; a NUL byte becomes U+0000.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);

// The ANSI bytes of a UTF-8 text, or nothing when the text holds a character the code page has no
// byte for (or is not valid UTF-8).
[[nodiscard]] std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

}  // namespace zorvia
