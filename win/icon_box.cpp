#include "win/icon_box.hpp"

#include <algorithm>
#include <map>

#include "editor/twips.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <commctrl.h>

namespace zorvia::win {
namespace {

struct Edges {
  int left, top, right, bottom;
};

// What the box leaves around a picture of `side` pixels; an odd pixel goes right and below.
Edges EdgesOf(int width, int height, int side) {
  const int wide = std::max(0, width - side);
  const int tall = std::max(0, height - side);
  return {wide / 2, tall / 2, wide - wide / 2, tall - tall / 2};
}

// The sunken edge as the system draws its 2-pixel one: an outer line (shadow above and left,
// highlight below and right) and an inner one (dark shadow, light), each as many pixels wide as
// the edge's halves.
void PaintEdge(HWND box, HDC dc, int side) {
  RECT whole{};
  GetWindowRect(box, &whole);
  const int width = whole.right - whole.left;
  const int height = whole.bottom - whole.top;
  const Edges edges = EdgesOf(width, height, side);
  const int rings = std::max({edges.left, edges.top, edges.right, edges.bottom});
  for (int ring = 0; ring < rings; ++ring) {
    RECT line{std::min(ring, edges.left), std::min(ring, edges.top),
              width - std::min(ring, edges.right), height - std::min(ring, edges.bottom)};
    const struct {
      int edge;
      UINT flag;
    } sides[] = {{edges.left, BF_LEFT},
                 {edges.top, BF_TOP},
                 {edges.right, BF_RIGHT},
                 {edges.bottom, BF_BOTTOM}};
    for (const auto& part : sides) {
      if (ring < part.edge) {
        const UINT kind = ring < (part.edge + 1) / 2 ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
        DrawEdge(dc, &line, kind, part.flag);
      }
    }
  }
}

LRESULT CALLBACK EdgeProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                          DWORD_PTR side) {
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT& rect = wParam != FALSE ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                   : *reinterpret_cast<RECT*>(lParam);
      const Edges edges =
          EdgesOf(rect.right - rect.left, rect.bottom - rect.top, static_cast<int>(side));
      rect.left += edges.left;
      rect.top += edges.top;
      rect.right -= edges.right;
      rect.bottom -= edges.bottom;
      return 0;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(box);
      PaintEdge(box, dc, static_cast<int>(side));
      ReleaseDC(box, dc);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, &EdgeProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

int IconSideForDpi(int side, int dpi) { return MulDiv(side, dpi, kBaseDpi); }

HICON ProgramIcon(HINSTANCE instance, int side) {
  static std::map<int, HICON> loaded;  // NOLINT: the program's icons, one a size
  HICON& icon = loaded[side];
  if (icon == nullptr) {
    icon = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON, side, side, 0));
  }
  return icon;
}

void FrameIconBox(HWND box, int side) {
  SetWindowSubclass(box, &EdgeProc, 0, static_cast<DWORD_PTR>(side));
  SetWindowPos(box, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace zorvia::win
