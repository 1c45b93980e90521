/*
 * Copies the leading fixed-length records of a catalogue file into a zero-filled array, whose
 * element count sets how much is read.
 */
#include "catalogues/catalogue_files.hpp"

#include <algorithm>

#include "platform/files.hpp"

namespace zorvia {
namespace {

template <typename Records>
Result<Records> ReadRecords(const std::string& path, const char* description) {
  // Only the records the editor uses are read, however large the file (or whatever it is).
  Records records{};
  // At 128 bytes a record, at most 7680 bytes for spells and 4480 for skills.
  const os::ReadOutcome file = os::ReadFileStart(path, records.size() * kRecordLength);
  if (!file.ok) {
    return Error{std::string("Could not read the ") + description, path, file.reason};
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t start = i * kRecordLength;
    if (start >= file.bytes.size()) {
      break;
    }
    // The last record may be cut short: a 200-byte file gives record 0 all 128 bytes and record 1
    // the other 72, its rest staying zero.
    const std::size_t length = std::min(kRecordLength, file.bytes.size() - start);
    std::copy_n(file.bytes.view().begin() + static_cast<std::ptrdiff_t>(start), length,
                records[i].bytes.begin());
  }
  return records;
}

}  // namespace

Result<MagicRecords> ReadMagicFile(const std::string& path) {
  return ReadRecords<MagicRecords>(path, "spell catalogue");
}

Result<SkillRecords> ReadSkillsFile(const std::string& path) {
  return ReadRecords<SkillRecords>(path, "skill catalogue");
}

}  // namespace zorvia
