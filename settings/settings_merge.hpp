#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "platform/file_guard.hpp"
#include "settings/settings_schema.hpp"

// The save that merges: the game (and another editor) write zorvia.ini while the editor is
// open, so a save reads the file again and keeps what another program wrote to a setting the
// player did not change.
namespace zorvia {

// The 57 entries as the file held them when the editor last read or wrote it.
struct StoredSettings {
  EditorFields fields;                              // the members that reading gave
  std::array<std::string, kSchemaRowCount> values;  // each entry's whole value, by schema row
  // held inexactly: longer than its field holds, or text the editor cannot hold as it stands
  std::array<bool, kSchemaRowCount> inexact{};
  os::FileStamp stamp;  // the file that was read
  // The system's reason when the file was there but could not be read, and so gave the defaults;
  // empty when it was read or is missing.
  std::string unreadable;
};

enum class ConflictAnswer { kKeepMine, kKeepFile, kCancel };

// A setting that the player and another program both changed, each to another value: its name
// and both values as the window shows them ("Pickpocket", "77", "5").
struct Conflict {
  std::string setting;
  std::string yours;
  std::string files;

  bool operator==(const Conflict&) const = default;
};

// Asked when the player and another program both changed settings.
using ConflictQuestion = std::function<ConflictAnswer(const std::vector<Conflict>& conflicts)>;

// The program's load: every known entry of the file into `fields` (settings_passes.hpp), from one
// streamed read that keeps only those entries (ReadIniDocument), remembering what it read. A
// missing file, section or key gives the entry's default; a load never fails. Every member is
// overwritten, so running it again reverts the fields to the stored state.
[[nodiscard]] StoredSettings LoadSettingsRemembered(EditorFields& fields, const ActionList& actions,
                                                    const std::string& iniPath);

struct MergedSave {
  Status failed;           // why nothing was saved
  bool cancelled = false;  // the player chose not to save
};

// Writes `fields` into the file, setting by setting against what `stored` remembers:
// - not changed by the player, changed in the file: the file's value stays and `fields` take it;
// - not changed by the player, held inexactly (longer in the file than its field holds, or text
//   the editor cannot hold, such as a lone UTF-16 surrogate half): the entry stays as it is;
// - changed by both, differently: `ask` decides for all of them, once;
// - every other setting is written, checked first as SaveRows (settings_passes.hpp) checks it.
// Editors take turns (os::SaveLock), and a file changed between the reading and the replace is
// read and merged again, a few times at most. On success `stored` holds the file as saved.
[[nodiscard]] MergedSave SaveSettingsMerged(EditorFields& fields, const ActionList& actions,
                                            const std::string& iniPath, StoredSettings& stored,
                                            const ConflictQuestion& ask);

// When the file has changed since `stored` was taken, the settings the player has not changed
// take the file's values, in `fields` and in `stored`; the others stay as typed. True when any
// field changed.
bool TakeOutsideChanges(EditorFields& fields, const ActionList& actions, const std::string& iniPath,
                        StoredSettings& stored);

}  // namespace zorvia
