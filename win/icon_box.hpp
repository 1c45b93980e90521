#pragma once

#include <windows.h>

// The program's icon at the size a DPI asks for, and the About dialog's picture box around it.
namespace zorvia::win {

// The About dialog's picture at 96 DPI: the 32-pixel, 16-colour image.
inline constexpr int kAboutIconSide = 32;

// The side in pixels of an icon of `side` pixels at 96 DPI when shown at `dpi`.
[[nodiscard]] int IconSideForDpi(int side, int dpi);

// The program's icon (resource IDI_ICON1) at `side` pixels: the resource holds an image drawn for
// each size the usual DPIs ask for; any other is scaled by the system from the nearest. Loaded
// once a size and kept while the program runs.
[[nodiscard]] HICON ProgramIcon(HINSTANCE instance, int side);

// Gives the picture box `box`, a static control showing an icon of `side` pixels, a sunken edge
// that takes the rest of the box: 2 pixels at 96 DPI, and as much wider as the box is larger, so
// that the box is sized to its picture at every DPI. The system's own edge is 2 pixels at every
// DPI, which left a gap around the picture.
void FrameIconBox(HWND box, int side);

}  // namespace zorvia::win
