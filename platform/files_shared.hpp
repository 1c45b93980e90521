#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_buffer.hpp"
#include "platform/files.hpp"

// What the POSIX and the Windows file layers have in common: the names of the temporary files a
// replace makes, the texts of its refusals, the sized read and the journal of an in-place save.
// Only the file layer (and its tests) includes it.
namespace zorvia::os::detail {

inline constexpr const char* kCouldNotSave = "Could not save the file";

// A UTF-8 path as the standard library takes it, and back.
[[nodiscard]] std::filesystem::path FsPath(const std::string& utf8);
[[nodiscard]] std::string Utf8Of(const std::filesystem::path& path);

// The reason given when the path names something other than a regular file: the system's own
// text for a folder, which it has, and ours for the rest ("a named pipe"), which it lacks.
[[nodiscard]] std::string NotRegularReason(bool folder, const char* kind);

// A name for the temporary file, hidden and beside the target so the final rename stays on one
// file system. `attempt` makes each try's name different.
[[nodiscard]] std::filesystem::path TemporaryBeside(const std::filesystem::path& target,
                                                    unsigned attempt);

// Whether `candidate` is a name TemporaryBeside gives for a target called `name`:
// "." name "." digits ".tmp".
[[nodiscard]] bool IsTemporaryNameFor(std::string_view name, std::string_view candidate);

[[nodiscard]] std::size_t TotalSize(std::span<const std::string_view> pieces);

// ---- What an in-place save keeps aside, for the next read after a crash ----
//
// Before an in-place save overwrites anything, it writes the old and the new content to a
// journal in the user's cache folder, named after which file it is (JournalFileName), and holds
// the journal locked until it is done (on POSIX its lock, on Windows a handle that shares
// nothing); a save that ends (in success or with the old content put back) removes it. A journal
// found unlocked belongs to a save that was killed: the next read or save of the file settles it
// (SettleJournal) and then removes it.

// The journal's name in the cache folder for the file `fileId` of the device (or volume) `device`.
[[nodiscard]] std::string JournalFileName(std::uint64_t device, std::uint64_t fileId);

// What a journal holds, in the order written: a header naming the target and the three sizes,
// then the old content, then the new one. The pieces point into `header`, `old` and `fresh`.
[[nodiscard]] std::string JournalHeader(std::string_view target, std::size_t oldSize,
                                        std::size_t newSize);
[[nodiscard]] std::vector<std::string_view> JournalPieces(const std::string& header,
                                                          std::string_view old,
                                                          std::span<const std::string_view> fresh);

struct JournalContents {
  std::string_view old;
  std::string_view fresh;
};

// The old and the new content a journal holds; nothing for one that is not complete.
[[nodiscard]] std::optional<JournalContents> ParseJournal(std::string_view text);

// Whether `now` is what an in-place write of `fresh` over `old` (or the putting back of `old`)
// leaves when cut off at any moment: each byte the old one, the new one or the room taken for
// growth, at one of the lengths the write passes through.
[[nodiscard]] bool IsMixOf(std::string_view now, std::string_view old, std::string_view fresh);

// Settles the journal `text` of a killed save (nothing: it could not be read): the file, read by
// `readNow` (nothing on failure), gets its old content back through `putBack` (false on failure)
// when it is still a mix of the two and neither whole; otherwise another program wrote it since,
// and it is left alone. Whether the journal may go: not when the file could not be read or put
// back, so that the next read tries again.
[[nodiscard]] bool SettleJournal(const std::optional<std::string>& text,
                                 const std::function<std::optional<std::string>()>& readNow,
                                 const std::function<bool(std::string_view old)>& putBack);

// Reads at most `limit` bytes of a file that held `expected` bytes when it was opened into
// `bytes`. `readSome(into, most)` reads at most `most` bytes and gives how many (0 at the end) or
// nothing when the system fails. The expected size is read straight into place, with no buffer
// between and no regrowth; what the file grew by since, or the whole of a file whose size the
// system gives as 0 (as it does for some generated files), follows a piece at a time. With a
// `progress`, the expected size is read in pieces small enough to stay in the processor's cache,
// each handed over once read.
// The two kinds of buffer a read fills: a ByteBuffer, never cleared first, for the files the
// editor reads, and a string for the copies a save keeps.
inline void Resize(ByteBuffer& bytes, std::size_t size) {
  if (size > bytes.size()) {
    bytes = ByteBuffer(size);
  } else {
    bytes.Shrink(size);
  }
}
inline void Resize(std::string& bytes, std::size_t size) { bytes.resize(size); }
inline void Append(ByteBuffer& bytes, std::string_view more) { bytes.Append(more); }
inline void Append(std::string& bytes, std::string_view more) { bytes.append(more); }

template <typename Buffer, typename ReadSome>
bool ReadSized(Buffer& bytes, std::size_t expected, std::size_t limit, const ReadSome& readSome,
               const std::function<void(std::string_view)>& progress = {}) {
  constexpr std::size_t kPiece = std::size_t{256} * 1024;
  Resize(bytes, std::min(expected, limit));
  const std::size_t sized = bytes.size();
  std::size_t filled = 0;
  while (filled < sized) {
    const std::size_t most = progress ? std::min(kPiece, sized - filled) : sized - filled;
    const std::optional<std::size_t> got = readSome(bytes.data() + filled, most);
    if (!got) {
      return false;
    }
    if (*got == 0) {
      break;  // it shrank since
    }
    filled += *got;
    if (progress) {
      progress(std::string_view(bytes.data(), filled));
    }
  }
  Resize(bytes, filled);
  if (filled == sized) {
    char more[65536];
    while (filled < limit) {
      const std::optional<std::size_t> got = readSome(more, std::min(sizeof more, limit - filled));
      if (!got) {
        return false;
      }
      if (*got == 0) {
        break;
      }
      Append(bytes, std::string_view(more, *got));
      filled += *got;
      if (progress) {
        progress(std::string_view(bytes.data(), filled));
      }
    }
  }
  return true;
}

// What a read of a whole file is asked for: its start into the outcome's buffer (up to `limit`,
// telling `progress`), or with a `room` a piece at a time into the caller's buffers, keeping none.
struct ReadRequest {
  std::size_t limit = SIZE_MAX;
  const ReadProgress* progress = nullptr;
  const PieceRoom* room = nullptr;
};

template <typename ReadSome>
bool ReadRequested(ByteBuffer& bytes, std::size_t expected, const ReadRequest& request,
                   const ReadSome& readSome) {
  if (request.room == nullptr) {
    static const ReadProgress kUntold;
    return ReadSized(bytes, expected, request.limit, readSome,
                     request.progress != nullptr ? *request.progress : kUntold);
  }
  for (std::span<char> room = (*request.room)(0); !room.empty();) {
    const std::optional<std::size_t> got = readSome(room.data(), room.size());
    if (!got) {
      return false;
    }
    if (*got == 0) {
      break;
    }
    room = (*request.room)(*got);
  }
  return true;
}

}  // namespace zorvia::os::detail
