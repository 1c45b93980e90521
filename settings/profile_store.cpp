/*
 * Handles one INI entry per call through an IniDocument opened for that key alone; a write reads
 * the file, changes it in memory and puts it back, stopping at the first step that fails.
 */
#include "settings/profile_store.hpp"

#include <utility>

#include "settings/ini_document.hpp"
#include "settings/ini_file.hpp"

namespace zorvia {
namespace {

constexpr std::string_view kCouldNotSave = "Could not save the settings file";

}  // namespace

std::string ProfileStore::ReadProfileString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue, std::size_t capacity,
                                            const std::string& path) const {
  const IniKey wanted[] = {{section, key}};
  const IniKeys keys(wanted);
  const IniDocument document = ReadIniDocument(path, keys);
  return document.Read(section, key, defaultValue, capacity);
}

Status ProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value, const std::string& path) const {
  Result<IniFileContent> file = ReadIniFileToChange(path, kCouldNotSave);
  if (!file) {
    return file.error();
  }
  const IniKey wanted[] = {{section, key}};
  // Only the bytes are moved out of the result; its existed flag is still needed for the final
  // step.
  IniDocument document(std::move(file.value().bytes), wanted);
  // Write returns a reason on refusal and nothing on success, so this branch is the failure, taken
  // before the file is replaced.
  if (auto why = document.Write(section, key, value)) {
    return Error{std::string(kCouldNotSave), path, *why};
  }
  return PutIniFileBack(path, file.value().existed, document, kCouldNotSave);
}

std::optional<std::string> WhyUnwritable(std::string_view value) {
  // An empty document has no UTF-16 mark, so the value is judged by the ANSI rules.
  return IniDocument(std::string(), {}).WhyUnwritable(value);
}

}  // namespace zorvia
