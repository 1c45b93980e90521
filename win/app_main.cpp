#include <iostream>

#include "win/prompts_window.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  // Visual styles for the common controls (the manifest asks for version 6).
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  zorvia::win::SystemPrompts prompts;
  return zorvia::win::RunEditor(instance, prompts, std::cerr);
}
