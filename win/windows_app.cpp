/*
 * Runs the editor from start-up to exit code: both RunEditor overloads reach Run, which makes the
 * window through StartEditor, shows it and pumps messages. The loop ends on WM_QUIT, which
 * NoteWindowClosed posts once the count raised by NoteWindowOpened is back at zero, so the two
 * calls must be paired.
 */
#include "win/windows_app.hpp"

#include <ostream>

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {
namespace {

int g_openWindows = 0;  // NOLINT: the program's one count of its open windows

}  // namespace

std::unique_ptr<MainWindow> StartEditor(HINSTANCE instance, Prompts& prompts,
                                        const sysinfo::Tools& tools,
                                        const std::optional<std::string>& gameDirectory,
                                        const GameSearchEnvironment& places, std::ostream& err) {
  return StartWindow(std::make_unique<MainWindow>(instance, prompts, tools), gameDirectory, places,
                     err);
}

namespace {

// Start-up, then the message loop until the program ends.
int Run(HINSTANCE instance, Prompts& prompts, const std::optional<std::string>& gameDirectory,
        std::ostream& err) {
  const std::unique_ptr<MainWindow> window =
      StartEditor(instance, prompts, sysinfo::SystemTools(), gameDirectory,
                  CurrentGameSearchEnvironment(), err);
  if (window == nullptr) {
    return 1;
  }
  window->Show(SW_SHOWDEFAULT);
  MSG message{};
  // GetMessageW gives 0 for WM_QUIT and -1 on an error, so comparing with zero ends the loop on
  // both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!TranslateWindowKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int RunEditor(HINSTANCE instance, Prompts& prompts, std::ostream& err) {
  return Run(instance, prompts, std::nullopt, err);
}

int RunEditor(HINSTANCE instance, Prompts& prompts, const std::string& gameDirectory,
              std::ostream& err) {
  return Run(instance, prompts, gameDirectory, err);
}

// At 96 DPI the height is -MulDiv(75, 96, 720) = -10; the minus sign asks for character height
// rather than cell height. The caller owns the font returned.
HFONT CreateWindowFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE) {
    font = metrics.lfMessageFont;
  } else {
    wcscpy_s(font.lfFaceName, L"MS Shell Dlg");
  }
  // 7.5 points: every caption fits the control sizes of the layout.
  font.lfHeight = -MulDiv(75, dpi, 720);
  font.lfWidth = 0;
  font.lfWeight = FW_NORMAL;
  font.lfQuality = CLEARTYPE_QUALITY;
  return CreateFontIndirectW(&font);
}

void NoteWindowOpened() { ++g_openWindows; }

void NoteWindowClosed() {
  // An unmatched close would take the count below zero; resetting it lets later windows count from
  // zero again.
  if (--g_openWindows <= 0) {
    g_openWindows = 0;
    PostQuitMessage(0);
  }
}

bool TranslateWindowKeys(MSG& message) {
  // IsDialogMessageW wants the top-level window, not the control the key went to. Thread messages
  // have no window and take the normal dispatch.
  HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  return top != nullptr && IsDialogMessageW(top, &message) != FALSE;
}

}  // namespace zorvia::win
