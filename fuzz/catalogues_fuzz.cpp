// The catalogue readers and the action list over any two files. Input: two bytes giving the
// length of magic.dat's part (little-endian, cut to what follows), then magic.dat, then
// skills.dat.
//
// Invariants: each record holds the file's bytes at its place, and zeros past the file's end;
// the action list holds "(none)", the 60 spells and the 35 skills with their ids and shown
// names, every name valid text the code page can hold again; each id is found at its own entry.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogues/action_list.hpp"
#include "catalogues/catalogue_files.hpp"
#include "fuzz_support.hpp"
#include "platform/text_encoding.hpp"

namespace {

using zorvia::fuzz::Require;

template <typename Records>
void RequireRecordsHold(const Records& records, std::string_view file) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t start = std::min(file.size(), i * zorvia::kRecordLength);
    const std::string_view expected = file.substr(start, zorvia::kRecordLength);
    const auto& bytes = records[i].bytes;
    Require(std::equal(expected.begin(), expected.end(), bytes.begin()),
            "a record holds the file's bytes at its place");
    Require(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(expected.size()), bytes.end(),
                        [](char c) { return c == 0; }),
            "a record past the file's end is empty");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = zorvia::fuzz::Text(data, size);
  std::size_t magicLength = 0;
  if (rest.size() >= 2) {
    magicLength = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), rest.size() - 2);
    rest.remove_prefix(2);
  }
  const std::string_view magicBytes = rest.substr(0, magicLength);
  const std::string_view skillsBytes = rest.substr(magicLength);
  const std::string magicPath = zorvia::fuzz::Scratch().Fresh("magic.dat");
  const std::string skillsPath = zorvia::fuzz::Scratch().Fresh("skills.dat");
  zorvia::fuzz::WriteFile(magicPath, magicBytes);
  zorvia::fuzz::WriteFile(skillsPath, skillsBytes);

  const auto magic = zorvia::ReadMagicFile(magicPath);
  const auto skills = zorvia::ReadSkillsFile(skillsPath);
  Require(magic.ok() && skills.ok(), "a regular file of any content reads");
  RequireRecordsHold(magic.value(), magicBytes);
  RequireRecordsHold(skills.value(), skillsBytes);

  const zorvia::ActionList actions = zorvia::BuildActionList(magic.value(), skills.value());
  Require(actions[0].name == "(none)" && actions[0].id == 0, "entry 0 is (none)");
  for (std::size_t i = 1; i < actions.size(); ++i) {
    const bool spell = i <= zorvia::kMagicRecordCount;
    const std::string_view field =
        spell ? magic.value()[i - 1].NameField()
              : skills.value()[i - 1 - zorvia::kMagicRecordCount].NameField();
    const auto id = static_cast<std::int16_t>(
        spell ? i : zorvia::kFirstSkillId + (i - 1 - zorvia::kMagicRecordCount));
    Require(actions[i].id == id, "ids run 1 to 60, then 1025 to 1059");
    Require(actions[i].name == zorvia::DisplayName(field), "the shown name is the record's");
    Require(zorvia::Utf8ToAnsi(actions[i].name).has_value(), "a shown name is ANSI text again");
    Require(zorvia::IndexOfId(actions, id) == static_cast<int>(i), "an id is found at its entry");
  }
  return 0;
}
