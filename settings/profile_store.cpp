#include "settings/profile_store.hpp"

#include <utility>

#include "platform/files.hpp"
#include "settings/ini_document.hpp"

// Single values, each call on its own: the file is read, parsed for the one key, changed in
// memory and replaced, by the same document code that a load and a save use.

namespace zorvia {
namespace {

constexpr const char* kCouldNotSave = "Could not save the settings file";

}  // namespace

std::string ProfileStore::ReadProfileString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue, std::size_t capacity,
                                            const std::string& path) const {
  os::ReadOutcome file = os::ReadWholeFile(path);
  const IniKey wanted[] = {{section, key}};
  const IniDocument document(file.ok ? std::move(file.bytes) : std::string(), wanted);
  return document.Read(section, key, defaultValue, capacity);
}

Status ProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value, const std::string& path) const {
  // An existing file that cannot be read is left alone: replacing it would lose the rest of it.
  os::ReadOutcome file = os::ReadWholeFile(path);
  if (!file.ok && !file.notFound) {
    return Error{kCouldNotSave, path, "it could not be read: " + file.reason};
  }
  const IniKey wanted[] = {{section, key}};
  IniDocument document(std::move(file.bytes), wanted);
  if (auto why = document.Write(section, key, value)) {
    return Error{kCouldNotSave, path, *why};
  }
  return StoreDocument(path, file.ok, document, kCouldNotSave);
}

Status StoreDocument(const std::string& path, bool existed, const IniDocument& document,
                     std::string_view what) {
  if (existed && !document.Changed()) {
    // The file already holds every value; only what an interrupted save left beside it goes.
    os::RemoveLeftoverTemporaries(path);
    return std::nullopt;
  }
  std::string storage;
  return os::SaveFileContents(path, document.Pieces(storage)).AsStatus(what, path);
}

std::optional<std::string> WhyUnwritable(std::string_view value) {
  return IniDocument(std::string(), {}).WhyUnwritable(value);
}

}  // namespace zorvia
