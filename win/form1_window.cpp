#include "win/form1_window.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "editor/colour_words.hpp"
#include "editor/form1_layout.hpp"
#include "editor/overloaded.hpp"
#include "editor/twips.hpp"
#include "platform/files.hpp"
#include "win/about_window.hpp"
#include "win/accessible_names.hpp"
#include "win/dpi.hpp"
#include "win/hotkey_window.hpp"
#include "win/painting.hpp"
#include "win/wide_text.hpp"
#include "win/window_focus.hpp"
#include "win/window_procedure.hpp"
#include "win/windows_app.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>
#include <windows.h>
#include <windowsx.h>

namespace zorvia::win {
namespace {

using form1::Binding;
using form1::ControlRow;
using form1::Kind;
using form1::SwatchIndex;

constexpr const wchar_t* kMainClass = L"ZorviaUtilitiesForm1";

// A fixed single border with the system menu, minimise and close; no maximise, no resizing.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The open list of a hotkey box, below its text field.
constexpr int kDroppedListTwips = 3000;

RECT PixelRect(const Box& twips, int dpi) {
  const Box px = TwipsToPixels(twips, dpi);
  return {px.left, px.top, px.left + px.width, px.top + px.height};
}

// Where a control stands in the client area at `dpi`; a combo box's height includes its open
// list.
RECT ControlPlace(const ControlRow& row, int dpi) {
  RECT place = PixelRect(form1::ClientTwips(row), dpi);
  if (row.kind == Kind::Hotkey) {
    place.bottom += TwipsToPixels(kDroppedListTwips, dpi);
  }
  return place;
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

// The name the shared table gives `control`.
const std::string& AccessibleNameOf(std::string_view control) {
  static const std::vector<form1::AccessibleName> kNames = form1::AccessibleNames();
  return std::find_if(
             kNames.begin(), kNames.end(),
             [control](const form1::AccessibleName& row) { return row.control == control; })
      ->name;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools)
    : Form1Window(prompts), instance_(instance), tools_(tools) {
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
  return LoadWindow(std::make_unique<MainWindow>(instance, prompts, tools), gameDirectory);
}

Status MainWindow::Open(const ActionList& actions, const EditorFields& fields) {
  static const bool registered = [instance = instance_] {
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
  openingActions_ = &actions;
  openingFields_ = &fields;
  HWND hwnd =
      CreateWindowExW(0, kMainClass, title.c_str(), kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this);
  openingActions_ = nullptr;
  openingFields_ = nullptr;
  if (hwnd == nullptr) {
    return Error{"Could not create the main window", "",
                 os::SystemReason(static_cast<int>(GetLastError()))};
  }
  FillHotkeyLists(actions);
  if (NamesWanted()) {
    GiveNames();
  }
  return std::nullopt;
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
  if (NamesAskedFor(message, wParam)) {
    GiveNames();
  }
  switch (message) {
    case WM_CREATE:
      NoteWindowOpened();
      // Each control is made in its place and font (CreateControls); what is left of the layout
      // runs once, when the hotkey lists are filled (FillHotkeyLists).
      dpi_ = WindowDpi(hwnd_);
      placedDpi_ = dpi_;
      font_ = CreateWindowFont(dpi_);
      CreateMenus();
      CreateControls();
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
    case WM_DPICHANGED:
      FollowDpiChange(hwnd_, wParam, lParam, [this](int dpi) { LayOut(dpi); });
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        controller().Activated();  // the game may have written the file meanwhile
      }
      if (KeepFocusAcrossActivation(hwnd_, wParam, lastFocus_)) {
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
    if (form1::OpensMenu(row)) {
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

// The text a control is made with: for a text box or a hotkey box, what it is to show (set
// again, its text would be drawn and measured twice); for any other, its caption.
std::string MainWindow::FirstText(const ControlRow& row) const {
  const Binding* binding = form1::FindBinding(row.name);
  if (binding != nullptr && openingFields_ != nullptr) {
    if (const auto* text = std::get_if<std::string EditorFields::*>(&binding->member)) {
      return openingFields_->**text;
    }
    if (const auto* hotkey = std::get_if<HotkeyField EditorFields::*>(&binding->member)) {
      const HotkeyField& field = openingFields_->**hotkey;
      const auto picked = static_cast<std::size_t>(field.selection);
      return field.selection >= 0 && picked < openingActions_->size()
                 ? openingActions_->at(picked).name
                 : field.text;
    }
  }
  return row.caption != nullptr ? row.caption : "";
}

void MainWindow::CreateControls() {
  for (const ControlRow* row : CreationOrder()) {
    const std::wstring caption = Widen(FirstText(*row));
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
    // Made where it stands, so that the first layout at this DPI moves nothing; a hotkey box
    // gets the room for its open list once its font and field height are set, each of which
    // would size that list again.
    const RECT place = ControlPlace(*row, dpi_);
    const RECT made = PixelRect(form1::ClientTwips(*row), dpi_);
    HWND control = CreateWindowExW(
        exStyle, windowClass, caption.c_str(), style, made.left, made.top, made.right - made.left,
        made.bottom - made.top, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(form1::ControlId(*row))), instance_, nullptr);
    controls_.at(static_cast<std::size_t>(form1::ControlId(*row) - form1::kFirstControlId)) =
        control;
    // The font while the control is new: set later, it costs a control its layout again, and a
    // hotkey box its list as well.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (row->kind == Kind::Frame) {
      PaintOwnFrame(control);
    }
    if (row->kind == Kind::Hotkey) {
      FitHotkeyField(control, TwipsToPixels(row->height, dpi_));
      SetWindowPos(control, nullptr, 0, 0, place.right - place.left, place.bottom - place.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The field tells typing from deleting, which completes nothing.
      COMBOBOXINFO parts{};
      parts.cbSize = sizeof(parts);
      if (GetComboBoxInfo(control, &parts) != FALSE && parts.hwndItem != nullptr) {
        PutProcedureFirst(parts.hwndItem, &MainWindow::HotkeyFieldProc);
      }
    }
  }
  // A tool may ask a named control for its accessible object before the window (a focus event,
  // an inspector over it): the control then asks the window for the names first. Its class's own
  // procedure stays behind, so nothing is kept per control.
  for (const form1::AccessibleName& named : form1::AccessibleNames()) {
    if (form1::FindControl(named.control)->kind != Kind::Swatch) {
      SetWindowLongPtrW(Control(named.control), GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&MainWindow::NamedControlProc));
    }
  }
  // No more may be typed than a load reads back; a name picked from a list shows whole.
  for (const form1::LengthLimit& limit : form1::LengthLimits()) {
    const ControlRow* row = form1::FindControl(limit.control);
    SendMessageW(Control(limit.control), row->kind == Kind::Hotkey ? CB_LIMITTEXT : EM_SETLIMITTEXT,
                 static_cast<WPARAM>(limit.characters), 0);
  }
}

MainWindow* MainWindow::OwnerOf(HWND control) {
  return reinterpret_cast<MainWindow*>(
      GetWindowLongPtrW(GetAncestor(control, GA_ROOT), GWLP_USERDATA));
}

LRESULT CALLBACK MainWindow::NamedControlProc(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_GETOBJECT) {
    if (MainWindow* owner = OwnerOf(control)) {
      owner->GiveNames();
    }
  }
  return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(control, GCLP_WNDPROC)),
                         control, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::HotkeyFieldProc(HWND field, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_GETOBJECT) {
    if (MainWindow* owner = OwnerOf(field)) {
      owner->GiveNames();
    }
  }
  if (message == WM_CHAR && wParam >= L' ' && wParam != 0x7F) {
    // The field announces the change while it handles the character (CBN_EDITUPDATE). Its box
    // stands in the main window, whose user data is the window.
    auto* owner = reinterpret_cast<MainWindow*>(
        GetWindowLongPtrW(GetParent(GetParent(field)), GWLP_USERDATA));
    if (owner != nullptr) {
      owner->typingInto_ = field;
      const LRESULT result = CallOwnProcedure(field, message, wParam, lParam);
      owner->typingInto_ = nullptr;
      return result;
    }
  }
  return CallOwnProcedure(field, message, wParam, lParam);
}

void MainWindow::LayOut(int dpi) {
  // At the DPI the controls were made at, they have their font and places already.
  if (dpi != placedDpi_) {
    dpi_ = dpi;
    HFONT old = font_;
    font_ = CreateWindowFont(dpi);
    PlaceControls(dpi);
    if (old != nullptr) {
      DeleteObject(old);
    }
  }
  SizeWindow(dpi);
  FitHotkeyLists(dpi);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::PlaceControls(int dpi) {
  for (const ControlRow& row : form1::Controls()) {
    HWND control = Control(row.name);
    const RECT place = ControlPlace(row, dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (row.kind == Kind::Hotkey) {
      // The field first: its open list then takes what the place leaves below it, as when made.
      FitHotkeyField(control, TwipsToPixels(row.height, dpi));
    }
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  placedDpi_ = dpi;
}

void MainWindow::SizeWindow(int dpi) {
  FitClientArea(hwnd_, TwipsToPixels(form1::kClientWidth, dpi),
                TwipsToPixels(form1::kClientHeight, dpi), dpi);
}

// The open list of a hotkey box is wide enough for the longest name.
void MainWindow::FitHotkeyLists(int dpi) {
  const Editor* editor = controller().editor();
  if (editor == nullptr) {
    return;
  }
  const int width = HotkeyListWidth(hwnd_, font_, editor->actions(), dpi);
  for (const ControlRow& row : form1::Controls()) {
    if (row.kind == Kind::Hotkey) {
      SendMessageW(Control(row.name), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
    }
  }
}

void MainWindow::FillHotkeyLists(const ActionList& actions) {
  filling_ = true;
  const HotkeyNames names = HotkeyListNames(actions);
  for (const ControlRow& row : form1::Controls()) {
    if (row.kind == Kind::Hotkey) {
      FillHotkeyList(Control(row.name), names);
    }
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
  if (row == nullptr || hwnd_ == nullptr) {
    return nullptr;
  }
  return controls_.at(static_cast<std::size_t>(form1::ControlId(*row) - form1::kFirstControlId));
}

HWND MainWindow::About() const { return OpenAboutWindow(); }

void MainWindow::ShowFields(const EditorFields& fields) {
  // A text, check or hotkey box that shows its value already is left alone: each change is
  // drawn, and under Wine each drawing is asked of its server, while the controls are made
  // showing the first load.
  filling_ = true;
  for (const Binding& row : form1::Bindings()) {
    HWND control = Control(row.control);
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     const std::wstring shown = Widen(fields.*text);
                     if (WindowText(control) != shown) {
                       SetWindowTextW(control, shown.c_str());
                     }
                   },
                   [&](int EditorFields::*check) {
                     const WPARAM state = fields.*check == 1 ? BST_CHECKED : BST_UNCHECKED;
                     if (static_cast<WPARAM>(SendMessageW(control, BM_GETCHECK, 0, 0)) != state) {
                       SendMessageW(control, BM_SETCHECK, state, 0);
                     }
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     ShowHotkey(control, fields.*hotkey);
                     keptValues_[row.control] = (fields.*hotkey).keptValue;
                   },
                   [&](SwatchIndex swatch) {
                     const SwatchColour colour = fields.Command8.at(swatch.index);
                     ShowSwatch(swatch.index, colour);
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
      HandleClick(*this, *item);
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
  if (row->kind == Kind::Hotkey && code == CBN_EDITUPDATE) {
    OnHotkeyUpdated(control);
    return;
  }
  if (row->kind == Kind::Hotkey && code == CBN_EDITCHANGE) {
    OnHotkeyEdited(control);
    return;
  }
  if (code != BN_CLICKED) {
    return;
  }
  HandleClick(*this, *row);
}

void MainWindow::OnHotkeyEdited(HWND combo) {
  filling_ = true;
  DropHotkeySelection(combo);
  filling_ = false;
}

void MainWindow::OnHotkeyUpdated(HWND combo) {
  // Only a character typed into the field completes; a deletion completes nothing.
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof(parts);
  const Editor* editor = controller().editor();
  if (editor == nullptr || GetComboBoxInfo(combo, &parts) == FALSE ||
      parts.hwndItem != typingInto_) {
    return;
  }
  filling_ = true;
  CompleteHotkeyTyping(combo, editor->actions());
  filling_ = false;
}

void MainWindow::DrawSwatch(const DRAWITEMSTRUCT& item) const {
  const ControlRow* row = form1::FindControlById(static_cast<int>(item.CtlID));
  if (row == nullptr || row->kind != Kind::Swatch) {
    return;
  }
  win::DrawSwatch(item, swatches_.at(*form1::SwatchIndexOf(*row)));
}

void MainWindow::ShowSwatch(std::size_t index, SwatchColour colour) {
  swatches_.at(index) = colour & 0x00FFFFFFU;
  const char* name = form1::FindSwatch(index)->name;
  HWND swatch = Control(name);
  // The swatch draws no text: its text is its name, which says its colour.
  SetWindowTextW(swatch,
                 Widen(NameWithColour(AccessibleNameOf(name), swatches_.at(index))).c_str());
  InvalidateRect(swatch, nullptr, TRUE);
}

void MainWindow::GiveNames() {
  // A tool may ask while the window is still being made, before its controls are.
  if (named_ || Control(form1::FocusOrder().front()->name) == nullptr) {
    return;
  }
  named_ = true;
  std::vector<ControlName> names;
  for (const form1::AccessibleName& row : form1::AccessibleNames()) {
    const ControlRow* control = form1::FindControl(row.control);
    if (control->kind == Kind::Swatch) {
      continue;  // named by its text
    }
    HWND hwnd = Control(row.control);
    const std::wstring name = Widen(row.name);
    names.push_back({hwnd, name});
    // A hotkey box's text field has the focus on the box's behalf: a reader names it alike.
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof(parts);
    if (control->kind == Kind::Hotkey && GetComboBoxInfo(hwnd, &parts) != FALSE &&
        parts.hwndItem != nullptr) {
      names.push_back({parts.hwndItem, name});
    }
  }
  NameControls(names);
}

void MainWindow::OpenAbout() { win::OpenAbout(instance_, prompts(), tools_); }

void MainWindow::Exit() {
  // Ends the message loop at once: no window is asked to close, so nothing is saved or asked.
  exitRequested_ = true;
  PostQuitMessage(0);
}

}  // namespace zorvia::win
