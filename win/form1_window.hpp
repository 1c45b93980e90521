#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "editor/form1_controller.hpp"
#include "editor/form1_layout.hpp"
#include "editor/message.hpp"
#include "platform/system_info.hpp"
#include "win/prompts_window.hpp"

// After our headers: windows.h defines macros that clash with names of ours.
#include <windows.h>

namespace zorvia::win {

// The main window, Form1: every setting of zorvia.ini as a Windows control of its own, built
// from the shared control table, with the menu bar and the About dialog. The controls hold the
// editor's state; the controller runs start-up and every command.
class MainWindow final : public Form1Window<HWND> {
 public:
  // Builds the window (not yet shown) and runs start-up in `gameDirectory`. A catalogue that
  // cannot be read gives its error and no window. `prompts` and `tools` must outlive the window.
  [[nodiscard]] static Result<std::unique_ptr<MainWindow>> Create(HINSTANCE instance,
                                                                  Prompts& prompts,
                                                                  const sysinfo::Tools& tools,
                                                                  const std::string& gameDirectory);

  // No window yet: start-up makes it.
  MainWindow(HINSTANCE instance, Prompts& prompts, const sysinfo::Tools& tools);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  MainWindow(MainWindow&&) = delete;
  MainWindow& operator=(MainWindow&&) = delete;
  ~MainWindow() override;

  // Shows the window with the focus on the first control of the tab order.
  void Show(int showCommand);

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // A control by its name in the shared table; null when there is none.
  [[nodiscard]] HWND Control(std::string_view name) const;
  // The About dialog while it is open, else null.
  [[nodiscard]] HWND About() const;
  [[nodiscard]] int dpi() const { return dpi_; }

  void ShowFields(const EditorFields& fields) override;
  [[nodiscard]] EditorFields ReadFields() const override;

  // True once File > Exit has asked the program to end.
  [[nodiscard]] bool exitRequested() const { return exitRequested_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  [[nodiscard]] std::string FirstText(const form1::ControlRow& row) const;
  void CreateControls();
  void CreateMenus();
  void FillHotkeyLists(const ActionList& actions);
  // Lays the window out at `dpi`: its font and controls, its size, the hotkey lists' width.
  void LayOut(int dpi);
  void PlaceControls(int dpi);
  void SizeWindow(int dpi);
  void FitHotkeyLists(int dpi);
  void OnCommand(int id, int code, HWND control);
  void OnHotkeyEdited(HWND combo);
  void OnHotkeyUpdated(HWND combo);
  static LRESULT CALLBACK HotkeyFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wParam,
                                           LPARAM lParam);
  // The window of `control` (a control of it or a hotkey box's text field), or null.
  static MainWindow* OwnerOf(HWND control);
  void DrawSwatch(const DRAWITEMSTRUCT& item) const;
  // Gives the controls their names for screen readers, once.
  void GiveNames();

  // The rest of the view the controller works on.
  void ShowSwatch(std::size_t index, SwatchColour colour) override;
  [[nodiscard]] Status Open(const ActionList& actions, const EditorFields& fields) override;
  void OpenAbout() override;
  void Exit() override;
  [[nodiscard]] HWND BoxOwner() override { return hwnd_; }

  // While the window is made: the actions and fields its controls are made showing.
  const ActionList* openingActions_ = nullptr;
  const EditorFields* openingFields_ = nullptr;
  HINSTANCE instance_;
  sysinfo::Tools tools_;
  HWND hwnd_ = nullptr;  // null until start-up has made the window: boxes have no owner then
  HFONT font_ = nullptr;
  int dpi_ = 96;
  int placedDpi_ = 0;          // the DPI the controls stand at: made there, or placed there since
  bool filling_ = false;       // copying the state into the controls: no handler is to run
  HWND typingInto_ = nullptr;  // the hotkey field a character is being typed into, if any
  bool exitRequested_ = false;
  bool named_ = false;  // the controls have their names for screen readers
  HWND lastFocus_ = nullptr;
  std::map<std::string, std::string, std::less<>> keptValues_;  // per hotkey box
  std::array<SwatchColour, 7> swatches_{};
  // Each control's handle by its row, kept as it is made: looking one up by its number asks the
  // system for the whole list of children each time.
  std::vector<HWND> controls_ = std::vector<HWND>(form1::Controls().size());
};

}  // namespace zorvia::win
