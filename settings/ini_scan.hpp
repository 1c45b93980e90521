#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Finding lines and comparing names in an INI file's bytes, fast: a load of a large file spends
// its time here, so lines are found and names folded eight bytes at a time.
namespace zorvia::ini {

// Blanks around names and values: space, tab and vertical tab, as the game's reader trims them.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

inline bool IsBreak(char c) { return c == '\n' || c == '\r'; }

[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

// Section and key names are compared with ASCII case folding only: the game's names are all
// ASCII, and folding other letters would depend on the code page.
[[nodiscard]] bool SameName(std::string_view a, std::string_view b);

// The folded name's hash, and whether the name is ASCII: names that SameName matches have the
// same hash.
[[nodiscard]] std::uint32_t FoldedHash(std::string_view name, bool* ascii = nullptr);

[[nodiscard]] bool IsAscii(std::string_view text);

// The first CR or LF at or after `pos`, or the end.
[[nodiscard]] std::size_t FindBreak(std::string_view text, std::size_t pos);

// One line: its text ends at the first CR or LF; CR LF, LF and a lone CR each end a line.
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;  // before the line break
  std::size_t end = 0;         // after it
  [[nodiscard]] bool Broken() const { return end != contentEnd; }
};

[[nodiscard]] Line LineAt(std::string_view text, std::size_t begin);

// The start of the next line at or after `pos` (a line start) whose first character other than
// blanks is "[", or npos; `start` is where the file's text begins, after a byte-order mark. Jumps
// from "[" to "[", so the lines of sections nobody asked for cost no more than a memory search.
[[nodiscard]] std::size_t NextBracketLine(std::string_view text, std::size_t start,
                                          std::size_t pos);

}  // namespace zorvia::ini
