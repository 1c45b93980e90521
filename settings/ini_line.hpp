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

[[nodiscard]] inline Parsed ParseLine(std::string_view text, const Line& line) {
  const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  const std::string_view trimmed = TrimBlanks(content);
  Parsed parsed;
  if (trimmed.empty() || trimmed.front() == ';') {
    return parsed;
  }
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = Parsed::Kind::kSection;
      parsed.name = TrimBlanks(trimmed.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = content.find('=');
  if (equals != std::string_view::npos) {
    parsed.kind = Parsed::Kind::kEntry;
    parsed.equals = line.begin + equals;
    parsed.name = TrimBlanks(content.substr(0, equals));
  }
  return parsed;
}

// A raw value (after the "=", up to the line break) as the game reads it: without blanks around
// it and without one matching pair of outer quotes; it ends at a NUL.
[[nodiscard]] std::string_view ValueOf(std::string_view raw);

}  // namespace zorvia::ini
