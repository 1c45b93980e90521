#pragma once

#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "settings/settings_schema.hpp"

// The editor's fields and the file's entries, one schema row at a time: what a value as read makes
// of a member, and what a save writes for it.
namespace zorvia {

class IniKeys;

// The schema's keys as a load asks for them (`written` false) or as a save writes them, matched
// once for every document opened on them.
[[nodiscard]] const IniKeys& SchemaKeys(bool written);

// One row of a load: the value as read becomes the member's state. A hotkey value that matches no
// action id leaves the hotkey with no selection, showing and keeping the value as read.
void LoadValue(const SchemaRow& row, std::string value, EditorFields& fields,
               const ActionList& actions);

// What a save writes for one row, or why the save is refused: a hotkey text that names no action.
[[nodiscard]] Result<std::string> SavedValue(const SchemaRow& row, const EditorFields& fields,
                                             const ActionList& actions, const std::string& iniPath);

}  // namespace zorvia
