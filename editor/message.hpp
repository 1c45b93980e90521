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

// A message box that asks: the message, with two buttons of its own in place of OK, and above
// them any choices, each a button of its own that settles the question at once.
struct Question {
  Message message;
  std::string acceptButton;
  std::string rejectButton;
  std::vector<std::string> choices;

  bool operator==(const Question&) const = default;
};

// How the player answered a question: its accept button, its reject button (Esc and the close
// button answer so too), or one of its choices.
struct Answer {
  enum class Button { Reject, Accept, Choice };
  Button button = Button::Reject;
  std::size_t choice = 0;  // which choice, for Button::Choice

  bool operator==(const Answer&) const = default;
};

}  // namespace zorvia
