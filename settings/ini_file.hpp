#pragma once

#include <string>
#include <string_view>

#include "core/byte_buffer.hpp"
#include "core/error.hpp"
#include "platform/file_guard.hpp"

// The settings file on disk: its values read for a load, its whole content read to be changed, and
// the changed document put back safely. Every way into the file (a single value, a load, a save)
// reads and puts back through these.
namespace zorvia {

class IniDocument;
class IniKeys;

// The values of `keys` in the file at `path`, read a piece at a time (IniDocument's streamed
// read), for reading only; a missing or unreadable file opens as empty, so that every read gives
// its default.
// Given `stamp`, it receives the stamp of the file read, taken from the file held open; given
// `unreadable`, the system's reason when the file is there but could not be read (else empty).
[[nodiscard]] IniDocument ReadIniDocument(const std::string& path, const IniKeys& keys,
                                          os::FileStamp* stamp = nullptr,
                                          std::string* unreadable = nullptr);

// The file's bytes for changing values, and whether the file is there.
struct IniFileContent {
  ByteBuffer bytes;
  bool existed = false;
  os::FileStamp stamp;  // the file these bytes came from
};

// The same, with the file's stamp taken from `pin`, which the caller holds until its replace.
[[nodiscard]] Result<IniFileContent> ReadIniFileToChange(const std::string& path,
                                                         std::string_view what,
                                                         const os::PinnedStamp& pin);

// Refuses an existing file that cannot be read, since putting a document back over it would lose
// the rest of it; the failure carries `what`, the path and the reason.
[[nodiscard]] Result<IniFileContent> ReadIniFileToChange(const std::string& path,
                                                         std::string_view what);

// Puts `document`, opened on the content of the file at `path` (which `existed`), back into it:
// replaced once, atomically, when a write changed it; otherwise left alone, with only what
// interrupted saves left beside it removed. A failure carries `what`, the path and the reason.
// Given `unchangedSince`, a file that is no longer that one is left alone and the failure's
// reason is os::kChangedSinceRead.
[[nodiscard]] Status PutIniFileBack(const std::string& path, bool existed,
                                    const IniDocument& document, std::string_view what,
                                    const os::FileStamp* unchangedSince = nullptr);

}  // namespace zorvia
