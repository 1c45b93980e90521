#pragma once

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Finding lines and comparing names in an INI file's bytes, fast: a load of a large file spends
// its time here, so lines are found and names folded eight bytes at a time, all of it defined
// here to be inlined into the loop over the lines.
namespace zorvia::ini {

inline constexpr std::uint64_t kOnes = 0x0101010101010101U;
inline constexpr std::uint64_t kHighs = 0x8080808080808080U;

// Blanks around names and values: space, tab and vertical tab, as the game's reader trims them.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

inline bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// A byte as names are compared: "A" to "Z" in lower case, every other byte as it is.
inline char FoldByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

[[nodiscard]] inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The eight bytes of `name` that end at `end` (at least eight bytes in), or for a shorter name
// all of it, zero-filled (a name of four to seven bytes as two overlapping halves).
inline std::uint64_t WordEndingAt(std::string_view name, std::size_t end) {
  std::uint64_t word = 0;
  if (end >= 8) {
    std::memcpy(&word, name.data() + end - 8, 8);
  } else if (end >= 4) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, name.data(), 4);
    std::memcpy(&last, name.data() + end - 4, 4);
    word = first | (std::uint64_t{last} << 32);
  } else {
    for (std::size_t i = 0; i < end; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
  }
  return word;
}

// Eight bytes are folded at once, since every read looks up two names: a byte from "A" to "Z"
// gains 0x20, every other stays.
inline std::uint64_t FoldWord(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighs;  // no sum below carries into the next byte
  const std::uint64_t fromA = low + kOnes * (0x80 - 'A');
  const std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
  const std::uint64_t upper = fromA & ~pastZ & ~word & kHighs;
  return word | (upper >> 2);
}

// The folded name's hash, and whether the name is ASCII: names that SameName matches have the
// same hash. The words cover the name: whole words from the start, then its last eight bytes
// (overlapping the one before), or the whole of a short name.
[[nodiscard]] inline std::uint32_t FoldedHash(std::string_view name, bool* ascii = nullptr) {
  std::uint64_t hash = name.size();
  std::uint64_t any = 0;
  for (std::size_t end = 8;; end += 8) {
    const std::uint64_t word = WordEndingAt(name, std::min(end, name.size()));
    any |= word;
    hash = (hash ^ FoldWord(word)) * 0x9E3779B97F4A7C15U;
    if (end >= name.size()) {
      break;
    }
  }
  if (ascii != nullptr) {
    *ascii = (any & kHighs) == 0;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

[[nodiscard]] inline bool IsAscii(std::string_view text) {
  std::uint64_t any = 0;
  for (std::size_t end = 8;; end += 8) {
    any |= WordEndingAt(text, std::min(end, text.size()));
    if (end >= text.size()) {
      break;
    }
  }
  return (any & kHighs) == 0;
}

// Section and key names are compared with ASCII case folding only: the game's names are all
// ASCII, and folding other letters would depend on the code page.
[[nodiscard]] inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  if (a == b) {
    return true;  // the usual case: a name looked up as it was asked for
  }
  for (std::size_t end = 8;; end += 8) {
    const std::size_t at = std::min(end, a.size());
    if (FoldWord(WordEndingAt(a, at)) != FoldWord(WordEndingAt(b, at))) {
      return false;
    }
    if (end >= a.size()) {
      return true;
    }
  }
}

// The first CR or LF at or after `pos`, or the end. Eight bytes at a time: this loop walks every
// line of the sections a load asks for, so it decides how fast a large file opens.
[[nodiscard]] inline std::size_t FindBreak(std::string_view text, std::size_t pos) {
  const char* p = text.data() + pos;
  const char* const end = text.data() + text.size();
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      // A byte becomes zero where it matched; the lowest flagged byte is exact.
      const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (found != 0) {
        return static_cast<std::size_t>(p - text.data()) +
               static_cast<std::size_t>(std::countr_zero(found) / 8);
      }
      p += 8;
    }
  }
  while (p != end && !IsBreak(*p)) {
    ++p;
  }
  return static_cast<std::size_t>(p - text.data());
}

// One line: its text ends at the first CR or LF; CR LF, LF and a lone CR each end a line.
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;  // before the line break
  std::size_t end = 0;         // after it
  [[nodiscard]] bool Broken() const { return end != contentEnd; }
};

[[nodiscard]] inline Line LineAt(std::string_view text, std::size_t begin) {
  Line line{begin, FindBreak(text, begin), 0};
  line.end = line.contentEnd;
  if (line.end < text.size()) {
    line.end +=
        text[line.end] == '\r' && line.end + 1 < text.size() && text[line.end + 1] == '\n' ? 2 : 1;
  }
  return line;
}

// The first bytes of names, ASCII letters in lower case, that a search for headers looks for.
using NameStarts = std::bitset<256>;

// The start of the next line at or after `pos` (a line start) whose first character other than
// blanks is "[" and whose name, after blanks, starts with one of `firstBytes` (folded) or is not
// in the text yet; or npos. `start` is where the file's text begins, after a byte-order mark. The
// lines and headers of sections nobody asked for are passed at the speed of a vector search
// (ini_scan.cpp).
[[nodiscard]] std::size_t NextHeaderLine(std::string_view text, std::size_t start, std::size_t pos,
                                         const NameStarts& firstBytes);

// One form of that search: those the processor runs are listed widest first, the portable loop
// last; NextHeaderLine runs the first.
struct BracketSearch {
  const char* name = nullptr;
  std::size_t (*next)(std::string_view text, std::size_t start, std::size_t pos,
                      const NameStarts& firstBytes) = nullptr;
};
[[nodiscard]] std::span<const BracketSearch> BracketSearches();

}  // namespace zorvia::ini
