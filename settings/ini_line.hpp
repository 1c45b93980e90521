#pragma once

#include <cstddef>
#include <string_view>

#include "settings/ini_scan.hpp"

// What one line of an INI file holds, and how a value on it is read, by the rules of the
// Windows private-profile functions the game uses.
namespace zorvia::ini {

// A header names its section up to the first "]" (anything after it is ignored); a "[" line
// without "]", a comment (";") and a line without "=" hold nothing.
struct Parsed {
  enum class Kind { kOther, kSection, kEntry };
  Kind kind = Kind::kOther;
  std::string_view name;   // without blanks around it
  std::size_t equals = 0;  // an entry's first "=", as a position in the file's text
};

[[nodiscard]] Parsed ParseLine(std::string_view text, const Line& line);

// A raw value (after the "=", up to the line break) as the game reads it: without blanks around
// it and without one matching pair of outer quotes; it ends at a NUL.
[[nodiscard]] std::string_view ValueOf(std::string_view raw);

}  // namespace zorvia::ini
