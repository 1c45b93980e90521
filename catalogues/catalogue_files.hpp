#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace zorvia {

inline constexpr std::size_t kRecordLength = 128;
inline constexpr std::size_t kMagicRecordCount = 60;
inline constexpr std::size_t kSkillRecordCount = 35;

// One 128-byte record as the file holds it. Only the name is interpreted; the other fields are
// kept as they are.
template <std::size_t NameOffset, std::size_t NameWidth>
struct CatalogueRecord {
  std::array<char, kRecordLength> bytes{};

  // The fixed-width name field, padding (blanks or NUL bytes) included.
  [[nodiscard]] std::string_view NameField() const {
    return {bytes.data() + NameOffset, NameWidth};
  }
};

// magic.dat: 4 bytes, the spell name (50), then 50 and 24 bytes the editor does not read.
using MagicRecord = CatalogueRecord<4, 50>;
// skills.dat: the skill name (20), then 15, 25 and 68 bytes the editor does not read.
using SkillRecord = CatalogueRecord<0, 20>;

using MagicRecords = std::array<MagicRecord, kMagicRecordCount>;
using SkillRecords = std::array<SkillRecord, kSkillRecordCount>;

// Reads the first 60 spell records; record n of the file is element n - 1. A shorter file leaves
// the missing records empty; records past the 60th are never read. Anything but a regular file
// (a named pipe, a device) is an error, like a missing file.
[[nodiscard]] Result<MagicRecords> ReadMagicFile(const std::string& path);

// The same for the first 35 skill records.
[[nodiscard]] Result<SkillRecords> ReadSkillsFile(const std::string& path);

}  // namespace zorvia
