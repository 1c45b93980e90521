#pragma once

#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "settings/settings_merge.hpp"

// The editor's load and save of the settings file as the program runs them, for suites that look
// at the file rather than the window.
namespace zorvia::testing {

inline void LoadFile(EditorFields& fields, const ActionList& actions, const std::string& path) {
  (void)LoadSettingsRemembered(fields, actions, path);
}

// What a save writes when the player, having opened the file as it is now, typed `typed`.
inline Status SaveTyped(const EditorFields& typed, const ActionList& actions,
                        const std::string& path) {
  EditorFields fields;
  StoredSettings stored = LoadSettingsRemembered(fields, actions, path);
  fields = typed;
  return SaveSettingsMerged(fields, actions, path, stored, {}).failed;
}

}  // namespace zorvia::testing
