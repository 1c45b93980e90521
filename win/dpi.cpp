#include "win/dpi.hpp"

#include "editor/twips.hpp"

namespace zorvia::win {
namespace {

// The newer calls, typed as the headers of their systems declare them.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);

constexpr const wchar_t* kUser32 = L"user32.dll";
constexpr const wchar_t* kShcore = L"shcore.dll";  // Windows 8.1 on
constexpr int kEffectiveDpi = 0;                   // MDT_EFFECTIVE_DPI of GetDpiForMonitor

ProcLookup g_lookup = &SystemProcLookup;  // NOLINT: the one seam every lookup goes through

template <typename Call>
Call Find(const wchar_t* library, const char* name) {
  // Through the untyped function pointer, which converts to any other function pointer.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(g_lookup(library, name)));
}

}  // namespace

FARPROC SystemProcLookup(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) {
    // Windows 7 without its loader update refuses the flag, and has no such DLL either.
    module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

ProcLookup SetProcLookup(ProcLookup lookup) {
  const ProcLookup previous = g_lookup;
  g_lookup = lookup;
  return previous;
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? dpi : kBaseDpi;
}

int WindowDpi(HWND window) {
  if (const auto call = Find<GetDpiForWindowCall>(kUser32, "GetDpiForWindow")) {
    const UINT dpi = call(window);
    if (dpi != 0) {
      return static_cast<int>(dpi);
    }
  }
  // Windows 8.1 and the first Windows 10 keep the DPI per monitor only.
  if (const auto call = Find<GetDpiForMonitorCall>(kShcore, "GetDpiForMonitor")) {
    UINT x = 0;
    UINT y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && SUCCEEDED(call(monitor, kEffectiveDpi, &x, &y)) && x != 0) {
      return static_cast<int>(x);
    }
  }
  return SystemDpi();
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
  const BOOL hasMenu = menu ? TRUE : FALSE;
  if (const auto call = Find<AdjustWindowRectExForDpiCall>(kUser32, "AdjustWindowRectExForDpi")) {
    return call(&rect, style, hasMenu, exStyle, static_cast<UINT>(dpi)) != FALSE;
  }
  return AdjustWindowRectEx(&rect, style, hasMenu, exStyle) != FALSE;
}

int SystemMetricForDpi(int index, int dpi) {
  if (const auto call = Find<GetSystemMetricsForDpiCall>(kUser32, "GetSystemMetricsForDpi")) {
    return call(index, static_cast<UINT>(dpi));
  }
  return GetSystemMetrics(index);
}

void FitClientArea(HWND window, int width, int height, int dpi, const POINT* origin) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  RECT frame{0, 0, width, height};
  AdjustWindowRectForDpi(frame, style, GetMenu(window) != nullptr, exStyle, dpi);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (origin == nullptr ? SWP_NOMOVE : 0U);
  const POINT at = origin != nullptr ? *origin : POINT{0, 0};
  SetWindowPos(window, nullptr, at.x + frame.left, at.y + frame.top, frame.right - frame.left,
               frame.bottom - frame.top, flags);

  // The frame the system draws, and a menu bar that takes more than one line, can differ from
  // the estimate: correct by what shows.
  RECT client{};
  GetClientRect(window, &client);
  POINT shown{0, 0};
  ClientToScreen(window, &shown);
  const int wider = width - client.right;
  const int taller = height - client.bottom;
  const int right = origin != nullptr ? at.x - shown.x : 0;
  const int down = origin != nullptr ? at.y - shown.y : 0;
  if (wider != 0 || taller != 0 || right != 0 || down != 0) {
    SetWindowPos(window, nullptr, at.x + frame.left + right, at.y + frame.top + down,
                 frame.right - frame.left + wider, frame.bottom - frame.top + taller, flags);
  }
}

void FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam,
                     const std::function<void(int dpi)>& layOut) {
  layOut(HIWORD(wParam));
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zorvia::win
