#include "bench/windows/first_idle.hpp"

#include <windows.h>

namespace zorvia::bench {
namespace {

BOOL CALLBACK NoteVisible(HWND window, LPARAM shown) {
  if (IsWindowVisible(window) != FALSE) {
    *reinterpret_cast<bool*>(shown) = true;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK OnTimer(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
  bool shown = false;
  EnumThreadWindows(GetCurrentThreadId(), NoteVisible, reinterpret_cast<LPARAM>(&shown));
  if (shown && HIWORD(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_INPUT)) == 0) {
    ExitProcess(0);
  }
}

}  // namespace

void EndAtFirstIdleAfterPaint() { SetTimer(nullptr, 0, USER_TIMER_MINIMUM, OnTimer); }

}  // namespace zorvia::bench
