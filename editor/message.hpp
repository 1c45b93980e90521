#pragma once

#include <string>
#include <vector>

namespace zorvia {

// A message box as both front ends show it: a title and its lines, with an OK button only and no
// icon.
struct Message {
  std::string title;
  std::vector<std::string> lines;

  // The lines joined by `separator`; message boxes take CR LF.
  [[nodiscard]] std::string Text(const char* separator = "\r\n") const {
    std::string text;
    for (const std::string& line : lines) {
      if (!text.empty()) {
        text += separator;
      }
      text += line;
    }
    return text;
  }

  bool operator==(const Message&) const = default;
};

}  // namespace zorvia
