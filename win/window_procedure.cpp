#include "win/window_procedure.hpp"

namespace zorvia::win {

void PutProcedureFirst(HWND control, WNDPROC procedure) {
  // Kept first: a message that arrives while the procedure is being swapped finds it there.
  SetWindowLongPtrW(control, GWLP_USERDATA, GetWindowLongPtrW(control, GWLP_WNDPROC));
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

LRESULT CallOwnProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_USERDATA)),
                         control, message, wParam, lParam);
}

}  // namespace zorvia::win
