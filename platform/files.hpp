#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_buffer.hpp"
#include "core/error.hpp"

// The few file-system operations the editor needs, with the operating system's calls kept behind
// them (files_posix.cpp, files_windows.cpp) so that the rest of the code builds unchanged for
// either system. Paths are UTF-8.
namespace zorvia::os {

// What tells whether a file is still the one that was read: its size, its last modification and
// which file it is (device and inode on POSIX; on Windows the volume's serial number and the file
// index, with the last-write time in seconds and nanoseconds since 1601). Only compared.
struct FileStamp {
  bool exists = false;  // false: there was no file at the path
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t fileId = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The content of a file. `notFound` tells a missing file (or missing folder on the way) from
// every other failure, which callers treat differently.
struct ReadOutcome {
  bool ok = false;
  bool notFound = false;
  ByteBuffer bytes;
  std::string reason;  // the system's reason when not ok
  FileStamp stamp;     // the file as it was when these bytes were read; `exists` false if missing
};

// Only regular files are read: a named pipe, a device or a socket at the path (or at the end of a
// link) is refused without waiting on it, with a reason saying what it is.
[[nodiscard]] ReadOutcome ReadWholeFile(const std::string& path);

// Called as a read goes on with the bytes read so far (the start of the buffer the outcome will
// hold), so that a caller can scan each piece while it is still in the processor's cache.
using ReadProgress = std::function<void(std::string_view filled)>;

// The same, reading a piece at a time and telling `progress` after each.
[[nodiscard]] ReadOutcome ReadWholeFile(const std::string& path, const ReadProgress& progress);

// The same, but at most the first `limit` bytes, however large the file is. The buffer is sized
// from the file's size once; a file that grows or shrinks while it is read gives what was there.
[[nodiscard]] ReadOutcome ReadFileStart(const std::string& path, std::size_t limit,
                                        const ReadProgress& progress = {});

// Where a streamed read puts the file's next bytes: called first with 0, then after each read with
// how many bytes it put into the room given last. An empty room ends the read.
using PieceRoom = std::function<std::span<char>(std::size_t got)>;

// Reads the file a piece at a time into the rooms `room` gives, so that a reader that keeps only
// what it needs takes the same memory for a file of any size; the outcome holds no bytes.
[[nodiscard]] ReadOutcome StreamFile(const std::string& path, const PieceRoom& room);

// The stamp of the file at `path` now, without reading it; `exists` false when there is none.
[[nodiscard]] Result<FileStamp> CurrentStamp(const std::string& path);

// What a save left in the file. Every state but kSaved comes with the system's reason.
enum class SaveState {
  kSaved,            // the new content is in place and on disk
  kNotConfirmed,     // the new content is in place, but the system could not confirm it is on disk
  kUnchanged,        // the save failed and the file holds what it held (or there still is none)
  kFileChanged,      // refused: the file is no longer the one the caller read; nothing was written
  kPossiblyDamaged,  // the save failed and so did putting the old content back
};

struct SaveOutcome {
  SaveState state = SaveState::kSaved;
  std::string reason;
  // kPossiblyDamaged: a copy of the old content (failing that, the journal that holds it and puts
  // it back at the next read of the file); empty when there is none.
  std::string oldCopy;

  // Whether the file now holds the new content.
  [[nodiscard]] bool Written() const {
    return state == SaveState::kSaved || state == SaveState::kNotConfirmed;
  }
  // As a caller's Status: nothing for kSaved; for a save that changed nothing an Error beginning
  // with `failed` ("Could not save the settings file"); for the other states their own texts.
  [[nodiscard]] Status AsStatus(std::string_view failed, const std::string& path) const;
};

// The reason of kFileChanged.
inline constexpr const char* kChangedSinceRead =
    "another program changed the file since it was read";

// Replaces the content of the file at `path` with the pieces, written one after the other, so
// that a caller that changes a few values of a large file hands over the unchanged stretches of
// the old bytes where they lie. A crash at any moment leaves the old content or the new.
// - The new file keeps what the old one is: mode, owner and group, ACL and extended attributes;
//   it is written beside the target under a temporary name, readable by its owner only (on
//   Windows, by no one the file's own access list keeps out) until it takes the name. Where that
//   cannot keep the file what it is (the owner or group cannot be given, other hard links, a
//   folder that refuses a new name or the rename) the file is rewritten in place, with its old
//   content kept aside to be put back on any failure and, in a journal, by the next read or save
//   after a crash.
// - A symbolic link is followed to its target only when it belongs to this user or to the
//   target's owner; a link another user planted is refused.
// - Creates a missing file only when its folder exists; refuses a target that is not a regular
//   file; removes temporary files that an earlier, interrupted replace left beside the target.
// - With `expected`, refuses (kFileChanged) when the file is no longer the one so stamped.
[[nodiscard]] SaveOutcome SaveFileContents(const std::string& path,
                                           std::span<const std::string_view> pieces,
                                           const std::optional<FileStamp>& expected = std::nullopt);

// SaveFileContents as a Status whose failures begin "Could not save the file".
[[nodiscard]] Status ReplaceFileContents(const std::string& path, std::string_view bytes);
[[nodiscard]] Status ReplaceFileContents(const std::string& path,
                                         std::span<const std::string_view> pieces);

// Removes the temporary files that interrupted replaces left beside the file at `path`, as every
// replace does first; for a save that finds the file already holding its values and so replaces
// nothing. Best effort: what cannot be removed stays.
void RemoveLeftoverTemporaries(const std::string& path);

// What the file layer found and did on its own since the last call, for the player: a settings
// file that another program wrote after a save of it was interrupted, kept as it is, and where
// its old content was put. Each notice is given once.
[[nodiscard]] std::vector<std::string> TakeFileNotices();

// The process's current directory, as the system gives it.
[[nodiscard]] Result<std::string> CurrentDirectory();

// The separator that joins a directory and a file name on this system.
[[nodiscard]] char PathSeparator();

// The system's text for an errno value (POSIX) or a GetLastError code (Windows).
[[nodiscard]] std::string SystemReason(int code);

}  // namespace zorvia::os
