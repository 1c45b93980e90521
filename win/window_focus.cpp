/*
 * Remembers the focused control in the caller's `kept` and restores it only while it remains the
 * window's descendant.
 */
#include "win/window_focus.hpp"

namespace zorvia::win {

bool KeepFocusAcrossActivation(HWND window, WPARAM wParam, HWND& kept) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    kept = GetFocus();
    return false;
  }
  if (kept != nullptr && IsChild(window, kept) != FALSE) {
    SetFocus(kept);
    return true;
  }
  return false;
}

}  // namespace zorvia::win
