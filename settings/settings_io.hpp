#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "core/error.hpp"

namespace zorvia {

// The settings file as one load or one save sees it: read and parsed once, then read and written
// in memory. Tests put their own in its place to watch the order and form of a pass's calls.
class SettingsDocument {
 public:
  SettingsDocument() = default;
  SettingsDocument(const SettingsDocument&) = default;
  SettingsDocument& operator=(const SettingsDocument&) = default;
  SettingsDocument(SettingsDocument&&) = default;
  SettingsDocument& operator=(SettingsDocument&&) = default;
  virtual ~SettingsDocument() = default;

  // As ProfileStore::ReadProfileString, on the document.
  [[nodiscard]] virtual std::string ReadProfileString(std::string_view section,
                                                      std::string_view key,
                                                      std::string_view defaultValue,
                                                      std::size_t capacity) const = 0;

  // Why `value` cannot be stored in the file, or nothing.
  [[nodiscard]] virtual std::optional<std::string> WhyUnwritable(std::string_view value) const = 0;

  // As ProfileStore::WriteProfileString, on the document; nothing reaches the file until the
  // save stores the document as a whole.
  [[nodiscard]] virtual Status WriteProfileString(std::string_view section, std::string_view key,
                                                  std::string_view value) = 0;
};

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

// The two passes over a document: the 57 reads, or the checks and the 57 writes, in order.
void LoadSettings(EditorFields& fields, const ActionList& actions,
                  const SettingsDocument& document);
[[nodiscard]] Status SaveSettings(const EditorFields& fields, const ActionList& actions,
                                  const std::string& iniPath, SettingsDocument& document);

}  // namespace zorvia
