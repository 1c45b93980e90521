#pragma once

#include <QMainWindow>
#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "core/game_paths.hpp"
#include "editor/editor.hpp"
#include "editor/form1_layout.hpp"
#include "ui/prompts.hpp"

class QAction;

namespace zorvia {

class SwatchButton;

// The main window: every setting of zorvia.ini as a control of its own, in eight frames, with
// the save, revert, exit and about commands. Its controls hold the editor's state.
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs start-up in `gameDirectory`: the three paths, both catalogues,
  // the hotkey lists and the first load of the settings. A catalogue that cannot be read gives
  // its error and no window.
  [[nodiscard]] static Result<std::unique_ptr<Form1>> Load(Prompts& prompts,
                                                           const std::string& gameDirectory);

  // The window with its design-time contents and no start-up run.
  explicit Form1(Prompts& prompts, QWidget* parent = nullptr);

  // Copies every member into its control, with no handler run.
  void ShowFields(const EditorFields& fields);
  // The members as the controls hold them now.
  [[nodiscard]] EditorFields ReadFields() const;

  [[nodiscard]] const GamePaths& paths() const { return editor_->paths(); }

 private:
  void CreateControls();
  void CreateMenus();
  void ConnectHandlers();
  [[nodiscard]] Status StartUp(const std::string& gameDirectory);
  void FillHotkeyLists();

  // Runs the command of a menu item or of the "Save Changes" and "Revert to Saved Values"
  // buttons.
  void Run(form1::Command command);

  // The event handlers.
  void Command3_Click();      // "Save Changes", and File > "Save"
  void Command2_Click();      // "Revert to Saved Values", and File > "Revert to Saved"
  void MenuFileExit_Click();  // ends the program at once
  void MenuAbout_Click();
  void Help_Click(const form1::HelpRow& help);  // a "More Information" button
  void Command8_Click(std::size_t index);

  Prompts& prompts_;
  std::optional<Editor> editor_;  // set by start-up
  std::array<SwatchButton*, 7> Command8_{};
};

// Runs the editor in `gameDirectory`: start-up, then the window until the program ends. A failed
// start-up is shown in a message box and written to `err`, and gives 1 without a window.
int RunEditor(Prompts& prompts, const std::string& gameDirectory, std::ostream& err);

// The same in the process's current directory.
int RunEditor(Prompts& prompts, std::ostream& err);

}  // namespace zorvia
