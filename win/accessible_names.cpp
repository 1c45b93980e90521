#include "win/accessible_names.hpp"

#include "win/dpi.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// The GUIDs of oleacc.h are defined here, so that nothing is imported from oleacc.dll.
#include <initguid.h>
#include <oleacc.h>

namespace zorvia::win {
namespace {

constexpr const wchar_t* kOle32 = L"ole32.dll";

bool SystemReaderRunning() {
  BOOL running = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) != FALSE && running != FALSE;
}

void SystemNameControls(std::span<const ControlName> names) {
  const auto setUp = SystemCall<decltype(&CoInitializeEx)>(kOle32, "CoInitializeEx");
  const auto create = SystemCall<decltype(&CoCreateInstance)>(kOle32, "CoCreateInstance");
  if (setUp == nullptr || create == nullptr) {
    return;
  }
  // Where COM is set up on this thread already, it stays so.
  const HRESULT com = setUp(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IAccPropServices* service = nullptr;
  if (SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                       reinterpret_cast<void**>(&service)))) {
    // The system keeps the annotation with the window; the service need not stay.
    for (const ControlName& row : names) {
      service->SetHwndPropStr(row.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                              PROPID_ACC_NAME, row.name.c_str());
    }
    service->Release();
  }
  if (SUCCEEDED(com)) {
    if (const auto stop = SystemCall<decltype(&CoUninitialize)>(kOle32, "CoUninitialize")) {
      stop();
    }
  }
}

// NOLINTNEXTLINE: the one seam the system's side goes through
AssistiveTechnology g_technology = SystemAssistiveTechnology();

}  // namespace

AssistiveTechnology SystemAssistiveTechnology() {
  return {&SystemReaderRunning, &SystemNameControls};
}

AssistiveTechnology SetAssistiveTechnology(AssistiveTechnology technology) {
  const AssistiveTechnology previous = g_technology;
  g_technology = technology;
  return previous;
}

void NameControls(std::span<const ControlName> names) { g_technology.nameControls(names); }

bool NamesWanted() { return g_technology.readerRunning(); }

bool NamesAskedFor(UINT message, WPARAM wParam) {
  return message == WM_GETOBJECT ||
         (message == WM_SETTINGCHANGE && wParam == SPI_SETSCREENREADER && NamesWanted());
}

}  // namespace zorvia::win
