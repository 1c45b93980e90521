#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/editor_fields.hpp"
#include "editor/message.hpp"
#include "editor/prompts.hpp"

namespace zorvia::testing {

// Answers a front end's modal boxes as a player would and records what each was asked: one fake
// for the prompt seam of both front ends, `Owner` being the toolkit's window handle.
template <typename Owner>
class RecordingPrompts final : public PromptsFor<Owner> {
 public:
  struct Shown {
    Owner owner;
    Message message;
  };
  struct Asked {
    Owner owner;
    Choice choice;
  };
  std::vector<Shown> messages;
  std::function<void()> whileShown;  // what else happens before a message box is closed
  std::vector<SwatchColour> coloursOffered;
  std::optional<SwatchColour> colourAnswer;  // nothing: the player cancels
  std::vector<Asked> questions;
  std::deque<std::size_t> answers;  // the buttons pressed; run out: the last (Close, Cancel)
  std::vector<std::string> foldersOffered;
  std::deque<std::optional<std::string>> folders;  // nothing, or run out: the dialog is cancelled

  void ShowMessage(Owner owner, const Message& message) override {
    messages.push_back({owner, message});
    if (whileShown) {
      whileShown();
    }
  }
  std::optional<SwatchColour> PickColour(Owner /*owner*/, SwatchColour initial) override {
    coloursOffered.push_back(initial);
    return colourAnswer;
  }
  std::size_t Choose(Owner owner, const Choice& choice) override {
    questions.push_back({owner, choice});
    if (answers.empty()) {
      return choice.buttons.size() - 1;
    }
    const std::size_t answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseFolder(Owner /*owner*/, const std::string& title,
                                          const std::string& start) override {
    EXPECT_EQ(title, "Choose the Zorvia Game Folder");
    foldersOffered.push_back(start);
    if (folders.empty()) {
      return std::nullopt;
    }
    std::optional<std::string> folder = folders.front();
    folders.pop_front();
    return folder;
  }
};

// A question's listed answers, and the row of buttons below them joined by '|'.
inline std::vector<std::string> ListedAnswers(const Choice& choice) {
  return {choice.buttons.begin(),
          choice.buttons.begin() + static_cast<std::ptrdiff_t>(choice.listed)};
}
inline std::string ButtonRow(const Choice& choice) {
  std::string row;
  for (std::size_t i = choice.listed; i < choice.buttons.size(); ++i) {
    row += (row.empty() ? "" : "|") + choice.buttons[i];
  }
  return row;
}

}  // namespace zorvia::testing
