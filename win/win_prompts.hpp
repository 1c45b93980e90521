#pragma once

#include <optional>

#include "core/editor_fields.hpp"
#include "editor/message.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The modal boxes the windows open, behind one seam so that tests answer them without a person.
class Prompts {
 public:
  Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;
  Prompts(Prompts&&) = delete;
  Prompts& operator=(Prompts&&) = delete;
  virtual ~Prompts() = default;

  // A message box owned by `owner` (modal for it; null for none), OK only, no icon.
  virtual void ShowMessage(HWND owner, const Message& message) = 0;

  // The colour dialog opened on `initial`: the confirmed colour, or nothing when cancelled.
  virtual std::optional<SwatchColour> PickColour(HWND owner, SwatchColour initial) = 0;
};

// The real boxes: MessageBoxW and ChooseColorW.
class SystemPrompts final : public Prompts {
 public:
  void ShowMessage(HWND owner, const Message& message) override;
  std::optional<SwatchColour> PickColour(HWND owner, SwatchColour initial) override;
};

}  // namespace zorvia::win
