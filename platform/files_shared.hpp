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

// ---- The link rule, once for both systems ----
//
// As the Linux kernel's protected-symlinks rule has it, a symbolic link on the way to the file a
// save writes is followed only when it belongs to the user saving or to the owner of what it
// leads to: a link that another user planted in a folder they can write leads nowhere. `links`
// are the owners of the links in the order they are met, `running` the owners the user saving
// gives what they make (on Windows, the user and the token's default owner), `target` the owner
// of the file the links lead to (for a link to nothing yet, of the folder it would be made in).
// The place in `links` of the first link not to follow, or nothing.
template <typename Owner>
[[nodiscard]] std::optional<std::size_t> ForeignLink(std::span<const Owner> links,
                                                     std::span<const Owner> running,
                                                     const Owner& target) {
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (links[i] != target &&
        std::find(running.begin(), running.end(), links[i]) == running.end()) {
      return i;
    }
  }
  return std::nullopt;
}

// The refusal of such a link, named by its path and the path it leads to.
[[nodiscard]] std::string ForeignLinkReason(std::string_view link, std::string_view target);

// ---- What an in-place save keeps aside, for the next read after a crash ----
//
// Before an in-place save overwrites anything, it writes a journal to the user's cache folder and
// flushes it: which file (its full path after every link, and its inode or file index), when, by
// when its writes into the file end, the old content and the new one with their lengths and
// digests, and a checksum of all that. The save holds the journal locked until it is done (on
// POSIX its lock, on Windows a handle that shares nothing) and removes it when it ends, in
// success or with the old content put back. A journal found unlocked belongs to a save that was
// killed or cut off by a power failure: the next read or save of the file settles it
// (SettleJournal) from the record alone.

// A digest of bytes (64-bit FNV-1a): it names journals and checks them against a torn write or a
// damaged disk, not against anyone's will (the cache folder is the user's own).
[[nodiscard]] std::uint64_t Digest(std::string_view bytes,
                                   std::uint64_t from = 14695981039346656037ULL);

// The digest of a file's full path, in hexadecimal: what names the files kept for it, its journal
// and its save lock.
[[nodiscard]] std::string PathDigest(std::string_view fullPath);

// The journal's name in the cache folder for the file whose full path is `target`. A path, not
// the device number, which another mount or boot may change; the record names the file again.
[[nodiscard]] std::string JournalFileName(std::string_view target);

// A moment in the time base of the system's file stamps (FileStamp::modifiedSeconds).
struct StampTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  friend bool operator<(const StampTime& a, const StampTime& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
  }
  friend bool operator>(const StampTime& a, const StampTime& b) { return b < a; }
  friend bool operator<=(const StampTime& a, const StampTime& b) { return !(b < a); }
};

// The last moment at which an in-place save of `bytes` bytes, journalled at `now`, may start a
// write into the file: a later change of the file is another program's.
[[nodiscard]] StampTime WritesEndBy(StampTime now, std::size_t bytes);

struct JournalRecord {
  std::string_view target;  // the file's full path after every link
  std::uint64_t fileId = 0;
  StampTime written;
  StampTime writesEndBy;
  std::string_view old;
  std::string_view fresh;
};

// The journal's bytes, in the order written: a header, the old content, the new one and the
// checksum. The pieces point into `storage`, `record.old` and `fresh` (record.fresh is ignored).
[[nodiscard]] std::vector<std::string_view> JournalPieces(const JournalRecord& record,
                                                          std::span<const std::string_view> fresh,
                                                          std::string& storage);

enum class JournalState {
  kWhole,     // the record is complete and its checksum holds
  kCutShort,  // the journal ends before its record does: its save never touched the file
  kDamaged,   // complete in length but not what was written
};

struct ParsedJournal {
  JournalState state = JournalState::kCutShort;
  JournalRecord record;  // kWhole only; pointing into the parsed text
};

[[nodiscard]] ParsedJournal ParseJournal(std::string_view text);

// Whether `now` is what an in-place write of `fresh` over `old` (or the putting back of `old`)
// leaves when cut off at any moment, by a kill or a power failure: each byte the old one, the new
// one, or a zero where the file grows (the room taken) or shrinks (the system clears the end of a
// block it cuts), at one of the lengths the write passes through.
[[nodiscard]] bool IsMixOf(std::string_view now, std::string_view old, std::string_view fresh);

// The file as recovery finds it.
struct FileNow {
  std::string bytes;
  std::uint64_t fileId = 0;
  StampTime modified;
};

enum class JournalVerdict {
  kDone,     // the file holds the old or the new content
  kPutBack,  // the file is what the cut-off save left: the old content goes back
  kKeep,     // another program wrote the file since: it stays, the old content is kept aside
};

[[nodiscard]] JournalVerdict Judge(const JournalRecord& record, const FileNow& now);

// What settling a journal did: whether the journal may go (never while it holds the only good
// copy of the old content) and what the player is to be told (empty: nothing).
struct Settled {
  bool journalGoes = false;
  std::string notice;
};

// Settles the journal `text` of a killed save (nothing: it could not be read) found for the file
// `target`. `readNow` reads the file (nothing on failure); `putBack` writes the old content into
// it (false on failure); `keep` writes bytes to a named copy in the cache folder and gives its
// path (nothing on failure). A journal of another file (a digest shared by two paths) is left.
[[nodiscard]] Settled SettleJournal(
    const std::optional<std::string>& text, std::string_view target,
    const std::function<std::optional<FileNow>()>& readNow,
    const std::function<bool(std::string_view old)>& putBack,
    const std::function<std::optional<std::string>(std::string_view)>& keep);

// ---- The in-place write, once for both systems ----
//
// Each system gives the steps over its own calls (each the system's error code, or 0) and keeps
// the journal; the order and what a failure leads to are here.

// The code a step gives when it would start a write past the time its journal allows.
inline constexpr int kPastJournalTime = -1;

struct InPlaceSteps {
  std::function<int(std::uint64_t oldSize, std::uint64_t newSize)> takeRoom;  // for growth
  // Writes the pieces from the file's start; when `guarded` (the new content, not the old put
  // back), no call starts past the journal's time (kPastJournalTime).
  std::function<int(std::span<const std::string_view> pieces, bool guarded)> writeFromStart;
  std::function<int()> flush;
  std::function<int(std::uint64_t size)> setLength;
  std::function<bool()> inTime;                          // the journal's time is not up
  std::function<std::optional<std::string>()> readBack;  // the whole file as it now is
};

enum class InPlaceEnd {
  kSaved,            // the journal may go
  kUnchanged,        // the file holds the old content again; the journal may go
  kPossiblyDamaged,  // the journal stays, and the old content is kept aside
};

struct InPlaceResult {
  InPlaceEnd end = InPlaceEnd::kSaved;
  int failure = 0;  // the step's code, for the reason
};

// Room for longer content is taken before any old byte is overwritten, so that a full disk (or a
// size limit) refuses the save before the file is touched; a shorter file is cut only once its
// new content is on disk, so that a power cut leaves the new bytes followed by old ones or by
// zeros, never the cut before the bytes. Any failure puts the old content back; when that fails
// too, the file read back whole is the truth (a write refused for want of room may have changed
// nothing).
[[nodiscard]] InPlaceResult WriteInPlaceSteps(const InPlaceSteps& steps, std::string_view old,
                                              std::span<const std::string_view> pieces);

// The reason of a failed in-place write: the system's text for `code`, or ours for
// kPastJournalTime.
[[nodiscard]] std::string InPlaceReason(int code);

// What an in-place save tells once its steps have ended: with the new or the old content in the
// file, `dropJournal`; otherwise `keepJournal` leaves the journal for the next read to try again,
// and `oldContentAt` names where the old content is now (a copy in the cache folder, or else the
// journal itself).
[[nodiscard]] SaveOutcome InPlaceOutcome(const InPlaceResult& result,
                                         const std::function<void()>& dropJournal,
                                         const std::function<void()>& keepJournal,
                                         const std::function<std::string()>& oldContentAt);

// ---- The save, once for both systems ----
//
// Each system gives the steps over its own calls; the order, and where each refusal or failure
// leads, are here (SaveWithSteps).

// How a step of a replace ends.
enum class StepEnd {
  kGoOn,     // done: the next step follows (after the placing, the save is done as `outcome` says)
  kInPlace,  // the folder or the system refuses the replace: an existing file is written in place
  kChanged,  // the file is no longer the one read
  kFailed,   // `outcome` says why, and what the file holds
};

struct StepResult {
  StepEnd end = StepEnd::kGoOn;
  // kGoOn from the placing: how the save ended; kInPlace: the failure for a file not there yet;
  // kFailed: the outcome.
  SaveOutcome outcome;
};

// What inspecting finds of the file a save writes: nothing there yet, or the file and its stamp.
struct TargetFound {
  bool exists = false;
  FileStamp stamp;
};

struct SaveSteps {
  // Finds the file the path leads to, settles what a killed save of it left, and refuses what
  // must not be written (the error's reason).
  std::function<Result<TargetFound>()> inspect;
  // Waits for the saves of the same file, held to the end of the story; the reason it could not.
  // Absent where the system needs no such turn.
  std::function<std::optional<std::string>()> takeTurn;
  // Whether a replace would lose what the existing file is (its other names, a program holding
  // it, a folder that never gives a name up), leaving in place as the one way.
  std::function<bool()> inPlaceOnly;
  std::function<void()> removeStaleTemporaries;
  std::function<StepResult()> createTemporary;
  std::function<StepResult()> giveWhatTheFileIs;  // owner, attributes: all but the content
  std::function<StepResult()> fill;               // the content, flushed
  std::function<StepResult()> stillAsRead;        // the target is still the file read
  std::function<StepResult()> place;              // the temporary takes the file's name
  // The temporary goes, whatever of it is left, when it did not take the name.
  std::function<void()> discard;
  std::function<SaveOutcome()> writeInPlace;
};

// Inspects the target, checks its stamp against `expected`, chooses a replace or the write in
// place, removes stale temporaries, then makes the temporary, gives it what the file is, fills
// it, checks the file is still the one read and places it. A refusal on the way falls back to the
// write in place for an existing file; the temporary of a replace that did not end goes.
[[nodiscard]] SaveOutcome SaveWithSteps(const SaveSteps& steps,
                                        const std::optional<FileStamp>& expected);

// Where a save of the file at `path` would keep its journal now, with what it records of the
// file: its full path and id, and the moment; nothing when the file or the cache folder cannot be
// reached. For tests that plant a killed save's journal.
struct JournalPlace {
  std::string journal;
  std::string fullPath;
  std::uint64_t fileId = 0;
  StampTime now;
};
[[nodiscard]] std::optional<JournalPlace> JournalPlaceOf(const std::string& path);

// What the file layer has to tell the player that no caller asked for (a file kept after a
// cut-off save): added here, taken by TakeFileNotices.
void Tell(std::string notice);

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
