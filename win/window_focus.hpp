#pragma once

#include <windows.h>

namespace zorvia::win {

// A window whose keys go through IsDialogMessageW keeps its focus across a switch to another
// window, as a dialog does: on WM_ACTIVATE `kept` notes the control that has the focus when the
// window is left, and gets it back when the window is activated again. True when the focus was
// given back, and the message is then handled.
bool KeepFocusAcrossActivation(HWND window, WPARAM wParam, HWND& kept);

}  // namespace zorvia::win
