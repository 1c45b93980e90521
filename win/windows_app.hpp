#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/system_info.hpp"
#include "win/form1_window.hpp"
#include "win/prompts_window.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

// The Windows program as a whole: start-up, the message loop, and what its two windows share.
namespace zorvia::win {

// Start-up as the program runs it, with its failure report and the offer of the game folders
// found in the usual places of `places` or another one (Form1Controller::Start): the main window,
// not yet shown, or none when start-up failed or the player closed.
[[nodiscard]] std::unique_ptr<MainWindow> StartEditor(
    HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools,
    const std::optional<std::string>& gameDirectory, const GameSearchEnvironment& places,
    std::ostream& err);

// Runs the editor in the process's current directory: start-up, then the window until the
// program ends; the status to exit with. A failed start-up is shown and written to `err`, with
// the offer of the game folders found in this system's usual places or another one while the
// catalogues are missing, and gives 1 without a window.
int RunEditor(HINSTANCE instance, Prompts& prompts, std::ostream& err);

// The same in `gameDirectory`, which is not swapped for another.
int RunEditor(HINSTANCE instance, Prompts& prompts, const std::string& gameDirectory,
              std::ostream& err);

// The font of both windows at `dpi`: the system's message font face at a size where every
// caption fits its control. The caller deletes it.
[[nodiscard]] HFONT CreateWindowFont(int dpi);

// The program ends when its last window has closed: each window reports its opening and its
// end.
void NoteWindowOpened();
void NoteWindowClosed();

// Keys for the windows: Tab, Enter, Esc and access keys go to the window's controls. True when
// the message was taken.
bool TranslateWindowKeys(MSG& message);

}  // namespace zorvia::win
