#pragma once

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// Puts `procedure` in front of `control`'s own window procedure, which it keeps in the control's
// user data. The system's subclassing looks its list up in a window property on every message,
// and under Wine each lookup is a request to its server; the main window's frames and hotkey
// fields get many messages while the window is made and painted.
void PutProcedureFirst(HWND control, WNDPROC procedure);

// Passes a message on to the procedure PutProcedureFirst put `control`'s own procedure behind.
LRESULT CallOwnProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zorvia::win
