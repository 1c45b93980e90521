#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "editor/editor.hpp"
#include "editor/form1_layout.hpp"
#include "platform/system_info.hpp"
#include "win/win_prompts.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The main window, Form1: every setting of zorvia.ini as a Windows control of its own, built
// from the shared control table, with the menu bar and the About dialog. The controls hold the
// editor's state.
class MainWindow {
 public:
  // Builds the window (not yet shown) and runs start-up in `gameDirectory`. A catalogue that
  // cannot be read gives its error and no window. `prompts` and `tools` must outlive the window.
  [[nodiscard]] static Result<std::unique_ptr<MainWindow>> Create(HINSTANCE instance,
                                                                  Prompts& prompts,
                                                                  const sysinfo::Tools& tools,
                                                                  const std::string& gameDirectory);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  MainWindow(MainWindow&&) = delete;
  MainWindow& operator=(MainWindow&&) = delete;
  ~MainWindow();

  // Shows the window with the focus on the first control of the tab order.
  void Show(int showCommand);

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // A control by its name in the shared table; null when there is none.
  [[nodiscard]] HWND Control(std::string_view name) const;
  // The About dialog while it is open, else null.
  [[nodiscard]] HWND About() const;
  [[nodiscard]] int dpi() const { return dpi_; }

  // Copies every member into its control, with no handler run.
  void ShowFields(const EditorFields& fields);
  // The members as the controls hold them now.
  [[nodiscard]] EditorFields ReadFields() const;

  // True once File > Exit has asked the program to end.
  [[nodiscard]] bool exitRequested() const { return exitRequested_; }

 private:
  MainWindow(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void CreateMenus();
  void FillHotkeyLists();
  void LayOut(int dpi);
  void OnCommand(int id, int code, HWND control);
  // The commands that menu items and push buttons share.
  void Run(form1::Command command);
  void OnHotkeyEdited(HWND combo);
  void DrawSwatch(const DRAWITEMSTRUCT& item) const;

  // The event handlers.
  void Command3_Click();  // "Save Changes", and File > "Save"
  void Command2_Click();  // "Revert to Saved Values", and File > "Revert to Saved"
  void MenuFileExit_Click();
  void MenuAbout_Click();
  void Command8_Click(std::size_t index);

  HINSTANCE instance_;
  Prompts& prompts_;
  sysinfo::Tools tools_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  bool filling_ = false;  // copying the state into the controls: no handler is to run
  bool exitRequested_ = false;
  HWND lastFocus_ = nullptr;
  std::optional<Editor> editor_;
  std::map<std::string, std::string, std::less<>> keptValues_;  // per hotkey box
  std::array<SwatchColour, 7> swatches_{};
};

// Runs the editor in the process's current directory: start-up, then the window until the
// program ends; the status to exit with. A failed start-up is shown in a message box and written
// to `err`, and gives 1 without a window.
int RunEditor(HINSTANCE instance, Prompts& prompts, std::ostream& err);

// The same in `gameDirectory`.
int RunEditor(HINSTANCE instance, Prompts& prompts, const std::string& gameDirectory,
              std::ostream& err);

// The font of both windows at `dpi`: the system's message font face at a size where every
// caption fits its control. The caller deletes it.
[[nodiscard]] HFONT CreateWindowFont(int dpi);

// The About dialog. Opens the one instance beside the main window, or brings it to the front.
// It is owned by a hidden application window, so it has no taskbar button and the main window
// and it are peers. Returns its window.
HWND OpenAbout(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools);

// The About dialog while it is open, else null.
[[nodiscard]] HWND OpenAboutWindow();

// The program ends when its last window has closed: each window reports its opening and its
// end.
void NoteWindowOpened();
void NoteWindowClosed();

// Keys for the windows: Tab, Enter, Esc and access keys go to the window's controls. True when
// the message was taken.
bool TranslateWindowKeys(MSG& message);

}  // namespace zorvia::win
