/*
 * Strips blanks before quotes, so blanks inside the quotes survive, and cuts at a NUL last.
 */
#include "settings/ini_line.hpp"

namespace zorvia::ini {

std::string_view ValueOf(std::string_view raw) {
  std::string_view value = TrimBlanks(raw);
  // A lone quote is too short to be a pair and stays.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, value.find('\0'));
}

}  // namespace zorvia::ini
