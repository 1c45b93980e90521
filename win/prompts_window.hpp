#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "editor/prompts.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The modal boxes of the Windows program, each owned by the window given (modal for it).
using Prompts = PromptsFor<HWND>;

// A task dialog grows with its command links and cannot scroll: a choice with many listed answers
// is shown a page at a time, so that it fits a 1024 x 768 screen. A page holds at most
// kListedPerPage of them, then "More..." (the next page, the first after the last) when there are
// more, then the rest of the buttons; `answers` gives for each of its buttons the index in the
// choice it stands for, kNextPage for "More...".
inline constexpr std::size_t kListedPerPage = 7;
inline constexpr std::size_t kNextPage = std::numeric_limits<std::size_t>::max();
struct ChoicePage {
  Choice choice;
  std::vector<std::size_t> answers;
};
[[nodiscard]] ChoicePage PageOf(const Choice& choice, std::size_t page);
[[nodiscard]] std::size_t PageCount(const Choice& choice);

// The real boxes: MessageBoxW, a task dialog for a choice (listed answers as command links),
// ChooseColorW, and the system's folder picker.
class SystemPrompts final : public Prompts {
 public:
  void ShowMessage(HWND owner, const Message& message) override;
  std::optional<SwatchColour> PickColour(HWND owner, SwatchColour initial) override;
  std::size_t Choose(HWND owner, const Choice& choice) override;
  std::optional<std::string> ChooseFolder(HWND owner, const std::string& title,
                                          const std::string& start) override;
};

}  // namespace zorvia::win
