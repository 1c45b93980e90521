#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "editor/editor.hpp"
#include "editor/form1_layout.hpp"
#include "editor/message.hpp"
#include "editor/prompts.hpp"
#include "platform/game_places.hpp"

namespace zorvia {

// What the controller asks of a front end's main window: its controls, which hold the editor's
// state, and the modal boxes and windows it opens. A box shown before the window is open (during
// start-up) is owned by no window.
class Form1View {
 public:
  Form1View() = default;
  Form1View(const Form1View&) = delete;
  Form1View& operator=(const Form1View&) = delete;
  Form1View(Form1View&&) = delete;
  Form1View& operator=(Form1View&&) = delete;
  virtual ~Form1View() = default;

  // The members as the controls hold them now.
  [[nodiscard]] virtual EditorFields ReadFields() const = 0;
  // Copies every member into its control, with no handler run.
  virtual void ShowFields(const EditorFields& fields) = 0;
  // Paints swatch element `index` in `colour`; no other control changes.
  virtual void ShowSwatch(std::size_t index, SwatchColour colour) = 0;

  // Start-up's part of the window, once the catalogues are read: the window made (not yet
  // shown) with its hotkey lists filled with `actions`, its controls made showing `fields` where
  // the toolkit can (ShowFields follows with the same fields). A window that cannot be made gives
  // its error.
  [[nodiscard]] virtual Status Open(const ActionList& actions, const EditorFields& fields) = 0;

  virtual void ShowMessage(const Message& message) = 0;
  // The index of the button of `choice` pressed; the last for Esc or the close button.
  [[nodiscard]] virtual std::size_t Choose(const Choice& choice) = 0;
  [[nodiscard]] virtual std::optional<SwatchColour> PickColour(SwatchColour initial) = 0;
  [[nodiscard]] virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                                const std::string& start) = 0;

  // Shows the one About dialog without blocking the window, or brings it to the front.
  virtual void OpenAbout() = 0;
  // Ends the program at once: no window is asked to close, nothing is saved or asked.
  virtual void Exit() = 0;
};

// The main window's behaviour, the same in every front end: start-up and its failure report,
// and every command. It owns the started editor and works on the window only through `view`.
class Form1Controller {
 public:
  explicit Form1Controller(Form1View& view) : view_(view) {}

  // Start-up in `gameDirectory`: both catalogues, the action list, the window and the first load
  // of the settings shown in it. A catalogue that cannot be read gives its error and leaves the
  // window as it was.
  [[nodiscard]] Status Load(const std::string& gameDirectory);

  // Start-up as the program runs it; true when the window is ready to be shown. Given a folder,
  // in that folder: a failure is shown and written to `err`. Given none, in the current
  // directory: while the catalogues are not found there, the failure (also written to `err`)
  // offers the game folders found in the usual places of `places` (searched once, when the
  // offer is first made) and to choose the game folder, and start-up runs again in each folder
  // chosen, until it succeeds or the player closes. A found folder that failed is not offered
  // again; nothing else of a folder that failed is kept for the next try.
  [[nodiscard]] bool Start(const std::optional<std::string>& gameDirectory,
                           const GameSearchEnvironment& places, std::ostream& err);

  // The started editor: the paths and the action list; null before start-up has succeeded.
  [[nodiscard]] const Editor* editor() const { return editor_ ? &*editor_ : nullptr; }

  // The commands. Save merges with what another program wrote since the load (Editor::Save),
  // asks when both changed a setting, shows the file's values it kept and says only what was not
  // saved; revert reads the file again over the fields (start-up and revert say when the file is
  // there but cannot be read); a colour pick keeps a confirmed colour
  // and changes nothing when cancelled.
  void Save();
  void Revert();
  void Exit();
  void About();
  void Help(const form1::HelpRow& help);
  void PickColour(std::size_t index);

  // The window has become active again: when the file changed meanwhile, the settings the
  // player has not touched show its new values. Nothing while a command of the window runs (its
  // boxes deactivate the window too), and nothing the first time, when the window is shown just
  // after start-up filled it from the file (a change made in between shows at the next
  // activation, and a save merges it anyway).
  void Activated();

 private:
  [[nodiscard]] Status Open(Editor editor, const EditorFields& fields);
  void Report(const Message& failure, std::ostream& err);
  // What the editor has to tell after a load or a save (Editor::TakeNotices), one box each.
  void ShowNotices();

  Form1View& view_;
  std::optional<Editor> editor_;
  bool busy_ = false;
  bool shown_ = false;  // the window has been activated since start-up filled it
};

// The window's event handlers, named after the events they handle: each hands its event to the
// controller. Both front ends' windows have them through Form1Window.
class Form1Handlers {
 public:
  explicit Form1Handlers(Form1Controller& controller) : controller_(controller) {}

  // "Save Changes", and File > "Save"
  void Command3_Click() { controller_.Save(); }
  // "Revert to Saved Values", and File > "Revert to Saved"
  void Command2_Click() { controller_.Revert(); }
  // File > "Exit"
  void MenuFileExit_Click() { controller_.Exit(); }
  // "About"
  void MenuAbout_Click() { controller_.About(); }
  // a "More Information" button
  void Help_Click(const form1::HelpRow& help) { controller_.Help(help); }
  // swatch element `index`
  void Command8_Click(std::size_t index) { controller_.PickColour(index); }

 private:
  Form1Controller& controller_;
};

// The part of a front end's main window that every toolkit shares: its controller, and the boxes
// it opens through the toolkit's prompts, owned by the window once start-up has made it.
template <typename Owner>
class Form1Window : public Form1View, public Form1Handlers {
 public:
  [[nodiscard]] Form1Controller& controller() { return controller_; }
  [[nodiscard]] const Form1Controller& controller() const { return controller_; }

  void ShowMessage(const Message& message) override { prompts_.ShowMessage(BoxOwner(), message); }
  [[nodiscard]] std::size_t Choose(const Choice& choice) override {
    return prompts_.Choose(BoxOwner(), choice);
  }
  [[nodiscard]] std::optional<SwatchColour> PickColour(SwatchColour initial) override {
    return prompts_.PickColour(BoxOwner(), initial);
  }
  [[nodiscard]] std::optional<std::string> ChooseFolder(const std::string& title,
                                                        const std::string& start) override {
    return prompts_.ChooseFolder(BoxOwner(), title, start);
  }

 protected:
  // The handlers hold the controller, made after them, only to call it once events arrive.
  explicit Form1Window(PromptsFor<Owner>& prompts)
      : Form1Handlers(controller_), prompts_(prompts) {}

  // The window the boxes belong to; null until start-up has made it, so that a box of start-up
  // is owned by no window.
  [[nodiscard]] virtual Owner BoxOwner() = 0;
  [[nodiscard]] PromptsFor<Owner>& prompts() { return prompts_; }

 private:
  PromptsFor<Owner>& prompts_;
  Form1Controller controller_{*this};
};

// Start-up of `window`, made but not started, in `gameDirectory`: the window, or the error of the
// catalogue or the window that failed.
template <typename Window>
[[nodiscard]] Result<std::unique_ptr<Window>> LoadWindow(std::unique_ptr<Window> window,
                                                         const std::string& gameDirectory) {
  if (Status failed = window->controller().Load(gameDirectory)) {
    return *std::move(failed);
  }
  return window;
}

// Start-up of `window` as the program runs it (Form1Controller::Start): the window, not yet
// shown, or none when start-up failed or the player closed.
template <typename Window>
[[nodiscard]] std::unique_ptr<Window> StartWindow(std::unique_ptr<Window> window,
                                                  const std::optional<std::string>& gameDirectory,
                                                  const GameSearchEnvironment& places,
                                                  std::ostream& err) {
  if (!window->controller().Start(gameDirectory, places, err)) {
    return nullptr;
  }
  return window;
}

// Runs the handler of a click on a control or on a menu item; nothing for one that has none.
void HandleClick(Form1Handlers& handlers, const form1::ControlRow& row);
void HandleClick(Form1Handlers& handlers, const form1::MenuRow& row);

}  // namespace zorvia
