#pragma once

#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "platform/files.hpp"

// What lets a save notice that another program changed the settings file since it was read, and
// lets instances of this editor take turns at saving it.
namespace zorvia::os {

// The stamp of the file at `path`, held for as long as this lives. POSIX: the file is kept open,
// so that its inode cannot be freed and given to the next new file, which would otherwise be
// taken for the same file when it has the same size and a modification time within the same
// clock tick. Windows: file indexes carry a sequence number that a reused one does not share.
class PinnedStamp {
 public:
  explicit PinnedStamp(const std::string& path);
  PinnedStamp(const PinnedStamp&) = delete;
  PinnedStamp& operator=(const PinnedStamp&) = delete;
  PinnedStamp(PinnedStamp&&) = delete;
  PinnedStamp& operator=(PinnedStamp&&) = delete;
  ~PinnedStamp();  // NOLINT(performance-trivially-destructible): closes the file on POSIX

  [[nodiscard]] const FileStamp& stamp() const { return stamp_; }

 private:
  FileStamp stamp_;
  std::intptr_t handle_ = -1;
};

// Held for the whole of a save, so that two editors never merge over the same reading of the
// file. POSIX: an flock on a lock file named after the file's full path in a folder only the user
// may change (the runtime folder, or the cache folder), so that the same user's editors take
// turns and no other user can hold them off; the game never sees it. Windows: a named mutex for
// the file's full path, which leaves nothing on disk.
class SaveLock {
 public:
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  SaveLock(SaveLock&& other) noexcept;
  SaveLock& operator=(SaveLock&& other) = delete;
  ~SaveLock();

  // Waits up to a few seconds for another editor's save of the file at `path` to end. Where the
  // system cannot lock at all (a folder that cannot be opened), the save goes on unlocked: the
  // check before the replace still guards it.
  [[nodiscard]] static Result<SaveLock> Take(const std::string& path);

 private:
  explicit SaveLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

}  // namespace zorvia::os
