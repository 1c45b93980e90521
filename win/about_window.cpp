#include "win/about_window.hpp"

#include <string>
#include <vector>

#include "editor/about_layout.hpp"
#include "editor/twips.hpp"
#include "win/accessible_names.hpp"
#include "win/dpi.hpp"
#include "win/icon_box.hpp"
#include "win/wide_text.hpp"
#include "win/window_focus.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>

namespace zorvia::win {
namespace {

using about::ControlRow;
using about::Kind;

constexpr const wchar_t* kAboutClass = L"ZorviaUtilitiesAbout";
constexpr const wchar_t* kOwnerClass = L"ZorviaUtilitiesApp";

// A fixed dialog frame with the close button only.
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kAboutExStyle = WS_EX_DLGMODALFRAME;

// What the open dialog needs; there is at most one.
struct AboutState {
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  HICON icon = nullptr;
  HWND lastFocus = nullptr;
  HINSTANCE instance = nullptr;
  bool named = false;  // its controls have their names for screen readers
  Prompts* prompts = nullptr;
  const sysinfo::Tools* tools = nullptr;
};
AboutState g_about;  // NOLINT: the one instance of the dialog

// The dialog's owner: never shown, so the dialog is no child of the main window and has no
// taskbar button of its own.
HWND OwnerWindow(HINSTANCE instance) {
  static HWND owner = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kOwnerClass;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, instance, nullptr);
  }();
  return owner;
}

int IdOf(const ControlRow& row) {
  // OK is the dialog's default and cancel button: Enter and Esc come as IDOK and IDCANCEL.
  return row.name == about::kDefaultButton ? IDOK : about::ControlId(row);
}

void DrawLine(const DRAWITEMSTRUCT& item) {
  for (const ControlRow& row : about::Controls()) {
    if (row.kind == Kind::Line && IdOf(row) == static_cast<int>(item.CtlID)) {
      // 0xRRGGBB in the table; COLORREF is 0x00BBGGRR.
      const auto colour = static_cast<unsigned>(row.colour);
      HBRUSH brush =
          CreateSolidBrush(RGB((colour >> 16U) & 0xFFU, (colour >> 8U) & 0xFFU, colour & 0xFFU));
      FillRect(item.hDC, &item.rcItem, brush);
      DeleteObject(brush);
    }
  }
}

void NameAbout(HWND dialog);

// The icon box takes the focus (it is a tab stop) but a static control draws no focus mark: it
// gets a dotted rectangle just inside its border while it has the focus.
LRESULT CALLBACK IconProc(HWND icon, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                          DWORD_PTR /*data*/) {
  switch (message) {
    case WM_GETOBJECT:
      // Asked before the dialog (a tool over the picture): its name first.
      NameAbout(GetParent(icon));
      break;
    case WM_PAINT: {
      const LRESULT painted = DefSubclassProc(icon, message, wParam, lParam);
      if (GetFocus() == icon) {
        HDC dc = GetDC(icon);
        RECT mark{};
        GetClientRect(icon, &mark);
        DrawFocusRect(dc, &mark);
        ReleaseDC(icon, dc);
      }
      return painted;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(icon, nullptr, TRUE);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(icon, &IconProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(icon, message, wParam, lParam);
}

// Lays the dialog out at `dpi` from the twips table: its font, its picture at the size for the
// DPI, its controls and its client area, at `origin` on the screen or where it stands.
void LayOutAbout(HWND dialog, int dpi, const POINT* origin) {
  HFONT old = g_about.font;
  g_about.font = CreateWindowFont(dpi);
  const int iconSide = IconSideForDpi(kAboutIconSide, dpi);
  g_about.icon = ProgramIcon(g_about.instance, iconSide);
  FitClientArea(dialog, TwipsToPixels(about::kClientWidth, dpi),
                TwipsToPixels(about::kClientHeight, dpi), dpi, origin);
  for (const ControlRow& row : about::Controls()) {
    HWND control = GetDlgItem(dialog, IdOf(row));
    const Box px = TwipsToPixels(row.Twips(), dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_about.font), FALSE);
    if (row.kind == Kind::Icon) {
      // Setting the icon sizes the box to it; the box keeps its place and size below.
      SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(g_about.icon), 0);
    }
    SetWindowPos(control, nullptr, px.left, px.top, px.width, px.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (row.kind == Kind::Icon) {
      FrameIconBox(control, iconSide);
    }
  }
  if (old != nullptr) {
    DeleteObject(old);
  }
  // The labels too: the dialog clips its children out of its own repaint, and they took the new
  // font without a redraw, so they would keep the old text's pixels.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Gives the controls that show no text of their own their names for screen readers, once.
void NameAbout(HWND dialog) {
  if (g_about.named) {
    return;
  }
  g_about.named = true;
  std::vector<ControlName> names;
  for (const about::AccessibleName& row : about::AccessibleNames()) {
    names.push_back({GetDlgItem(dialog, IdOf(*about::FindControl(row.control))), Widen(row.name)});
  }
  NameControls(names);
}

void StartSysInfo(HWND dialog) {
  if (sysinfo::StartSysInfo(*g_about.tools)) {
    g_about.prompts->ShowMessage(dialog, about::SysInfoUnavailableMessage());
  }
}

LRESULT CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (NamesAskedFor(message, wParam) && hwnd == g_about.hwnd) {
    NameAbout(hwnd);
  }
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      HWND sysInfoButton =
          GetDlgItem(hwnd, about::ControlId(*about::FindControl(about::kSysInfoButton)));
      // A click moves the focus to its button first, so OK with the focus on "&System Info..."
      // is Enter pressed there, which runs it rather than closing.
      const bool sysInfo = (id == IDOK && GetFocus() == sysInfoButton) ||
                           (id == GetDlgCtrlID(sysInfoButton) && HIWORD(wParam) == BN_CLICKED);
      if (sysInfo) {
        StartSysInfo(hwnd);
      } else if (id == IDOK || id == IDCANCEL) {
        DestroyWindow(hwnd);  // cmdOK, Enter and Esc: the dialog is unloaded at once
      }
      return 0;
    }
    case WM_DRAWITEM:
      DrawLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DPICHANGED:
      FollowDpiChange(hwnd, wParam, lParam, [hwnd](int dpi) { LayOutAbout(hwnd, dpi, nullptr); });
      return 0;
    case WM_ACTIVATE:
      if (KeepFocusAcrossActivation(hwnd, wParam, g_about.lastFocus)) {
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      DeleteObject(g_about.font);
      g_about.font = nullptr;
      g_about.hwnd = nullptr;
      g_about.lastFocus = nullptr;
      g_about.named = false;
      NoteWindowClosed();
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Makes the controls; the layout places them.
void BuildControls(HWND dialog) {
  for (const ControlRow& row : about::Controls()) {
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (row.kind) {
      case Kind::Icon:
        // The icon at its own size inside a sunken 2-pixel border.
        style |= WS_TABSTOP | SS_ICON | SS_CENTERIMAGE | SS_NOTIFY;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::Label:
        style |= SS_LEFT;
        break;
      case Kind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | (IdOf(row) == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case Kind::Line:
        style |= SS_OWNERDRAW;
        break;
    }
    HWND control = CreateWindowExW(exStyle, windowClass, Widen(row.text).c_str(), style, 0, 0, 0, 0,
                                   dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(row))),
                                   g_about.instance, nullptr);
    if (row.kind == Kind::Icon) {
      SetWindowSubclass(control, &IconProc, 0, 0);
    }
  }
  // The Tab order: the windows' order of creation is the table's; put it in the dialog's order.
  HWND previous = HWND_TOP;
  for (const char* name : about::TabOrder()) {
    HWND control = GetDlgItem(dialog, IdOf(*about::FindControl(name)));
    SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
}

// The load step: the title bar, the version line and the title.
void Form_Load(HWND dialog) {
  SetWindowTextW(dialog, Widen(about::WindowTitle()).c_str());
  SetDlgItemTextW(dialog, IdOf(*about::FindControl("lblVersion")),
                  Widen(about::VersionText()).c_str());
  SetDlgItemTextW(dialog, IdOf(*about::FindControl("lblTitle")), Widen(about::TitleText()).c_str());
}

}  // namespace

HWND OpenAboutWindow() { return g_about.hwnd; }

HWND OpenAbout(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools) {
  if (g_about.hwnd != nullptr) {
    // Already open: only brought to the front; nothing is recomputed. Taking the foreground
    // alone moved the keyboard there but left the dialog behind the main window.
    ShowWindow(g_about.hwnd, SW_RESTORE);
    SetWindowPos(g_about.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(g_about.hwnd);
    return g_about.hwnd;
  }
  static const bool registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = AboutProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kAboutClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) {
    return nullptr;
  }
  HWND owner = OwnerWindow(instance);
  const int dpi = WindowDpi(owner);
  g_about.prompts = &prompts;
  g_about.tools = &tools;
  g_about.instance = instance;

  HWND dialog = CreateWindowExW(kAboutExStyle, kAboutClass, L"", kAboutStyle, 0, 0, 0, 0, owner,
                                nullptr, instance, nullptr);
  if (dialog == nullptr) {
    return nullptr;
  }
  // The window menu offers only Move and Close, as for a fixed dialog frame.
  HMENU system = GetSystemMenu(dialog, FALSE);
  for (const UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    DeleteMenu(system, item, MF_BYCOMMAND);
  }
  g_about.hwnd = dialog;
  NoteWindowOpened();
  BuildControls(dialog);
  // The client area at its place from the top-left corner of the screen.
  const POINT origin{TwipsToPixels(about::kClientLeft, dpi), TwipsToPixels(about::kClientTop, dpi)};
  LayOutAbout(dialog, dpi, &origin);
  if (NamesWanted()) {
    NameAbout(dialog);
  }
  Form_Load(dialog);
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetForegroundWindow(dialog);
  SetFocus(GetDlgItem(dialog, IDOK));
  return dialog;
}

}  // namespace zorvia::win
