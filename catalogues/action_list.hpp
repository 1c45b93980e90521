#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a name typed into a hotkey box stands for. Letter case counts only where it tells names
// apart: the text is taken as the first entry whose name it is exactly, else as the first whose
// name it is in any letter case (UpperCase's rules) when all such entries share that one name.
// Otherwise nothing is taken, and `names` lists the differing names it matches in another case
// (none when it matches no name at all).
struct NameMatch {
  std::optional<std::size_t> entry;
  std::vector<std::string> names;
};
[[nodiscard]] NameMatch MatchName(const ActionList& actions, std::string_view typed);

// What a hotkey box completes `typed` to as it is typed: `typed` followed by the rest of the first
// name in list order that starts with it in any letter case, shown as the name of the entry it
// stands for (MatchName) where it stands for one, else as typed. Nothing for an empty text or when
// no name starts with it.
[[nodiscard]] std::optional<std::string> CompleteName(const ActionList& actions,
                                                      std::string_view typed);

}  // namespace zorvia
