#include <array>
#include <string>

#include "bench/windows/first_idle.hpp"
#include "catalogues/action_list.hpp"
#include "editor/form1_layout.hpp"
#include "win/dpi.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>

// The floor of the Windows start-up: one window of the main window's client size and style, its
// menu, and as many controls of each kind at the same places, in the same font, with the same
// manifest, the eight hotkey boxes holding 96 items each; nothing read, nothing measured. It ends
// at the same point as zorvia-bench-startup.exe.
namespace {

using zorvia::form1::Kind;

struct ClassOfKind {
  const wchar_t* windowClass = L"STATIC";
  DWORD style = 0;
  DWORD exStyle = 0;
};

ClassOfKind ClassOf(Kind kind) {
  switch (kind) {
    case Kind::Frame:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case Kind::Label:
      return {L"STATIC", SS_LEFT, 0};
    case Kind::Text:
      return {L"EDIT", WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::Hotkey:
      return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case Kind::Check:
      return {L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case Kind::Button:
    case Kind::Swatch:
      return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
  }
  return {L"STATIC", 0, 0};
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  zorvia::bench::EndAtFirstIdleAfterPaint();

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"BareWindow";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, L"BareWindow", L"Bare window",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, instance, nullptr);
  const int dpi = zorvia::win::WindowDpi(window);

  // A drop-down for each menu of the bar with as many items, the rest as commands on the bar.
  HMENU bar = CreateMenu();
  HMENU menu = nullptr;
  for (const zorvia::form1::MenuRow& row : zorvia::form1::Menus()) {
    if (zorvia::form1::OpensMenu(row)) {
      menu = CreatePopupMenu();
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), L"Menu");
    } else {
      AppendMenuW(row.menu != nullptr ? menu : bar, MF_STRING,
                  static_cast<UINT_PTR>(zorvia::form1::MenuId(row)), L"Item");
    }
  }
  SetMenu(window, bar);

  HFONT font = zorvia::win::CreateWindowFont(dpi);
  std::array<std::wstring, zorvia::kActionCount> items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    items.at(i) = L"Action " + std::to_wstring(i);
  }
  for (const zorvia::form1::ControlRow& row : zorvia::form1::Controls()) {
    const ClassOfKind kind = ClassOf(row.kind);
    const zorvia::Box box = zorvia::TwipsToPixels(zorvia::form1::ClientTwips(row), dpi);
    HWND control =
        CreateWindowExW(kind.exStyle, kind.windowClass, L"Control",
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style, box.left, box.top,
                        box.width, box.height, window, nullptr, instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (row.kind == Kind::Hotkey) {
      for (const std::wstring& item : items) {
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
    }
  }
  zorvia::win::FitClientArea(window, zorvia::TwipsToPixels(zorvia::form1::kClientWidth, dpi),
                             zorvia::TwipsToPixels(zorvia::form1::kClientHeight, dpi), dpi);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
