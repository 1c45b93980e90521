#include <algorithm>
#include <ostream>
#include <variant>
#include <vector>

#include "editor/form1_layout.hpp"
#include "editor/twips.hpp"
#include "platform/files.hpp"
#include "win/wide_text.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windows.h>
#include <windowsx.h>

namespace zorvia::win {
namespace {

using form1::Binding;
using form1::Command;
using form1::ControlRow;
using form1::Kind;
using form1::SwatchIndex;

constexpr const wchar_t* kMainClass = L"ZorviaUtilitiesForm1";

// A fixed single border with the system menu, minimise and close; no maximise, no resizing.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The open list of a hotkey box, below its text field.
constexpr int kDroppedListTwips = 3000;

template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

RECT PixelRect(const Box& twips, int dpi) {
  const Box px = TwipsToPixels(twips, dpi);
  return {px.left, px.top, px.left + px.width, px.top + px.height};
}

// Focusable controls first, in tab order, so that Tab walks them in that order; then the labels,
// then the frames, which lie beneath everything they hold.
std::vector<const ControlRow*> CreationOrder() {
  std::vector<const ControlRow*> order = form1::FocusOrder();
  for (const Kind kind : {Kind::Label, Kind::Frame}) {
    for (const ControlRow& row : form1::Controls()) {
      if (row.kind == kind) {
        order.push_back(&row);
      }
    }
  }
  return order;
}

// A frame paints itself: its etched edge, and its caption in full in the window's font. The
// system's group box fits its caption into the width it measures for it, and under Wine the
// glyphs can come out wider than measured, which cuts the last letters off ("Misc." showed as
// "Misc").
void PaintFrame(HWND frame, HDC dc) {
  RECT client{};
  GetClientRect(frame, &client);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT edge = client;
  edge.top += metrics.tmHeight / 2;
  DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);

  std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(frame)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(
      GetWindowTextW(frame, caption.data(), static_cast<int>(caption.size()))));
  if (!caption.empty()) {
    // The caption sits one average character in from the left, on a strip of the background
    // that leaves a character's room for glyphs wider than their measure.
    const int inset = metrics.tmAveCharWidth;
    RECT text{inset, 0, client.right - inset, metrics.tmHeight};
    RECT strip = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &strip,
              DT_SINGLELINE | DT_CALCRECT);
    strip.left -= 2;
    strip.right = std::min(strip.right + inset, client.right - 2);
    HWND parent = GetParent(frame);
    auto* brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(frame)));
    FillRect(dc, &strip, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_NOCLIP);
  }
  SelectObject(dc, previous);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                           DWORD_PTR /*data*/) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(frame, &paint);
      PaintFrame(frame, dc);
      EndPaint(frame, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintFrame(frame, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(frame, &FrameProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

// A check box draws itself, through the control's custom-draw notice: only its tick square, sized
// to the control, and a focus mark around it. The control is no wider than the square, but the
// system sizes its own square by the DPI and sets the caption beside it, so at some scales a
// sliver of the caption ("Check1") showed right of the square. The caption stays the control's
// text for screen readers and GetWindowTextW; it is never drawn.
LRESULT DrawCheck(const NMCUSTOMDRAW& draw, int dpi) {
  if (draw.dwDrawStage != CDDS_PREERASE && draw.dwDrawStage != CDDS_PREPAINT) {
    return CDRF_DODEFAULT;
  }
  HWND control = draw.hdr.hwndFrom;
  HDC dc = draw.hdc;
  RECT whole = draw.rc;
  HTHEME theme = OpenThemeData(control, L"BUTTON");
  if (theme != nullptr) {
    DrawThemeParentBackground(control, dc, &whole);
  } else {
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
  }

  // The square is centred with a margin that keeps room for the focus mark at the edge.
  const int margin = std::max(2, MulDiv(2, dpi, kBaseDpi));
  const auto room = static_cast<int>(std::min(whole.right - whole.left, whole.bottom - whole.top));
  const int side = std::max(1, room - 2 * margin);
  RECT square{};
  square.left = whole.left + (whole.right - whole.left - side) / 2;
  square.top = whole.top + (whole.bottom - whole.top - side) / 2;
  square.right = square.left + side;
  square.bottom = square.top + side;

  const bool ticked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool pressed = (draw.uItemState & CDIS_SELECTED) != 0 ||
                       (SendMessageW(control, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  const bool disabled = (draw.uItemState & CDIS_DISABLED) != 0 || IsWindowEnabled(control) == 0;
  const bool hot = (draw.uItemState & CDIS_HOT) != 0;
  if (theme != nullptr) {
    // The states come in fours: normal, hot, pressed, disabled; cleared first, then ticked.
    const int offset = disabled ? 3 : pressed ? 2 : hot ? 1 : 0;
    const int state = (ticked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL) + offset;
    DrawThemeBackground(theme, dc, BP_CHECKBOX, state, &square, nullptr);
    CloseThemeData(theme);
  } else {
    UINT state = DFCS_BUTTONCHECK;
    state |= ticked ? DFCS_CHECKED : 0U;
    state |= pressed ? DFCS_PUSHED : 0U;
    state |= disabled ? DFCS_INACTIVE : 0U;
    DrawFrameControl(dc, &square, DFC_BUTTON, state);
  }
  if ((draw.uItemState & CDIS_FOCUS) != 0) {
    DrawFocusRect(dc, &whole);
  }
  return CDRF_SKIPDEFAULT;
}

const Binding* BindingOf(std::string_view control) {
  for (const Binding& binding : form1::Bindings()) {
    if (binding.control == control) {
      return &binding;
    }
  }
  return nullptr;
}

}  // namespace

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

MainWindow::MainWindow(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools)
    : instance_(instance), prompts_(prompts), tools_(tools) {
  swatches_.fill(kDesignSwatchColour);
}

MainWindow::~MainWindow() {
  if (IsWindow(hwnd_) != FALSE) {
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
}

Result<std::unique_ptr<MainWindow>> MainWindow::Create(HINSTANCE instance, Prompts& prompts,
                                                       const sysinfo::Tools& tools,
                                                       const std::string& gameDirectory) {
  std::unique_ptr<MainWindow> window(new MainWindow(instance, prompts, tools));
  EditorFields fields;
  Result<Editor> editor = Editor::Start(gameDirectory, fields);
  if (!editor) {
    return editor.error();
  }
  window->editor_ = std::move(editor.value());

  static const bool registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &MainWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kMainClass;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) {
    return Error{"Could not create the main window", "",
                 os::SystemReason(static_cast<int>(GetLastError()))};
  }
  const std::wstring title = Widen(form1::WindowTitle());
  HWND hwnd =
      CreateWindowExW(0, kMainClass, title.c_str(), kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, window.get());
  if (hwnd == nullptr) {
    return Error{"Could not create the main window", "",
                 os::SystemReason(static_cast<int>(GetLastError()))};
  }
  window->FillHotkeyLists();
  window->ShowFields(fields);
  return window;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window =
        static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return window->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      NoteWindowOpened();
      dpi_ = static_cast<int>(GetDpiForWindow(hwnd_));
      CreateMenus();
      CreateControls();
      LayOut(dpi_);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      // The window keeps its size even where it is larger than the screen.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMaxTrackSize = {32767, 32767};
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      const ControlRow* row = form1::FindControlById(static_cast<int>(header->idFrom));
      if (header->code == NM_CUSTOMDRAW && row != nullptr && row->kind == Kind::Check) {
        return DrawCheck(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam), dpi_);
      }
      break;
    }
    case WM_DRAWITEM:
      DrawSwatch(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DPICHANGED: {
      // Laid out again at the new DPI, which sizes the window; it moves where the system says.
      LayOut(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ACTIVATE:
      // A window driven by IsDialogMessageW keeps its focus across a switch to another window.
      if (LOWORD(wParam) == WA_INACTIVE) {
        lastFocus_ = GetFocus();
      } else if (lastFocus_ != nullptr && IsChild(hwnd_, lastFocus_) != FALSE) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_DESTROY:
      hwnd_ = nullptr;
      NoteWindowClosed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::CreateMenus() {
  HMENU bar = CreateMenu();
  std::map<std::string_view, HMENU> menus;
  for (const form1::MenuRow& row : form1::Menus()) {
    const std::wstring caption = Widen(row.caption);
    const bool opensMenu =
        std::any_of(form1::Menus().begin(), form1::Menus().end(), [&](const form1::MenuRow& item) {
          return item.menu != nullptr && std::string_view(item.menu) == row.name;
        });
    if (opensMenu) {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), caption.c_str());
      menus[row.name] = menu;
    } else {
      // An item of the bar without a menu of its own ("About") is a command itself.
      HMENU parent = row.menu != nullptr ? menus.at(row.menu) : bar;
      AppendMenuW(parent, MF_STRING, static_cast<UINT_PTR>(form1::MenuId(row)), caption.c_str());
    }
  }
  SetMenu(hwnd_, bar);
}

void MainWindow::CreateControls() {
  for (const ControlRow* row : CreationOrder()) {
    const std::wstring caption = Widen(row->caption != nullptr ? row->caption : "");
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (row->kind) {
      case Kind::Frame:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case Kind::Label:
        style |= SS_LEFT;
        break;
      case Kind::Text:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      case Kind::Hotkey:
        windowClass = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
      case Kind::Check:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
      case Kind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case Kind::Swatch:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_OWNERDRAW;
        break;
    }
    HWND control = CreateWindowExW(
        exStyle, windowClass, caption.c_str(), style, 0, 0, 0, 0, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(form1::ControlId(*row))), instance_, nullptr);
    if (row->kind == Kind::Frame) {
      SetWindowSubclass(control, &FrameProc, 0, 0);
    }
  }
}

void MainWindow::LayOut(int dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  font_ = CreateWindowFont(dpi);
  for (const ControlRow& row : form1::Controls()) {
    HWND control = Control(row.name);
    RECT place = PixelRect(form1::ClientTwips(row), dpi);
    const int height = place.bottom - place.top;
    if (row.kind == Kind::Hotkey) {
      // A combo box's height includes its open list; its text field follows the item height.
      place.bottom += TwipsToPixels(kDroppedListTwips, dpi);
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (row.kind == Kind::Hotkey) {
      // The field is to be exactly the row's height: set the item height, measure, correct.
      LRESULT item = height - 6;
      for (int attempt = 0; attempt < 2; ++attempt) {
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
        RECT shown{};
        GetWindowRect(control, &shown);
        item += height - (shown.bottom - shown.top);
      }
    }
  }
  if (old != nullptr) {
    DeleteObject(old);
  }

  RECT frame{0, 0, TwipsToPixels(form1::kClientWidth, dpi),
             TwipsToPixels(form1::kClientHeight, dpi)};
  AdjustWindowRectExForDpi(&frame, kMainStyle, TRUE, 0, static_cast<UINT>(dpi));
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame of a scaled window, and the menu bar, which may take more than one line, can
  // differ from the estimate: make the client area exact.
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int wider = TwipsToPixels(form1::kClientWidth, dpi) - client.right;
  const int taller = TwipsToPixels(form1::kClientHeight, dpi) - client.bottom;
  if (wider != 0 || taller != 0) {
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left + wider,
                 frame.bottom - frame.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The open list of a hotkey box is wide enough for the longest name.
  if (editor_) {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ previous = SelectObject(dc, font_);
    int widest = 0;
    for (const ActionEntry& entry : editor_->actions()) {
      const std::wstring name = Widen(entry.name);
      SIZE size{};
      GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
      widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, previous);
    ReleaseDC(hwnd_, dc);
    const int width = widest + GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(dpi)) +
                      MulDiv(12, dpi, kBaseDpi);
    for (const ControlRow& row : form1::Controls()) {
      if (row.kind == Kind::Hotkey) {
        SendMessageW(Control(row.name), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
      }
    }
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::FillHotkeyLists() {
  filling_ = true;
  for (const ControlRow& row : form1::Controls()) {
    if (row.kind != Kind::Hotkey) {
      continue;
    }
    HWND combo = Control(row.name);
    for (const ActionEntry& entry : editor_->actions()) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(entry.name).c_str()));
    }
    SetWindowTextW(combo, Widen(row.caption).c_str());
  }
  filling_ = false;
  LayOut(dpi_);
}

void MainWindow::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  SetFocus(Control(form1::FocusOrder().front()->name));
}

HWND MainWindow::Control(std::string_view name) const {
  const ControlRow* row = form1::FindControl(name);
  return row != nullptr ? GetDlgItem(hwnd_, form1::ControlId(*row)) : nullptr;
}

HWND MainWindow::About() const { return OpenAboutWindow(); }

void MainWindow::ShowFields(const EditorFields& fields) {
  filling_ = true;
  for (const Binding& row : form1::Bindings()) {
    HWND control = Control(row.control);
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     SetWindowTextW(control, Widen(fields.*text).c_str());
                   },
                   [&](int EditorFields::*check) {
                     SendMessageW(control, BM_SETCHECK,
                                  fields.*check == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     const HotkeyField& field = fields.*hotkey;
                     const auto count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
                     const bool picked = field.selection >= 0 && field.selection < count;
                     SendMessageW(control, CB_SETCURSEL,
                                  static_cast<WPARAM>(picked ? field.selection : -1), 0);
                     if (!picked) {
                       SetWindowTextW(control, Widen(field.text).c_str());
                     }
                     keptValues_[row.control] = field.keptValue;
                   },
                   [&](SwatchIndex swatch) {
                     swatches_.at(swatch.index) = fields.Command8.at(swatch.index) & 0x00FFFFFFU;
                     InvalidateRect(control, nullptr, TRUE);
                   },
               },
               row.member);
  }
  filling_ = false;
}

EditorFields MainWindow::ReadFields() const {
  EditorFields fields;
  for (const Binding& row : form1::Bindings()) {
    HWND control = Control(row.control);
    std::visit(
        Overloaded{
            [&](std::string EditorFields::*text) { fields.*text = Narrow(WindowText(control)); },
            [&](int EditorFields::*check) {
              fields.*check = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
            },
            [&](HotkeyField EditorFields::*hotkey) {
              const auto found = keptValues_.find(row.control);
              fields.*hotkey =
                  HotkeyField{static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)),
                              Narrow(WindowText(control)),
                              found != keptValues_.end() ? found->second : std::string()};
            },
            [&](SwatchIndex swatch) {
              fields.Command8.at(swatch.index) = swatches_.at(swatch.index);
            },
        },
        row.member);
  }
  return fields;
}

void MainWindow::OnCommand(int id, int code, HWND control) {
  if (control == nullptr && id != IDOK) {
    // A menu item (accelerators: none).
    if (const form1::MenuRow* item = form1::FindMenuById(id)) {
      Run(item->command);
    }
    return;
  }
  if (id == IDOK) {
    // Enter: the window has no default button, so Enter presses the focused push button.
    const ControlRow* focused = form1::FindControlById(GetDlgCtrlID(GetFocus()));
    if (focused != nullptr && (focused->kind == Kind::Button || focused->kind == Kind::Swatch) &&
        GetParent(GetFocus()) == hwnd_) {
      SendMessageW(GetFocus(), BM_CLICK, 0, 0);
    }
    return;
  }
  const ControlRow* row = form1::FindControlById(id);
  if (row == nullptr || filling_) {
    return;
  }
  if (row->kind == Kind::Hotkey && code == CBN_EDITCHANGE) {
    OnHotkeyEdited(control);
    return;
  }
  if (code != BN_CLICKED) {
    return;
  }
  switch (const Command command = form1::CommandOf(*row)) {
    case Command::Help:
      prompts_.ShowMessage(hwnd_, form1::HelpMessage(*form1::FindHelp(row->name)));
      break;
    case Command::PickColour:
      Command8_Click(std::get<SwatchIndex>(BindingOf(row->name)->member).index);
      break;
    default:
      Run(command);
      break;
  }
}

void MainWindow::Run(Command command) {
  switch (command) {
    case Command::Save:
      Command3_Click();
      break;
    case Command::Revert:
      Command2_Click();
      break;
    case Command::Exit:
      MenuFileExit_Click();
      break;
    case Command::About:
      MenuAbout_Click();
      break;
    case Command::Help:        // a button's, handled with its row
    case Command::PickColour:  // a swatch's, handled with its row
    case Command::None:
      break;
  }
}

void MainWindow::OnHotkeyEdited(HWND combo) {
  // Typing picks no entry: the box loses its selection and keeps the text and the caret.
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) {
    return;
  }
  const std::wstring text = WindowText(combo);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  filling_ = true;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowTextW(combo, text.c_str());
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
  filling_ = false;
}

void MainWindow::DrawSwatch(const DRAWITEMSTRUCT& item) const {
  const ControlRow* row = form1::FindControlById(static_cast<int>(item.CtlID));
  if (row == nullptr || row->kind != Kind::Swatch) {
    return;
  }
  const std::size_t index = std::get<SwatchIndex>(BindingOf(row->name)->member).index;
  RECT face = item.rcItem;
  HBRUSH brush = CreateSolidBrush(swatches_.at(index));
  FillRect(item.hDC, &face, brush);
  DeleteObject(brush);
  DrawEdge(item.hDC, &face, (item.itemState & ODS_SELECTED) != 0 ? EDGE_SUNKEN : EDGE_RAISED,
           BF_RECT);
  if ((item.itemState & ODS_FOCUS) != 0) {
    // The focus mark: a dotted rectangle inverted against the face, so it shows on any colour.
    RECT mark = face;
    InflateRect(&mark, -3, -3);
    DrawFocusRect(item.hDC, &mark);
  }
}

void MainWindow::Command3_Click() {
  if (const std::optional<Message> failed = editor_->Save(ReadFields())) {
    prompts_.ShowMessage(hwnd_, *failed);
  }
}

void MainWindow::Command2_Click() {
  EditorFields fields = ReadFields();
  editor_->Revert(fields);
  ShowFields(fields);
}

void MainWindow::MenuFileExit_Click() {
  // Ends the message loop at once: no window is asked to close, so nothing is saved or asked.
  exitRequested_ = true;
  PostQuitMessage(0);
}

void MainWindow::MenuAbout_Click() { OpenAbout(instance_, prompts_, tools_); }

void MainWindow::Command8_Click(std::size_t index) {
  if (const std::optional<SwatchColour> chosen = prompts_.PickColour(hwnd_, swatches_.at(index))) {
    swatches_.at(index) = *chosen & 0x00FFFFFFU;
    const std::string name = "Command8_" + std::to_string(index);
    InvalidateRect(Control(name), nullptr, TRUE);
  }
}

int RunEditor(HINSTANCE instance, Prompts& prompts, const std::string& gameDirectory,
              std::ostream& err) {
  Result<std::unique_ptr<MainWindow>> window =
      MainWindow::Create(instance, prompts, sysinfo::SystemTools(), gameDirectory);
  if (!window) {
    const Message message = StartFailureMessage(window.error(), gameDirectory);
    err << message.Text("\n") << '\n' << std::flush;
    prompts.ShowMessage(nullptr, message);
    return 1;
  }
  window.value()->Show(SW_SHOWDEFAULT);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!TranslateWindowKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

int RunEditor(HINSTANCE instance, Prompts& prompts, std::ostream& err) {
  Result<std::string> directory = os::CurrentDirectory();
  if (!directory) {
    const Message message = StartFailureMessage(directory.error(), {});
    err << message.Text("\n") << '\n' << std::flush;
    prompts.ShowMessage(nullptr, message);
    return 1;
  }
  return RunEditor(instance, prompts, directory.value(), err);
}

bool TranslateWindowKeys(MSG& message) {
  HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  return top != nullptr && IsDialogMessageW(top, &message) != FALSE;
}

}  // namespace zorvia::win
