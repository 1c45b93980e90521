#include "win/painting.hpp"

#include <algorithm>
#include <string>

#include "editor/twips.hpp"
#include "win/window_procedure.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// The theme headers need windows.h first.
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

namespace zorvia::win {
namespace {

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

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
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
    default:
      break;
  }
  return CallOwnProcedure(frame, message, wParam, lParam);
}

}  // namespace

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

void PaintOwnFrame(HWND frame) { PutProcedureFirst(frame, &FrameProc); }

void DrawSwatch(const DRAWITEMSTRUCT& item, SwatchColour colour) {
  RECT face = item.rcItem;
  HBRUSH brush = CreateSolidBrush(colour);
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

}  // namespace zorvia::win
