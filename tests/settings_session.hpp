#pragma once

#include <cstdint>
#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "settings/settings_merge.hpp"

// The editor's load and save of the settings file as the program runs them, for suites that look
// at the file rather than the window.
namespace zorvia::testing {

// An action list with recognisable names: "Spell 1" to "Spell 60", "Skill 1" to "Skill 35".
inline ActionList TestActions() {
  ActionList actions;
  actions[0] = {"(none)", 0};
  for (int i = 1; i <= 60; ++i) {
    actions[static_cast<std::size_t>(i)] = {"Spell " + std::to_string(i),
                                            static_cast<std::int16_t>(i)};
  }
  for (int j = 0; j < 35; ++j) {
    actions[static_cast<std::size_t>(61 + j)] = {"Skill " + std::to_string(j + 1),
                                                 static_cast<std::int16_t>(1025 + j)};
  }
  return actions;
}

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
