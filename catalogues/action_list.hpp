#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogues/catalogue_files.hpp"

namespace zorvia {

// One action a hotkey can be bound to. The id is what zorvia.ini stores: 0 for none, a spell's
// record number (1 to 60), or 1024 plus a skill's record number (1025 to 1059).
struct ActionEntry {
  std::string name;  // as shown in the hotkey lists, UTF-8
  std::int16_t id = 0;
};

inline constexpr std::size_t kActionCount = 1 + kMagicRecordCount + kSkillRecordCount;
inline constexpr std::int16_t kFirstSkillId = 1025;
using ActionList = std::array<ActionEntry, kActionCount>;

// "(none)", the 60 spells in record order, then the 35 skills in record order.
[[nodiscard]] ActionList BuildActionList(const MagicRecords& magic, const SkillRecords& skills);

// The shown name of a catalogue name field: blanks removed from both ends, then cut before the
// first NUL byte, converted from the ANSI code page.
[[nodiscard]] std::string DisplayName(std::string_view field);

// The index of the first entry with `id`, if any.
[[nodiscard]] std::optional<int> IndexOfId(const ActionList& actions, double id);

}  // namespace zorvia
