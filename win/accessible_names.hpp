#pragma once

#include <span>
#include <string>

#include <windows.h>

// Names for screen readers where the system's own would be wrong or missing: Windows names a text
// box or a hotkey box after the label just before it among the windows, but the labels are made
// after every control that takes the focus; a check box would be called by its undrawn caption;
// the six help buttons share one caption. Such names are annotations of oleacc.dll, which needs
// COM: the libraries are loaded only once a screen reader runs or a tool asks a window for its
// accessible object, as loading them costs a noticeable part of the start-up.
namespace zorvia::win {

struct ControlName {
  HWND control;
  std::wstring name;
};

// The system's side of the names: whether a screen reader runs (SPI_GETSCREENREADER), and the
// name annotation (PROPID_ACC_NAME) of IAccPropServices, which oleacc.dll has offered since
// Windows XP, taken through COM with no import of the program.
struct AssistiveTechnology {
  bool (*readerRunning)();
  void (*nameControls)(std::span<const ControlName> names);
};
[[nodiscard]] AssistiveTechnology SystemAssistiveTechnology();

// Puts `technology` in place of the one in use and gives back the one before: tests say whether
// a reader runs and record the names, as Wine's oleacc takes no annotations and its reader flag
// is shared by every process of the prefix.
AssistiveTechnology SetAssistiveTechnology(AssistiveTechnology technology);

// Names the controls.
void NameControls(std::span<const ControlName> names);

// Whether names are wanted as a window is made: a screen reader runs.
[[nodiscard]] bool NamesWanted();

// Whether a window's `message` says that names are wanted now: a tool asks the window for its
// accessible object (WM_GETOBJECT), or a screen reader has started.
[[nodiscard]] bool NamesAskedFor(UINT message, WPARAM wParam);

}  // namespace zorvia::win
