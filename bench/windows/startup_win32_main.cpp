#include <iostream>

#include "bench/windows/first_idle.hpp"
#include "win/prompts_window.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>

// The Windows program started as it starts itself, in the current directory, ending at the first
// idle moment after its main window has painted.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  zorvia::bench::EndAtFirstIdleAfterPaint();
  zorvia::win::SystemPrompts prompts;
  return zorvia::win::RunEditor(instance, prompts, std::cerr);
}
