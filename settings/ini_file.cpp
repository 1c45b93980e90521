/*
 * Streams an INI file into a read-only document, or reads it whole for a change and saves it back.
 * Reading to show values falls back to defaults on failure; reading to change stops with an error
 * unless the file is merely missing. That read's existence flag and stamp serve the later save.
 */
#include "settings/ini_file.hpp"

#include <optional>
#include <span>
#include <utility>

#include "platform/files.hpp"
#include "settings/ini_document.hpp"

namespace zorvia {

IniDocument ReadIniDocument(const std::string& path, const IniKeys& keys, os::FileStamp* stamp,
                            std::string* unreadable) {
  IniDocument document(keys);
  const os::ReadOutcome file = os::StreamFile(path, [&document](std::size_t got) {
    // A count of 0 brings nothing to scan, so `Took` is skipped; the empty span ends the read
    // early.
    return got == 0 || document.Took(got) ? document.Room() : std::span<char>();
  });
  if (stamp != nullptr) {
    *stamp = file.stamp;
  }
  if (unreadable != nullptr) {
    *unreadable = file.ok || file.notFound ? std::string() : file.reason;
  }
  // A failed stream may have filled some values, so an empty document replaces it and each `Read`
  // gives its default.
  if (!file.ok) {
    return {ByteBuffer(), keys};
  }
  document.Finish();
  return document;
}

Result<IniFileContent> ReadIniFileToChange(const std::string& path, std::string_view what) {
  os::ReadOutcome file = os::ReadWholeFile(path);
  if (!file.ok && !file.notFound) {
    return Error{std::string(what), path, "it could not be read: " + file.reason};
  }
  return IniFileContent{std::move(file.bytes), file.ok, file.stamp};
}

Result<IniFileContent> ReadIniFileToChange(const std::string& path, std::string_view what,
                                           const os::PinnedStamp& pin) {
  Result<IniFileContent> content = ReadIniFileToChange(path, what);
  if (content) {
    // The file held open: when the bytes came from a newer one, the save sees it changed.
    content.value().stamp = pin.stamp();
  }
  return content;
}

Status PutIniFileBack(const std::string& path, bool existed, const IniDocument& document,
                      std::string_view what, const os::FileStamp* unchangedSince) {
  // A missing file is saved even without changes.
  if (existed && !document.Changed()) {
    // The file already holds every value; only what an interrupted save left beside it goes.
    os::RemoveLeftoverTemporaries(path);
    return std::nullopt;
  }
  // Must outlive the save: a UTF-16LE file's pieces point into it.
  std::string storage;
  return os::SaveFileContents(
             path, document.Pieces(storage),
             unchangedSince != nullptr ? std::optional(*unchangedSince) : std::nullopt)
      .AsStatus(what, path);
}

}  // namespace zorvia
