#include "settings/settings_io.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/trim.hpp"
#include "settings/ini_document.hpp"
#include "settings/ini_file.hpp"
#include "settings/numbers.hpp"
#include "settings/settings_passes.hpp"
#include "settings/settings_schema.hpp"

// The one path of a load and of a save: the file read whole (ini_file.hpp), an IniDocument opened
// on it for the schema's keys, the pass run on the document (settings_passes.hpp) and, for a
// save, the document put back into the file.

namespace zorvia {
namespace {

// A colour component as stored: rounded to the nearest integer (halves to the even one), then
// held within 0 to 255. Values out of range, however large, are clamped rather than refused so
// that one odd entry never stops the rest of the load.
SwatchColour ColourComponent(std::string_view value) {
  const double number = std::nearbyint(NumericValue(TrimSpaces(value)));
  if (!(number > 0)) {
    return 0;
  }
  if (number > 255) {
    return 255;
  }
  return static_cast<SwatchColour>(number);
}

void SetColourByte(SwatchColour& colour, int shift, SwatchColour component) {
  const SwatchColour mask = SwatchColour{0xFF} << shift;
  colour = ((colour & ~mask) | (component << shift)) & 0x00FFFFFFU;
}

// The action a hotkey box names when nothing is picked: the text typed matches an entry's shown
// name, or is an action id.
std::optional<int> ActionNamedBy(const std::string& text, const ActionList& actions) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].name == text) {
      return static_cast<int>(i);
    }
  }
  const std::string_view trimmed = TrimSpaces(text);
  int id = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
  if (error == std::errc{} && end == trimmed.data() + trimmed.size() && !trimmed.empty()) {
    return IndexOfId(actions, id);
  }
  return std::nullopt;
}

// A text as written so that the reader gives it back unchanged: the reader trims blanks, tabs
// and vertical tabs and removes one matching pair of outer quotes, so a text those rules would
// change is wrapped in double quotes, which they remove again. Any other text goes in bare.
std::string QuotedIfNeeded(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
  const bool trimmed = !text.empty() && (blank(text.front()) || blank(text.back()));
  const bool wrapped = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                       text.back() == text.front();
  return trimmed || wrapped ? '"' + text + '"' : text;
}

Result<std::string> HotkeyValue(const SchemaRow& row, const HotkeyField& hotkey,
                                const ActionList& actions, const std::string& iniPath) {
  if (hotkey.selection >= 0 && hotkey.selection < static_cast<int>(actions.size())) {
    return NumberText(actions[static_cast<std::size_t>(hotkey.selection)].id);
  }
  if (!hotkey.keptValue.empty() && hotkey.text == hotkey.keptValue) {
    // Quoted where the reader would change it, as a text is: kept means it reads back the same.
    return QuotedIfNeeded(hotkey.keptValue);
  }
  if (const auto index = ActionNamedBy(hotkey.text, actions)) {
    return NumberText(actions[static_cast<std::size_t>(*index)].id);
  }
  return Error{"Nothing was saved: the " + std::string(row.label) + " hotkey holds \"" +
                   hotkey.text + "\", which is no spell, no skill and not (none)",
               iniPath, ""};
}

}  // namespace

// The schema's keys as a load asks for them or as a save writes them, matched once.
const IniKeys& SchemaKeys(bool written) {
  static const std::array<IniKeys, 2> kKeys = [] {
    using Names = std::array<IniKey, kSchemaRowCount>;
    Names read{};
    Names write{};
    const auto schema = SettingsSchema();
    for (std::size_t i = 0; i < schema.size(); ++i) {
      read.at(i) = {schema[i].section, schema[i].keyRead};
      write.at(i) = {schema[i].section, schema[i].keyWritten};
    }
    return std::array<IniKeys, 2>{IniKeys(read), IniKeys(write)};
  }();
  return kKeys.at(written ? 1 : 0);
}

// Members are assigned in place so that a revert reuses the texts' storage.
void LoadValue(const SchemaRow& row, std::string value, EditorFields& fields,
               const ActionList& actions) {
  switch (row.kind) {
    case FieldKind::kCheck:
      fields.*row.check = NumericValue(value) == 1 ? 1 : 0;
      break;
    case FieldKind::kText:
      fields.*row.text = std::move(value);
      break;
    case FieldKind::kHotkey: {
      HotkeyField& hotkey = fields.*row.hotkey;
      if (const auto index = IndexOfId(actions, NumericValue(value))) {
        hotkey.selection = *index;
        hotkey.text = actions[static_cast<std::size_t>(*index)].name;
        hotkey.keptValue.clear();
      } else {
        hotkey.selection = -1;
        hotkey.text = value;
        hotkey.keptValue = std::move(value);
      }
      break;
    }
    case FieldKind::kColour:
      SetColourByte(fields.Command8.at(static_cast<std::size_t>(row.swatch)), row.colourShift,
                    ColourComponent(value));
      break;
  }
}

Result<std::string> SavedValue(const SchemaRow& row, const EditorFields& fields,
                               const ActionList& actions, const std::string& iniPath) {
  switch (row.kind) {
    case FieldKind::kCheck:
      return NumberText(fields.*row.check);
    case FieldKind::kText:
      return QuotedIfNeeded(fields.*row.text);
    case FieldKind::kHotkey:
      return HotkeyValue(row, fields.*row.hotkey, actions, iniPath);
    case FieldKind::kColour:
      return NumberText(
          (fields.Command8.at(static_cast<std::size_t>(row.swatch)) >> row.colourShift) & 0xFFU);
  }
  return std::string{};
}

void LoadSettings(EditorFields& fields, const ActionList& actions, const std::string& iniPath) {
  const IniDocument document = ReadIniDocument(iniPath, SchemaKeys(false));
  LoadSettings(fields, actions, document);
}

Status SaveSettings(const EditorFields& fields, const ActionList& actions,
                    const std::string& iniPath) {
  Result<IniFileContent> file = ReadIniFileToChange(iniPath, kNothingSaved);
  if (!file) {
    return file.error();
  }
  IniDocument document(std::move(file.value().bytes), SchemaKeys(true));
  if (Status failed = SaveSettings(fields, actions, iniPath, document)) {
    return failed;
  }
  return PutIniFileBack(iniPath, file.value().existed, document, kNothingSaved);
}

}  // namespace zorvia
