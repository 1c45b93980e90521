#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "core/game_paths.hpp"
#include "editor/game_folders.hpp"
#include "editor/message.hpp"
#include "settings/settings_merge.hpp"

namespace zorvia {

// What the main window holds besides its controls: the three paths and the hotkey action list,
// fixed at start-up, and the save and revert that work on them. Both front ends run the editor
// through this class and only show what it reports.
class Editor {
 public:
  // Start-up in `gameDirectory`: the three paths (found as the game finds them, FindGamePaths),
  // both catalogues, the action list, and the first
  // load of the settings into `fields` (which hold their design-time values). A catalogue that
  // cannot be read gives its error; `fields` are then left as they were.
  [[nodiscard]] static Result<Editor> Start(const std::string& gameDirectory, EditorFields& fields);

  [[nodiscard]] const GamePaths& paths() const { return paths_; }
  [[nodiscard]] const ActionList& actions() const { return actions_; }

  // Writes `fields` into the settings file, merged with what another program wrote there since
  // the last load or save (SaveSettingsMerged): `fields` then hold what the window is to show.
  // `ask` decides the settings both changed (none given: such a save is cancelled). Nothing when
  // saved or cancelled; otherwise the message that says what was not saved and why. A refused save
  // writes nothing.
  [[nodiscard]] std::optional<Message> Save(EditorFields& fields, const ConflictQuestion& ask = {});

  // Reads the settings file again over `fields`, and remembers it afresh.
  void Revert(EditorFields& fields);

  // The settings the player has not changed take the file's values when another program changed
  // them since the last load or save; true when any field changed.
  bool TakeOutsideChanges(EditorFields& fields);

  // What the player is to be told since the last call, once each: after a load (at start-up or
  // Revert) of a settings file that is there but cannot be read, that the window shows the
  // defaults and why; and what the file layer did on its own (a file another program wrote after
  // a save of it was interrupted, kept as it is, and where its old content went). A missing file
  // says nothing, as the game's own reads do.
  [[nodiscard]] std::vector<Message> TakeNotices();

 private:
  Editor() = default;

  // The settings file looked for again, as the game would open it now: another program may have
  // made it, in any letter case, since it was last looked for.
  [[nodiscard]] Status FindSettingsFile();

  // Tells the player when the settings file is there but could not be read.
  void NoteLoad();

  std::string directory_;
  GamePaths paths_;
  ActionList actions_;
  StoredSettings stored_;  // the file as the last load or save left it
  std::vector<Message> notices_;
};

// The question of a save that finds settings both the player and another program changed, with
// both values of each, and the answer each of its buttons gives (the last, Cancel, also for Esc
// and the close button).
[[nodiscard]] Choice ConflictChoice(const std::vector<Conflict>& conflicts);
[[nodiscard]] ConflictAnswer ConflictAnswerOf(std::size_t button);

// The message of a failed start-up: what failed, the file and the folder, the system's reason and
// what the player is to do about it. `gameDirectory` is empty when the current directory itself
// could not be found. The program shows it, writes it to its error output and ends with status 1.
[[nodiscard]] Message StartFailureMessage(const Error& error, const std::string& gameDirectory);

// The same failure when the program was given no folder and looked in the current one: the
// message ends by offering the game folders `found` in the usual places, each a listed button
// named by its launcher and prefix with its shortened path for a note, that opens it, then
// "Choose Game Folder..." and "Close". The offer is made again for each chosen
// folder that does not hold the catalogues, until the player closes.
[[nodiscard]] Choice StartFailureChoice(const Error& error, const std::string& gameDirectory,
                                        const std::vector<GameFolder>& found);

// The title of the folder dialog that the offer opens.
[[nodiscard]] std::string ChooseGameFolderTitle();

}  // namespace zorvia
