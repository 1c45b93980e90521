#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"
#include "settings/settings_schema.hpp"

// The load pass and the save pass over the settings file's content, in memory. LoadSettings and
// SaveSettings (settings_io.hpp) run them on an IniDocument opened on the file; a test can run
// them on a document of its own to see the order and form of every read and write.
namespace zorvia {

// What the passes use of a document: IniDocument's reads, checks and writes.
template <typename Document>
concept SettingsDocument = requires(const Document& document, Document& changed,
                                    std::string_view text, std::size_t capacity) {
  { document.Read(text, text, text, capacity) } -> std::convertible_to<std::string>;
  { document.WhyUnwritable(text) } -> std::convertible_to<std::optional<std::string>>;
  { changed.Write(text, text, text) } -> std::convertible_to<std::optional<std::string>>;
};

class IniKeys;

// The schema's keys as a load asks for them (`written` false) or as a save writes them, matched
// once for every document opened on them.
[[nodiscard]] const IniKeys& SchemaKeys(bool written);

inline constexpr std::string_view kNothingSaved =
    "Could not save the settings file; nothing in it was changed";

// One row of a load: the value as read becomes the member's state.
void LoadValue(const SchemaRow& row, std::string value, EditorFields& fields,
               const ActionList& actions);

// What a save writes for one row, or why the save is refused (a hotkey text that names no
// action).
[[nodiscard]] Result<std::string> SavedValue(const SchemaRow& row, const EditorFields& fields,
                                             const ActionList& actions, const std::string& iniPath);

// The 57 reads, in the order of a load; each value is stored into its member as soon as it is
// read, with the row's default and capacity.
template <SettingsDocument Document>
void LoadSettings(EditorFields& fields, const ActionList& actions, const Document& document) {
  for (const SchemaRow* row : SettingsSchemaInLoadOrder()) {
    LoadValue(*row, document.Read(row->section, row->keyRead, row->defaultValue, row->capacity),
              fields, actions);
  }
}

// The checks, then the 57 writes in the order of a save. Every value is formed and checked
// before the first write, so that a value the file cannot take never leaves some keys written
// and others not. A refused write stops the pass and is returned.
template <SettingsDocument Document>
[[nodiscard]] Status SaveSettings(const EditorFields& fields, const ActionList& actions,
                                  const std::string& iniPath, Document& document) {
  const auto schema = SettingsSchema();
  std::vector<std::string> values;
  values.reserve(schema.size());
  for (const SchemaRow& row : schema) {
    Result<std::string> value = SavedValue(row, fields, actions, iniPath);
    if (!value) {
      return value.error();
    }
    if (const std::optional<std::string> problem = document.WhyUnwritable(value.value())) {
      return Error{"Nothing was saved: the value of " + std::string(row.label) +
                       " cannot be stored, " + *problem,
                   iniPath, ""};
    }
    values.push_back(std::move(value.value()));
  }
  for (std::size_t i = 0; i < schema.size(); ++i) {
    if (const std::optional<std::string> why =
            document.Write(schema[i].section, schema[i].keyWritten, values[i])) {
      return Error{std::string(kNothingSaved), iniPath, *why};
    }
  }
  return std::nullopt;
}

}  // namespace zorvia
