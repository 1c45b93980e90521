#pragma once

#include "platform/system_info.hpp"
#include "win/prompts_window.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The About dialog. Opens the one instance beside the main window, or brings it to the front.
// It is owned by a hidden application window, so it has no taskbar button and the main window
// and it are peers. Returns its window.
HWND OpenAbout(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools);

// The About dialog while it is open, else null.
[[nodiscard]] HWND OpenAboutWindow();

}  // namespace zorvia::win
