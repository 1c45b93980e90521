#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"

// The few file-system operations the editor needs, with the operating system's calls kept behind
// them (files_posix.cpp, files_windows.cpp) so that the rest of the code builds unchanged for
// either system. Paths are UTF-8.
namespace zorvia::os {

// The content of a file. `notFound` tells a missing file (or missing folder on the way) from
// every other failure, which callers treat differently.
struct ReadOutcome {
  bool ok = false;
  bool notFound = false;
  std::string bytes;
  std::string reason;  // the system's reason when not ok
};

// Only regular files are read: a named pipe, a device or a socket at the path (or at the end of a
// link) is refused without waiting on it, with a reason saying what it is.
[[nodiscard]] ReadOutcome ReadWholeFile(const std::string& path);

// The same, but at most the first `limit` bytes, however large the file is. The buffer is sized
// from the file's size once; a file that grows or shrinks while it is read gives what was there.
[[nodiscard]] ReadOutcome ReadFileStart(const std::string& path, std::size_t limit);

// Replaces the content of the file at `path` with `bytes` so that a crash at any moment leaves
// either the old content or the new, never a mix. Writes through a symbolic link to its target
// and keeps the file's permissions. Creates a missing file only when its folder exists. Refuses a
// target that is not a regular file. Removes temporary files that an earlier, interrupted replace
// left beside the target. Where the folder refuses new files but the file itself may be written,
// the file is rewritten in place instead (not atomic, but the only way to save there).
[[nodiscard]] Status ReplaceFileContents(const std::string& path, std::string_view bytes);

struct FileStamp;

// The same, with the new content given as pieces written one after the other, so that a caller
// that changes a few values of a large file hands over the unchanged stretches of the old bytes
// where they lie instead of copying them into one new buffer first. Given `unchangedSince`, the
// file must still be that one at the last moment before it is replaced; otherwise nothing is
// changed and the failure's reason is kChangedMeanwhile (file_guard.hpp).
[[nodiscard]] Status ReplaceFileContents(const std::string& path,
                                         std::span<const std::string_view> pieces,
                                         const FileStamp* unchangedSince = nullptr);

// Removes the temporary files that interrupted replaces left beside the file at `path`, as every
// replace does first; for a save that finds the file already holding its values and so replaces
// nothing. Best effort: what cannot be removed stays.
void RemoveLeftoverTemporaries(const std::string& path);

// The process's current directory, as the system gives it.
[[nodiscard]] Result<std::string> CurrentDirectory();

// The separator that joins a directory and a file name on this system.
[[nodiscard]] char PathSeparator();

// The system's text for an errno value (POSIX) or a GetLastError code (Windows).
[[nodiscard]] std::string SystemReason(int code);

}  // namespace zorvia::os
