#include "catalogues/action_list.hpp"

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
    actions[index] = ActionEntry{DisplayName(skills[j].NameField()),
                                 static_cast<std::int16_t>(kFirstSkillId + j)};
  }
  return actions;
}

std::optional<int> IndexOfId(const ActionList& actions, double id) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (static_cast<double>(actions[i].id) == id) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

}  // namespace zorvia
