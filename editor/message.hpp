#pragma once

#include <cstddef>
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

// A message box that offers a choice: the message, with a button of its own for each answer in
// place of OK. Esc and the close button give the last answer. The first `listed` answers, which may
// be too long for a row of buttons (folders, say), stand one above the other above the row of
// the rest. A listed answer may have a note after a line break (LF), shown as a second line
// under its caption (a folder's path). However many are listed, the box fits a 1024 x 768 screen:
// a front end scrolls or pages them.
struct Choice {
  Message message;
  std::vector<std::string> buttons;
  std::size_t listed = 0;

  bool operator==(const Choice&) const = default;
};

}  // namespace zorvia
