// The editor's load, its save and a load again over any zorvia.ini, as the program runs them.
// Input: the file.
//
// Invariant: when the save succeeds, the second load gives the fields the window shows after it.

#include <cstdint>
#include <string>

#include "catalogues/action_list.hpp"
#include "core/editor_fields.hpp"
#include "fuzz_support.hpp"
#include "settings/settings_merge.hpp"

namespace {

// Spell and skill names of the kinds the game has: plain, with blanks, with an ANSI letter.
zorvia::ActionList Actions() {
  zorvia::MagicRecords magic{};
  zorvia::SkillRecords skills{};
  for (std::size_t i = 0; i < magic.size(); ++i) {
    const std::string name = (i % 3 == 0 ? "Sp\xE9ll " : "Spell ") + std::to_string(i + 1);
    std::copy(name.begin(), name.end(), magic[i].bytes.begin() + 4);
  }
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const std::string name = "Skill " + std::to_string(i + 1);
    std::copy(name.begin(), name.end(), skills[i].bytes.begin());
  }
  return zorvia::BuildActionList(magic, skills);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zorvia::ActionList actions = Actions();
  const std::string path = zorvia::fuzz::Scratch().Fresh("zorvia.ini");
  zorvia::fuzz::WriteFile(path, zorvia::fuzz::Text(data, size));

  zorvia::EditorFields first;
  zorvia::StoredSettings stored = zorvia::LoadSettingsRemembered(first, actions, path);
  if (zorvia::SaveSettingsMerged(first, actions, path, stored, {}).failed) {
    return 0;
  }
  zorvia::EditorFields second;
  (void)zorvia::LoadSettingsRemembered(second, actions, path);
  zorvia::fuzz::Require(second == first, "load, save, load gives the first load's fields");
  return 0;
}
