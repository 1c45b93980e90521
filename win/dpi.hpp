#pragma once

#include <functional>

#include <windows.h>

// The DPI a window is shown at and the sizes that follow from it, on every system from Windows 7
// SP1 on. The per-monitor calls (Windows 10 version 1607, and Windows 8.1's per-monitor DPI) are
// looked up when first needed; where the system lacks them, the system-wide DPI and the plain
// calls stand in. Nothing else in the program calls them by name, so that it still starts where
// they are missing.
namespace zorvia::win {

// Finds a function of a system DLL by name; null where the system lacks the DLL or the function.
using ProcLookup = FARPROC (*)(const wchar_t* library, const char* name);

// The system's own: a function of a DLL the process has loaded, or else of one loaded from the
// system folder (never from the current directory, which is the game's).
[[nodiscard]] FARPROC SystemProcLookup(const wchar_t* library, const char* name);

// A function of a system DLL through SystemProcLookup, typed as its header declares it; null where
// the system lacks it. For libraries the program is not to load until they are wanted.
template <typename Call>
[[nodiscard]] Call SystemCall(const wchar_t* library, const char* name) {
  // Through the untyped function pointer, which converts to any other function pointer.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(SystemProcLookup(library, name)));
}

// Puts `lookup` in place of the one in use and gives back the one before: tests run the
// fallback path with one that finds nothing.
ProcLookup SetProcLookup(ProcLookup lookup);

// The DPI `window` is shown at: its own where the system keeps one per window or per monitor,
// else the system-wide DPI.
[[nodiscard]] int WindowDpi(HWND window);

// The system-wide DPI, which every window has where the system keeps no other.
[[nodiscard]] int SystemDpi();

// AdjustWindowRectEx at `dpi`; where the system cannot scale the frame it draws it at the
// system-wide DPI, and so does the estimate.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);

// GetSystemMetrics at `dpi`, on the same terms.
[[nodiscard]] int SystemMetricForDpi(int index, int dpi);

// Sizes the top-level `window` so that its client area is `width` x `height` pixels at `dpi`,
// with the client area's top-left corner at `origin` on the screen, or where the window stands
// when `origin` is null.
void FitClientArea(HWND window, int width, int height, int dpi, const POINT* origin = nullptr);

// Answers WM_DPICHANGED (its `wParam` and `lParam`): `layOut` lays the window out again at the
// new DPI, which sizes it, and the window moves to the top-left corner the system suggests.
void FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam,
                     const std::function<void(int dpi)>& layOut);

}  // namespace zorvia::win
