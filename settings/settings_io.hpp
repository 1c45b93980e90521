#pragma once

#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"

namespace zorvia {

// Reads every known entry of the settings file into `fields`, from one reading of the file. A
// missing file, section or key gives the entry's default; a load never fails. Every member is
// overwritten, so running it again reverts the fields to the stored state. A hotkey value that
// matches no action id leaves the hotkey with no selection, showing and keeping the value as read.
void LoadSettings(EditorFields& fields, const ActionList& actions, const std::string& iniPath);

// Writes every member into the settings file, all or nothing. Every value is checked first: a
// hotkey text that names no action, or a text the file cannot hold, refuses the save. Then the
// entries are written in a fixed order into the file's content in memory, and the file is
// replaced once, atomically; a failure anywhere leaves it exactly as it was and is returned.
[[nodiscard]] Status SaveSettings(const EditorFields& fields, const ActionList& actions,
                                  const std::string& iniPath);

}  // namespace zorvia
