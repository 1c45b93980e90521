#pragma once

#include <bitset>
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
#include "settings/field_values.hpp"
#include "settings/settings_schema.hpp"

// The load pass and the save pass over the settings file's content, in memory: the building
// blocks of the program's load and save (settings_merge.hpp), which run them on an IniDocument
// opened on the file; a test can run them on a document of its own to see the order and form of
// every read and write.
namespace zorvia {

// What the passes use of a document: IniDocument's reads, checks and writes.
template <typename Document>
concept SettingsDocument = requires(const Document& document, Document& changed,
                                    std::string_view text, std::size_t capacity) {
  { document.Read(text, text, text, capacity) } -> std::convertible_to<std::string>;
  { document.WhyUnwritable(text) } -> std::convertible_to<std::optional<std::string>>;
  { changed.Write(text, text, text) } -> std::convertible_to<std::optional<std::string>>;
};

inline constexpr std::string_view kNothingSaved =
    "Could not save the settings file; nothing in it was changed";

// The 57 reads, in the order of a load; each value is stored into its member as soon as it is
// read, with the row's default and capacity.
template <SettingsDocument Document>
void LoadSettings(EditorFields& fields, const ActionList& actions, const Document& document) {
  for (const SchemaRow* row : SettingsSchemaInLoadOrder()) {
    LoadValue(*row, document.Read(row->section, row->keyRead, row->defaultValue, row->capacity),
              fields, actions);
  }
}

// The checks, then the writes of the rows `rows` flags, in the order of a save. Every value is
// formed and checked before the first write, so that a value the file cannot take never leaves
// some keys written and others not. A refused write stops the pass and is returned.
template <SettingsDocument Document>
[[nodiscard]] Status SaveRows(const EditorFields& fields, const ActionList& actions,
                              const std::string& iniPath, Document& document,
                              const std::bitset<kSchemaRowCount>& rows) {
  const auto schema = SettingsSchema();
  std::vector<std::pair<std::size_t, std::string>> values;
  values.reserve(rows.count());
  for (std::size_t i = 0; i < schema.size(); ++i) {
    if (!rows[i]) {
      continue;
    }
    Result<std::string> value = SavedValue(schema[i], fields, actions, iniPath);
    if (!value) {
      return value.error();
    }
    if (const std::optional<std::string> problem = document.WhyUnwritable(value.value())) {
      return Error{"Nothing was saved: the value of " + std::string(schema[i].label) +
                       " cannot be stored, " + *problem,
                   iniPath, ""};
    }
    values.emplace_back(i, std::move(value.value()));
  }
  for (const auto& [i, value] : values) {
    if (const std::optional<std::string> why =
            document.Write(schema[i].section, schema[i].keyWritten, value)) {
      return Error{std::string(kNothingSaved), iniPath, *why};
    }
  }
  return std::nullopt;
}

}  // namespace zorvia
