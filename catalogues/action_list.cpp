/*
 * Turns catalogue records into the fixed list of hotkey actions and finds entries in it by stored
 * id or typed name. Completion works in two steps: CompleteName extends the typed text from the
 * first prefix match, then asks MatchName which entry the result stands for.
 */
#include "catalogues/action_list.hpp"

#include <algorithm>

#include "core/trim.hpp"
#include "platform/text_encoding.hpp"

namespace zorvia {

std::string DisplayName(std::string_view field) {
  field = TrimSpaces(field);
  return AnsiToUtf8(field.substr(0, field.find('\0')));
}

ActionList BuildActionList(const MagicRecords& magic, const SkillRecords& skills) {
  ActionList actions;
  actions[0] = ActionEntry{"(none)", 0};
  std::size_t index = 1;
  for (std::size_t i = 0; i < magic.size(); ++i, ++index) {
    actions[index] =
        ActionEntry{DisplayName(magic[i].NameField()), static_cast<std::int16_t>(i + 1)};
  }
  for (std::size_t j = 0; j < skills.size(); ++j, ++index) {
    // Skill j lands at index 61 + j: the last, j = 34, is entry 95 with id 1059.
    actions[index] = ActionEntry{DisplayName(skills[j].NameField()),
                                 static_cast<std::int16_t>(kFirstSkillId + j)};
  }
  return actions;
}

std::optional<int> IndexOfId(const ActionList& actions, double id) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Compared as doubles, so 7.5 or 70000 matches nothing instead of being cut to 16 bits.
    if (static_cast<double>(actions[i].id) == id) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

NameMatch MatchName(const ActionList& actions, std::string_view typed) {
  NameMatch match;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const std::string& name = actions[i].name;
    if (name == typed) {
      return {i, {}};
    }
    if (SameInAnyCase(name, typed)) {
      first = first.value_or(i);
      if (std::find(match.names.begin(), match.names.end(), name) == match.names.end()) {
        match.names.push_back(name);
      }
    }
  }
  // With entries "Heal" and "HEAL", typing "heal" leaves two names and no entry; two entries both
  // called "Heal" count as one name and give the first.
  if (match.names.size() == 1) {
    match.entry = first;
    match.names.clear();
  }
  return match;
}

std::optional<std::string> CompleteName(const ActionList& actions, std::string_view typed) {
  if (typed.empty()) {
    return std::nullopt;
  }
  for (const ActionEntry& entry : actions) {
    if (const auto end = EndOfPrefixInAnyCase(entry.name, typed)) {
      // The rest starts at the offset found in the entry's name, not at the typed length.
      std::string completed = std::string(typed) + entry.name.substr(*end);
      // What stands for an entry shows as that entry's name, in its own letter case.
      if (const NameMatch named = MatchName(actions, completed); named.entry) {
        return actions[*named.entry].name;
      }
      return completed;
    }
  }
  return std::nullopt;
}

}  // namespace zorvia
