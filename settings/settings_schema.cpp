/*
 * Ties each known entry of the settings file to the editor field that holds it, and hands the
 * table out as two read-only views, one in save order and one in load order. LoadValue and
 * SavedValue switch on a row's kind and follow the member pointer for that kind without a null
 * check, so a row must set the pointer its kind needs. Colour rows set none and use a swatch index
 * and a bit shift: red 200 in swatch 2 with shift 16 is kept as 0xC80000 and saved as 200 again.
 * Both views refer to the same rows, which last as long as the program.
 */
#include "settings/settings_schema.hpp"

#include <algorithm>
#include <array>

namespace zorvia {
namespace {

// Every entry of zorvia.ini the editor knows, in the order a save writes them. A load reads the
// same rows in `loadPosition` order, which differs only in Carpentry coming last among the skills.
// Colour rows: the "_red" entry fills bits 16 to 23 of the swatch colour and "_blue" bits 0 to 7,
// the way the game stores them.
// clang-format off
constexpr std::array<SchemaRow, kSchemaRowCount> kSchema = {{
  {"display", "clearview", "clearview", "0", 2, FieldKind::kCheck, "Enable Clear Views", 0, nullptr, &EditorFields::CVCheck},
  {"Active Skill Layer", "Pickpocket", "pickpocket", "strange", 100, FieldKind::kText, "Pickpocket", 1, &EditorFields::Text1},
  {"Active Skill Layer", "Telekenesis", "telekenesis", "strange", 100, FieldKind::kText, "Telekenesis", 2, &EditorFields::Text2},
  {"Active Skill Layer", "Carpentry", "carpentry", "strange", 100, FieldKind::kText, "Carpentry", 21, &EditorFields::Text15},
  {"Active Skill Layer", "Mana Thief", "mana thief", "strange", 100, FieldKind::kText, "Mana Thief", 3, &EditorFields::Text4},
  {"Active Skill Layer", "Alchemy", "alchemy", "strange", 100, FieldKind::kText, "Alchemy", 4, &EditorFields::Text5},
  {"Active Skill Layer", "Cooking", "cooking", "strange", 100, FieldKind::kText, "Cooking", 5, &EditorFields::Text6},
  {"Active Skill Layer", "Animal Taming", "animal taming", "strange", 100, FieldKind::kText, "Animal Taming", 6, &EditorFields::Text7},
  {"Active Skill Layer", "Healing", "healing", "strange", 100, FieldKind::kText, "Healing", 7, &EditorFields::Text8},
  {"Active Skill Layer", "Berserker", "berserker", "strange", 100, FieldKind::kText, "Berserker", 8, &EditorFields::Text9},
  {"Active Skill Layer", "Stealth", "stealth", "strange", 100, FieldKind::kText, "Stealth", 9, &EditorFields::Text10},
  {"Active Skill Layer", "Snooping", "snooping", "strange", 100, FieldKind::kText, "Snooping", 10, &EditorFields::Text11},
  {"Active Skill Layer", "Lumberjacking", "lumberjacking", "strange", 100, FieldKind::kText, "Lumberjacking", 11, &EditorFields::Text16},
  {"Active Skill Layer", "Animal Lore", "animal lore", "strange", 100, FieldKind::kText, "Animal Lore", 12, &EditorFields::Text17},
  {"Active Skill Layer", "Trading", "trading", "strange", 100, FieldKind::kText, "Trading", 13, &EditorFields::Text18},
  {"Active Skill Layer", "Goldsmithing", "goldsmithing", "strange", 100, FieldKind::kText, "Goldsmithing", 14, &EditorFields::Text19},
  {"Active Skill Layer", "Scribery", "scribery", "strange", 100, FieldKind::kText, "Scribery", 15, &EditorFields::Text20},
  {"Active Skill Layer", "Fishing", "fishing", "strange", 100, FieldKind::kText, "Fishing", 16, &EditorFields::Text21},
  {"Active Skill Layer", "Farming", "farming", "strange", 100, FieldKind::kText, "Farming", 17, &EditorFields::Text22},
  {"Active Skill Layer", "Mining", "mining", "strange", 100, FieldKind::kText, "Mining", 18, &EditorFields::Text12},
  {"Active Skill Layer", "Blacksmithing", "blacksmithing", "strange", 100, FieldKind::kText, "Blacksmithing", 19, &EditorFields::Text13},
  {"Active Skill Layer", "Enchanting", "enchanting", "strange", 100, FieldKind::kText, "Enchanting", 20, &EditorFields::Text14},
  {"display", "width", "width", "strange", 100, FieldKind::kText, "Screen width", 22, &EditorFields::Text3},
  {"display", "height", "height", "strange", 100, FieldKind::kText, "Screen height", 23, &EditorFields::Text23},
  {"display", "screenshot", "screenshot", "strange", 100, FieldKind::kText, "Current screenshot number", 24, &EditorFields::Text24},
  {"hotkeys", "sos_f5", "sos_f5", "0", 100, FieldKind::kHotkey, "F5", 25, nullptr, nullptr, &EditorFields::Combo1},
  {"hotkeys", "sos_shiftf5", "sos_shiftf5", "0", 100, FieldKind::kHotkey, "Shift-F5", 26, nullptr, nullptr, &EditorFields::Combo2},
  {"hotkeys", "sos_f6", "sos_f6", "0", 100, FieldKind::kHotkey, "F6", 27, nullptr, nullptr, &EditorFields::Combo3},
  {"hotkeys", "sos_shiftf6", "sos_shiftf6", "0", 100, FieldKind::kHotkey, "Shift-F6", 28, nullptr, nullptr, &EditorFields::Combo4},
  {"hotkeys", "sos_f7", "sos_f7", "0", 100, FieldKind::kHotkey, "F7", 29, nullptr, nullptr, &EditorFields::Combo5},
  {"hotkeys", "sos_shiftf7", "sos_shiftf7", "0", 100, FieldKind::kHotkey, "Shift-F7", 30, nullptr, nullptr, &EditorFields::Combo6},
  {"hotkeys", "sos_f8", "sos_f8", "0", 100, FieldKind::kHotkey, "F8", 31, nullptr, nullptr, &EditorFields::Combo7},
  {"hotkeys", "sos_shiftf8", "sos_shiftf8", "0", 100, FieldKind::kHotkey, "Shift-F8", 32, nullptr, nullptr, &EditorFields::Combo8},
  {"Eye Candy", "Fading", "fading", "0", 2, FieldKind::kCheck, "Fading", 33, nullptr, &EditorFields::FadeCheck},
  {"Eye Candy", "Scrolling", "scrolling", "0", 2, FieldKind::kCheck, "Smooth Scrolling", 34, nullptr, &EditorFields::ScrollCheck},
  {"Unsupported", "Super3D", "Super3D", "0", 2, FieldKind::kCheck, "Super3D", 35, nullptr, &EditorFields::Super3DCheck},
  {"Chat Colours", "colour0_red", "colour0_red", "0", 5, FieldKind::kColour, "Not Sure (red)", 36, nullptr, nullptr, nullptr, 0, 16},
  {"Chat Colours", "Colour0_green", "colour0_green", "0", 5, FieldKind::kColour, "Not Sure (green)", 37, nullptr, nullptr, nullptr, 0, 8},
  {"Chat Colours", "Colour0_blue", "colour0_blue", "0", 5, FieldKind::kColour, "Not Sure (blue)", 38, nullptr, nullptr, nullptr, 0, 0},
  {"Chat Colours", "colour1_red", "colour1_red", "0", 5, FieldKind::kColour, "Misc Info (red)", 39, nullptr, nullptr, nullptr, 1, 16},
  {"Chat Colours", "Colour1_green", "colour1_green", "0", 5, FieldKind::kColour, "Misc Info (green)", 40, nullptr, nullptr, nullptr, 1, 8},
  {"Chat Colours", "Colour1_blue", "colour1_blue", "0", 5, FieldKind::kColour, "Misc Info (blue)", 41, nullptr, nullptr, nullptr, 1, 0},
  {"Chat Colours", "colour2_red", "colour2_red", "0", 5, FieldKind::kColour, "Yells (red)", 42, nullptr, nullptr, nullptr, 2, 16},
  {"Chat Colours", "Colour2_green", "colour2_green", "0", 5, FieldKind::kColour, "Yells (green)", 43, nullptr, nullptr, nullptr, 2, 8},
  {"Chat Colours", "Colour2_blue", "colour2_blue", "0", 5, FieldKind::kColour, "Yells (blue)", 44, nullptr, nullptr, nullptr, 2, 0},
  {"Chat Colours", "colour3_red", "colour3_red", "0", 5, FieldKind::kColour, "Broadcast (red)", 45, nullptr, nullptr, nullptr, 3, 16},
  {"Chat Colours", "Colour3_green", "colour3_green", "0", 5, FieldKind::kColour, "Broadcast (green)", 46, nullptr, nullptr, nullptr, 3, 8},
  {"Chat Colours", "Colour3_blue", "colour3_blue", "0", 5, FieldKind::kColour, "Broadcast (blue)", 47, nullptr, nullptr, nullptr, 3, 0},
  {"Chat Colours", "colour4_red", "colour4_red", "0", 5, FieldKind::kColour, "Guild Chat (red)", 48, nullptr, nullptr, nullptr, 4, 16},
  {"Chat Colours", "Colour4_green", "colour4_green", "0", 5, FieldKind::kColour, "Guild Chat (green)", 49, nullptr, nullptr, nullptr, 4, 8},
  {"Chat Colours", "Colour4_blue", "colour4_blue", "0", 5, FieldKind::kColour, "Guild Chat (blue)", 50, nullptr, nullptr, nullptr, 4, 0},
  {"Chat Colours", "colour5_red", "colour5_red", "0", 5, FieldKind::kColour, "Tells (red)", 51, nullptr, nullptr, nullptr, 5, 16},
  {"Chat Colours", "Colour5_green", "colour5_green", "0", 5, FieldKind::kColour, "Tells (green)", 52, nullptr, nullptr, nullptr, 5, 8},
  {"Chat Colours", "Colour5_blue", "colour5_blue", "0", 5, FieldKind::kColour, "Tells (blue)", 53, nullptr, nullptr, nullptr, 5, 0},
  {"Chat Colours", "colour6_red", "colour6_red", "0", 5, FieldKind::kColour, "Whisper (red)", 54, nullptr, nullptr, nullptr, 6, 16},
  {"Chat Colours", "Colour6_green", "colour6_green", "0", 5, FieldKind::kColour, "Whisper (green)", 55, nullptr, nullptr, nullptr, 6, 8},
  {"Chat Colours", "Colour6_blue", "colour6_blue", "0", 5, FieldKind::kColour, "Whisper (blue)", 56, nullptr, nullptr, nullptr, 6, 0},
}};
// clang-format on

}  // namespace

// The span covers a constexpr array with static storage, so it stays valid for the whole run and
// needs no set-up before the first call. Its order is more than the order of writes:
// StoredSettings keeps its values and cut flags by row index, and the merging save indexes its
// bitsets the same way. Code that pairs a row with such an index must take it from this view, not
// from the load order, where index 3 is Mana Thief and not Carpentry.
std::span<const SchemaRow> SettingsSchema() { return kSchema; }

// Gives pointers into the table, not copies, so a row reached here is the same object that
// SettingsSchema shows. The list is built on the first call; C++ makes the initialisation of a
// local static run once even when several threads arrive together, and later calls only wrap the
// finished array in a span.
std::span<const SchemaRow* const> SettingsSchemaInLoadOrder() {
  // Sorted once: the schema never changes.
  static const std::array<const SchemaRow*, kSchemaRowCount> kRows = [] {
    // Sized by the same constant as the table, so the transform below fills each slot and leaves
    // no null pointer for the sort or for a load to follow.
    std::array<const SchemaRow*, kSchemaRowCount> rows{};
    // The lambda has to take the row by reference: with a by-value parameter the stored address
    // would be that of a temporary copy, gone when the lambda returns.
    std::transform(kSchema.begin(), kSchema.end(), rows.begin(),
                   [](const SchemaRow& row) { return &row; });
    // Moves only the pointers; the table keeps its save order. Carpentry, at index 3 with position
    // 21, goes behind Enchanting, and the eighteen rows from Mana Thief to Enchanting each move up
    // by one. The rows from width on keep their places.
    std::sort(rows.begin(), rows.end(), [](const SchemaRow* a, const SchemaRow* b) {
      // Positions are only compared, never used as an index, so a gap in the numbering would do no
      // harm. They must stay distinct, though: std::sort is not stable, and two equal positions
      // would leave the order of those rows unspecified. The comparison must also stay strict, as
      // std::sort requires.
      return a->loadPosition < b->loadPosition;
    });
    // Returning the array by value is fine because its pointers lead to the table, not to this
    // local array.
    return rows;
  }();
  // The span owns nothing, so it relies on the array being static; over an ordinary local it would
  // dangle as soon as the function returned.
  return kRows;
}

}  // namespace zorvia
