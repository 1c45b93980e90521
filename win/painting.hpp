#pragma once

#include "core/editor_fields.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

// How the main window's frames, check boxes and swatches paint themselves rather than leave it
// to the system's controls.
namespace zorvia::win {

// Makes `frame`, a group box, paint its etched edge and its caption in full in the window's font
// from now on.
void PaintOwnFrame(HWND frame);

// Draws a check box through the control's custom-draw notice at `dpi`: its tick square alone,
// sized to the control, and a focus mark around it. Gives the notice's answer.
LRESULT DrawCheck(const NMCUSTOMDRAW& draw, int dpi);

// Draws a swatch, an owner-drawn button, with its whole face in `colour`.
void DrawSwatch(const DRAWITEMSTRUCT& item, SwatchColour colour);

}  // namespace zorvia::win
