#include "bench/windows/first_idle.hpp"

#include <windows.h>

namespace zorvia::bench {
namespace {

bool g_shown = false;  // NOLINT: what the one timer's walk over the windows found

BOOL CALLBACK NoteVisible(HWND window, LPARAM /*unused*/) {
  if (IsWindowVisible(window) != FALSE) {
    g_shown = true;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK OnTimer(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
  g_shown = false;
  EnumThreadWindows(GetCurrentThreadId(), NoteVisible, 0);
  if (g_shown && HIWORD(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_INPUT)) == 0) {
    ExitProcess(0);
  }
}

}  // namespace

void EndAtFirstIdleAfterPaint() { SetTimer(nullptr, 0, USER_TIMER_MINIMUM, OnTimer); }

}  // namespace zorvia::bench
