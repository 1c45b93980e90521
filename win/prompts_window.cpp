#include "win/prompts_window.hpp"

#include <algorithm>
#include <array>
#include <cwchar>
#include <vector>

#include "win/dpi.hpp"
#include "win/wide_text.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>
// The dialogs' headers need windows.h first.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace zorvia::win {
namespace {

// The dialogs' libraries (ole32, shell32, comdlg32) are loaded when a dialog is first wanted, not
// with the program: under Wine, loading them at start-up costs a third of its time and memory.
// Null where the system lacks the call.
template <typename Call>
Call Late(const wchar_t* library, const char* name) {
  return SystemCall<Call>(library, name);
}

constexpr const wchar_t* kOle32 = L"ole32.dll";
constexpr const wchar_t* kShell32 = L"shell32.dll";

void FreeTaskMemory(void* memory) {
  if (const auto free = Late<decltype(&CoTaskMemFree)>(kOle32, "CoTaskMemFree")) {
    free(memory);
  }
}

// What the folder dialog of Windows Vista and later gave: nothing chosen when it was cancelled,
// and not available at all where the system has none.
struct FolderAnswer {
  bool available = false;
  std::optional<std::string> folder;
};

FolderAnswer PickFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
  IFileOpenDialog* dialog = nullptr;
  const auto create = Late<decltype(&CoCreateInstance)>(kOle32, "CoCreateInstance");
  if (create == nullptr ||
      FAILED(create(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return {};
  }
  FolderAnswer answer{true, std::nullopt};
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  IShellItem* opening = nullptr;
  const auto itemOf =
      Late<decltype(&SHCreateItemFromParsingName)>(kShell32, "SHCreateItemFromParsingName");
  if (itemOf != nullptr && SUCCEEDED(itemOf(start.c_str(), nullptr, IID_PPV_ARGS(&opening)))) {
    dialog->SetFolder(opening);
    opening->Release();
  }
  IShellItem* chosen = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&chosen))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      answer.folder = Narrow(path);
      FreeTaskMemory(path);
    }
    chosen->Release();
  }
  dialog->Release();
  return answer;
}

// The older folder dialog opens on the folder it is given once it is ready.
int CALLBACK BrowseStarted(HWND dialog, UINT message, LPARAM /*param*/, LPARAM start) {
  if (message == BFFM_INITIALIZED) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::wstring& title,
                                           const std::wstring& start) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &BrowseStarted;
  browse.lParam = reinterpret_cast<LPARAM>(start.c_str());
  const auto browseFor = Late<decltype(&SHBrowseForFolderW)>(kShell32, "SHBrowseForFolderW");
  const auto pathOf = Late<decltype(&SHGetPathFromIDListW)>(kShell32, "SHGetPathFromIDListW");
  PIDLIST_ABSOLUTE item = browseFor != nullptr && pathOf != nullptr ? browseFor(&browse) : nullptr;
  if (item == nullptr) {
    return std::nullopt;
  }
  std::array<wchar_t, MAX_PATH> path{};
  const bool found = pathOf(item, path.data()) != FALSE;
  FreeTaskMemory(item);
  if (!found) {
    return std::nullopt;
  }
  return Narrow(std::wstring(path.data()));
}

}  // namespace

void SystemPrompts::ShowMessage(HWND owner, const Message& message) {
  MessageBoxW(owner, Widen(message.Text("\r\n")).c_str(), Widen(message.title).c_str(), MB_OK);
}

std::optional<SwatchColour> SystemPrompts::PickColour(HWND owner, SwatchColour initial) {
  // The dialog's sixteen custom colours live as long as the program, as the dialog expects.
  static std::array<COLORREF, 16> custom{};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = owner;
  choose.rgbResult = initial;  // COLORREF is 0x00BBGGRR as well
  choose.lpCustColors = custom.data();
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  const auto chooseColour = Late<decltype(&ChooseColorW)>(L"comdlg32.dll", "ChooseColorW");
  if (chooseColour == nullptr || chooseColour(&choose) == FALSE) {
    return std::nullopt;
  }
  return static_cast<SwatchColour>(choose.rgbResult & 0x00FFFFFFU);
}

namespace {

// One task dialog for `choice`: the index of the button pressed, the last for Esc.
std::size_t AskInTaskDialog(HWND owner, const Choice& choice) {
  const std::wstring title = Widen(choice.message.title);
  const std::wstring text = Widen(choice.message.Text("\r\n"));
  constexpr int kFirst = 100;
  std::vector<std::wstring> captions;
  for (const std::string& caption : choice.buttons) {
    captions.push_back(Widen(caption));
  }
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    buttons.push_back({kFirst + static_cast<int>(i), captions[i].c_str()});
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  // Esc and the close button give IDCANCEL, which stands for the last button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  if (choice.listed > 0) {
    // Listed answers (folders) stand one above the other as command links; so do the rest then.
    // A command link shows what follows a line break in its caption as its note.
    config.dwFlags |= TDF_USE_COMMAND_LINKS;
  }
  config.pszWindowTitle = title.c_str();
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = kFirst;
  int pressed = 0;
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    // No task dialog to be had: OK and Cancel, or Yes, No and Cancel, stand for the two or three
    // buttons of the row that the text names. A listed answer is left out: the folder dialog
    // behind the row's first button reaches any folder listed.
    const std::size_t first = choice.listed < choice.buttons.size() ? choice.listed : 0;
    const std::size_t last = choice.buttons.size() - 1;
    if (last - first < 2) {
      return MessageBoxW(owner, text.c_str(), title.c_str(), MB_OKCANCEL) == IDOK ? first : last;
    }
    switch (MessageBoxW(owner, text.c_str(), title.c_str(), MB_YESNOCANCEL)) {
      case IDYES:
        return first;
      case IDNO:
        return first + 1;
      default:
        return last;
    }
  }
  const auto index = static_cast<std::size_t>(pressed - kFirst);
  return pressed >= kFirst && index < choice.buttons.size() ? index : choice.buttons.size() - 1;
}

}  // namespace

std::size_t PageCount(const Choice& choice) {
  return choice.listed <= kListedPerPage ? 1
                                         : (choice.listed + kListedPerPage - 1) / kListedPerPage;
}

ChoicePage PageOf(const Choice& choice, std::size_t page) {
  ChoicePage shown{{choice.message, {}, 0}, {}};
  const std::size_t first = std::min(page * kListedPerPage, choice.listed);
  const std::size_t end = std::min(first + kListedPerPage, choice.listed);
  for (std::size_t i = first; i < end; ++i) {
    shown.choice.buttons.push_back(choice.buttons[i]);
    shown.answers.push_back(i);
  }
  if (PageCount(choice) > 1) {
    shown.choice.buttons.emplace_back("More...");
    shown.answers.push_back(kNextPage);
  }
  shown.choice.listed = shown.answers.size();
  for (std::size_t i = choice.listed; i < choice.buttons.size(); ++i) {
    shown.choice.buttons.push_back(choice.buttons[i]);
    shown.answers.push_back(i);
  }
  return shown;
}

std::size_t SystemPrompts::Choose(HWND owner, const Choice& choice) {
  if (choice.buttons.empty()) {
    return 0;
  }
  for (std::size_t page = 0;; page = (page + 1) % PageCount(choice)) {
    const ChoicePage shown = PageOf(choice, page);
    const std::size_t answer = shown.answers.at(AskInTaskDialog(owner, shown.choice));
    if (answer != kNextPage) {
      return answer;
    }
  }
}

std::optional<std::string> SystemPrompts::ChooseFolder(HWND owner, const std::string& title,
                                                       const std::string& start) {
  // Both folder dialogs need COM on this thread; where it is set up already, it stays so.
  const auto setUp = Late<decltype(&CoInitializeEx)>(kOle32, "CoInitializeEx");
  const HRESULT com =
      setUp != nullptr ? setUp(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) : E_FAIL;
  const std::wstring wideTitle = Widen(title);
  const std::wstring wideStart = Widen(start);
  FolderAnswer answer = PickFolder(owner, wideTitle, wideStart);
  if (!answer.available) {
    answer.folder = BrowseForFolder(owner, wideTitle, wideStart);
  }
  if (SUCCEEDED(com)) {
    if (const auto stop = Late<decltype(&CoUninitialize)>(kOle32, "CoUninitialize")) {
      stop();
    }
  }
  return answer.folder;
}

}  // namespace zorvia::win
