#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/editor_fields.hpp"

namespace zorvia {

enum class FieldKind {
  kCheck,   // a number; 1 ticks the box
  kText,    // the text as it stands
  kHotkey,  // an action id
  kColour,  // one byte of a swatch colour
};

// One entry of zorvia.ini that the editor knows, and the member of EditorFields it fills. The
// rows stand in the order a save writes them; `loadPosition` gives the order of a load.
struct SchemaRow {
  std::string_view section;
  std::string_view keyRead;     // as a load asks for it
  std::string_view keyWritten;  // as a save writes it; keys match without regard to case
  std::string_view defaultValue;
  std::size_t capacity;
  FieldKind kind;
  std::string_view label;  // names the setting in messages ("Pickpocket", "Shift-F6")
  int loadPosition;
  std::string EditorFields::*text = nullptr;
  int EditorFields::*check = nullptr;
  HotkeyField EditorFields::*hotkey = nullptr;
  int swatch = -1;      // colour rows: the element of Command8
  int colourShift = 0;  // colour rows: the bit position of the byte in the swatch colour
};

inline constexpr std::size_t kSchemaRowCount = 57;

// All 57 rows, in the order of a save.
[[nodiscard]] std::span<const SchemaRow> SettingsSchema();

// The same rows in the order of a load.
[[nodiscard]] std::span<const SchemaRow* const> SettingsSchemaInLoadOrder();

}  // namespace zorvia
