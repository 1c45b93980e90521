#include "win/win_prompts.hpp"

#include <array>

#include "win/wide_text.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commdlg.h>
#include <windows.h>

namespace zorvia::win {

void SystemPrompts::ShowMessage(HWND owner, const Message& message) {
  MessageBoxW(owner, Widen(message.Text("\r\n")).c_str(), Widen(message.title).c_str(), MB_OK);
}

std::optional<SwatchColour> SystemPrompts::PickColour(HWND owner, SwatchColour initial) {
  // The dialog's sixteen custom colours live as long as the program, as the dialog expects.
  static std::array<COLORREF, 16> custom{};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = owner;
  choose.rgbResult = initial;  // COLORREF is 0x00BBGGRR as well
  choose.lpCustColors = custom.data();
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (ChooseColorW(&choose) == FALSE) {
    return std::nullopt;
  }
  return static_cast<SwatchColour>(choose.rgbResult & 0x00FFFFFFU);
}

}  // namespace zorvia::win
