#pragma once

#include <optional>
#include <string>

#include "editor/prompts.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The modal boxes of the Windows program, each owned by the window given (modal for it).
using Prompts = PromptsFor<HWND>;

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
