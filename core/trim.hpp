#pragma once

#include <string_view>

namespace zorvia {

// `text` without the blank characters (U+0020 only) at both ends.
[[nodiscard]] inline std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace zorvia
