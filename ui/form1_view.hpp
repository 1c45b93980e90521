#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "core/game_paths.hpp"
#include "editor/form1_controller.hpp"
#include "editor/form1_layout.hpp"
#include "editor/message.hpp"
#include "ui/prompts_view.hpp"

namespace zorvia {

class ActionNames;
class HotkeyBox;
class SwatchButton;

// The main window: every setting of zorvia.ini as a control of its own, in eight frames, with
// the save, revert, exit and about commands. Its controls hold the editor's state; its controller
// runs start-up and every command.
class Form1 : public QMainWindow, public Form1Window<QWidget*> {
  Q_OBJECT

 public:
  // Builds the window and runs start-up in `gameDirectory`: the three paths, both catalogues,
  // the hotkey lists and the first load of the settings. A catalogue that cannot be read gives
  // its error and no window.
  [[nodiscard]] static Result<std::unique_ptr<Form1>> Load(Prompts& prompts,
                                                           const std::string& gameDirectory);

  // The window with its design-time contents and no start-up run.
  explicit Form1(Prompts& prompts, QWidget* parent = nullptr);

  void ShowFields(const EditorFields& fields) override;
  [[nodiscard]] EditorFields ReadFields() const override;

  [[nodiscard]] const GamePaths& paths() const { return controller().editor()->paths(); }

 protected:
  // Activation tells the controller, as the game may have written the file meanwhile.
  bool event(QEvent* event) override;

 private:
  void CreateMenus();
  void CreateControls();
  [[nodiscard]] QWidget* MakeControl(const form1::ControlRow& row, QWidget* parent);
  void LinkLabels();
  void SetTabOrder();
  void ConnectHandlers();
  void FillHotkeyLists(const ActionList& actions);
  // A control by its name in the window's tables.
  [[nodiscard]] QWidget* Control(std::string_view name) const { return controls_.at(name); }
  // Gives the window its icon; once it has first painted (event).
  void GiveIcon();

  // The rest of the view the controller works on.
  void ShowSwatch(std::size_t index, SwatchColour colour) override;
  [[nodiscard]] Status Open(const ActionList& actions, const EditorFields& fields) override;
  void OpenAbout() override;
  void Exit() override;
  [[nodiscard]] QWidget* BoxOwner() override;

  std::array<SwatchButton*, 7> Command8_{};
  ActionNames* hotkeyNames_ = nullptr;  // the list every hotkey box shows
  // Kept as they are made, by their names in the tables, which live as long as the program: a
  // search of the window's hundreds of children for each name is a noticeable part of start-up.
  std::unordered_map<std::string_view, QWidget*> controls_;
  std::unordered_map<std::string_view, QAction*> commands_;
  std::vector<HotkeyBox*> hotkeyBoxes_;
  bool iconGiven_ = false;
  QTimer iconTimer_;
};

// Start-up as the program runs it, with its failure report and the offer of the game folders
// found in the usual places of `places` or another one (Form1Controller::Start): the window, not
// yet shown, or none when start-up failed or the player closed.
[[nodiscard]] std::unique_ptr<Form1> StartEditor(Prompts& prompts,
                                                 const std::optional<std::string>& gameDirectory,
                                                 const GameSearchEnvironment& places,
                                                 std::ostream& err);

}  // namespace zorvia
