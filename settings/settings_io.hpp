#pragma once

#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "settings/profile_store.hpp"

namespace zorvia {

// Reads every known entry of the settings file into `fields`. A missing file, section or key
// gives the entry's default; a load never fails. Every member is overwritten, so running it again
// reverts the fields to the stored state. A hotkey value that matches no action id leaves the
// hotkey with no selection, showing and keeping the value as read.
void LoadSettings(EditorFields& fields, const ActionList& actions, const std::string& iniPath,
                  const ProfileStore& store = ProfileStore{});

// Writes every member into the settings file, one entry at a time in a fixed order. Every value
// is checked first: a hotkey text that names no action, or a text the file cannot hold, refuses
// the save before anything is written. A failed write stops the save and is returned.
[[nodiscard]] Status SaveSettings(const EditorFields& fields, const ActionList& actions,
                                  const std::string& iniPath,
                                  const ProfileStore& store = ProfileStore{});

}  // namespace zorvia
