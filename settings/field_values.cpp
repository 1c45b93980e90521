#include "settings/field_values.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "core/trim.hpp"
#include "settings/ini_document.hpp"
#include "settings/numbers.hpp"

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

// The names a refused hotkey text could stand for, as a message lists them: "A", "B" or "C".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      list += i + 1 == names.size() ? " or " : ", ";
    }
    list += '"' + names[i] + '"';
  }
  return list;
}

// The action a hotkey box names when nothing is picked: the text typed is an entry's shown name
// (in any letter case, MatchName) or an action id. Anything else is the reason the save is
// refused, naming the box as the window labels it.
Result<std::size_t> ActionNamedBy(const SchemaRow& row, const std::string& text,
                                  const ActionList& actions, const std::string& iniPath) {
  const NameMatch match = MatchName(actions, text);
  if (match.entry) {
    return *match.entry;
  }
  const std::string_view trimmed = TrimSpaces(text);
  int id = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), id);
  if (error == std::errc{} && end == trimmed.data() + trimmed.size() && !trimmed.empty()) {
    if (const auto index = IndexOfId(actions, id)) {
      return static_cast<std::size_t>(*index);
    }
  }
  const std::string holds =
      "Nothing was saved: the " + std::string(row.label) + " box holds \"" + text + "\", which ";
  if (!match.names.empty()) {
    return Error{holds + "could be " + NameList(match.names) +
                     "; pick the one you mean from the box's list.",
                 iniPath, ""};
  }
  return Error{holds + "is the name of no spell or skill and is not (none).", iniPath, ""};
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
  Result<std::size_t> index = ActionNamedBy(row, hotkey.text, actions, iniPath);
  if (!index) {
    return index.error();
  }
  return NumberText(actions[index.value()].id);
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

}  // namespace zorvia
