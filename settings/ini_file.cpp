#include "settings/ini_file.hpp"

#include <utility>

#include "platform/files.hpp"
#include "settings/ini_document.hpp"

namespace zorvia {

std::string ReadIniFile(const std::string& path) {
  os::ReadOutcome file = os::ReadWholeFile(path);
  return file.ok ? std::move(file.bytes) : std::string();
}

Result<IniFileContent> ReadIniFileToChange(const std::string& path, std::string_view what) {
  return ReadIniFileToChange(path, what, os::PinnedStamp(path));
}

Result<IniFileContent> ReadIniFileToChange(const std::string& path, std::string_view what,
                                           const os::PinnedStamp& pin) {
  const os::FileStamp& stamp = pin.stamp();
  os::ReadOutcome file = os::ReadWholeFile(path);
  if (!file.ok && !file.notFound) {
    return Error{std::string(what), path, "it could not be read: " + file.reason};
  }
  return IniFileContent{std::move(file.bytes), file.ok, stamp};
}

Status PutIniFileBack(const std::string& path, bool existed, const IniDocument& document,
                      std::string_view what, const os::FileStamp* unchangedSince) {
  if (existed && !document.Changed()) {
    // The file already holds every value; only what an interrupted save left beside it goes.
    os::RemoveLeftoverTemporaries(path);
    return std::nullopt;
  }
  std::string storage;
  if (auto failure = os::ReplaceFileContents(path, document.Pieces(storage), unchangedSince)) {
    failure->what = what;
    failure->path = path;
    return failure;
  }
  return std::nullopt;
}

}  // namespace zorvia
