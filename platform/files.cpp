/*
 * Holds the parts of file saving that do not depend on the system: the system's work is passed in
 * as steps, and the code here fixes their order and weighs their results. SaveWithSteps fills a
 * temporary file and puts it in the target's place, or falls back to writing in place. For
 * in-place writes, JournalPieces lays out a record of the old and new bytes; after an interruption
 * SettleJournal parses it, judges the file against it and restores the old content or sets a copy
 * aside. Notices gather in one locked list until TakeFileNotices empties it.
 */
#include "platform/files.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files_shared.hpp"

namespace zorvia::os {

namespace detail {

// Going through char8_t makes the path read the bytes as UTF-8; plain chars would be taken in the
// system's narrow encoding, which on Windows may be another.
std::filesystem::path FsPath(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

std::string Utf8Of(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {text.begin(), text.end()};
}

std::string NotRegularReason(bool folder, const char* kind) {
  if (folder) {
    return std::make_error_code(std::errc::is_a_directory).message();
  }
  return std::string("Not a regular file (") + kind + ")";
}

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

std::string ForeignLinkReason(std::string_view link, std::string_view target) {
  std::string reason = "\"";
  reason.append(link).append("\" is a link to \"").append(target);
  return reason.append("\" that another user made; it is not followed");
}

// The random number and the attempt are joined as digits: zorvia.ini with 4827 and attempt 2 gives
// .zorvia.ini.48272.tmp. IsTemporaryNameFor knows leftovers by this shape, so the two must change
// together.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, unsigned attempt) {
  static std::minstd_rand generator{std::random_device{}()};
  const auto name = target.filename().u8string();
  std::u8string tempName = u8".";
  tempName += name;
  std::string suffix = ".";
  suffix += std::to_string(generator());
  suffix += std::to_string(attempt);
  suffix += kTemporarySuffix;
  tempName.append(suffix.begin(), suffix.end());
  return target.parent_path() / tempName;
}

// For zorvia.ini and .zorvia.ini.48272.tmp, rest is .48272.tmp and digits is 48272. The size check
// turns away a name without digits, on which all_of would be true; the digit check turns away the
// temporary of another file whose name begins the same, such as zorvia.ini.bak.
bool IsTemporaryNameFor(std::string_view name, std::string_view candidate) {
  if (!candidate.starts_with('.') || !candidate.substr(1).starts_with(name)) {
    return false;
  }
  const std::string_view rest = candidate.substr(1 + name.size());
  if (rest.size() <= 1 + kTemporarySuffix.size() || rest.front() != '.' ||
      !rest.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view digits = rest.substr(1, rest.size() - 1 - kTemporarySuffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t TotalSize(std::span<const std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) {
    total += piece.size();
  }
  return total;
}

namespace {

constexpr std::string_view kJournalMagic = "zorvia-utilities in-place save 2\n";
constexpr std::size_t kHeaderNumbers = 11;

std::string Hex(std::uint64_t value) {
  std::string text(16, '0');
  for (std::size_t i = 16; i-- > 0; value >>= 4) {
    text[i] = "0123456789abcdef"[value & 15];
  }
  return text;
}

std::mutex& NoticesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& Notices() {
  static std::vector<std::string> notices;
  return notices;
}

}  // namespace

// FNV-1a, able to go on from an earlier hash: hashing a piece from the digest of the one before
// gives the digest of both joined. JournalPieces relies on this to hash pieces that ParseJournal
// later hashes as one text.
std::uint64_t Digest(std::string_view bytes, std::uint64_t from) {
  std::uint64_t hash = from;
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return hash;
}

std::string PathDigest(std::string_view fullPath) { return Hex(Digest(fullPath)); }

std::string JournalFileName(std::string_view target) { return "in-place-" + PathDigest(target); }

// For 5 MiB the shift gives 2, so the limit is 12 seconds after now. Judge takes a later
// modification for another program's.
StampTime WritesEndBy(StampTime now, std::size_t bytes) {
  // Ten seconds, and one more for each 2 MiB: far more than a disk that works needs, and short
  // enough that the game's next write of the file comes later.
  now.seconds += 10 + static_cast<std::int64_t>(bytes >> 21);
  return now;
}

// Gives the journal as header with target, old content, new content and checksum, without joining
// the contents. The views point into storage, record.old and fresh, which must outlive the result
// unchanged; storage is completed before it is viewed, since an append could move its buffer.
std::vector<std::string_view> JournalPieces(const JournalRecord& record,
                                            std::span<const std::string_view> fresh,
                                            std::string& storage) {
  const std::size_t freshSize = TotalSize(fresh);
  std::uint64_t freshDigest = Digest("");
  for (const std::string_view piece : fresh) {
    freshDigest = Digest(piece, freshDigest);
  }
  // ParseJournal reads these by position, so their order is part of the file format.
  const std::uint64_t numbers[kHeaderNumbers] = {
      record.target.size(),
      record.old.size(),
      freshSize,
      record.fileId,
      static_cast<std::uint64_t>(record.written.seconds),
      static_cast<std::uint64_t>(record.written.nanoseconds),
      static_cast<std::uint64_t>(record.writesEndBy.seconds),
      static_cast<std::uint64_t>(record.writesEndBy.nanoseconds),
      Digest(record.old),
      freshDigest,
      0,  // room for what a later version records
  };
  std::string header(kJournalMagic);
  for (std::size_t i = 0; i < kHeaderNumbers; ++i) {
    if (i > 0) {
      header += ' ';
    }
    header += std::to_string(numbers[i]);
  }
  header += '\n';
  header += record.target;
  std::uint64_t checksum = Digest(header);
  checksum = Digest(record.old, checksum);
  for (const std::string_view piece : fresh) {
    checksum = Digest(piece, checksum);
  }
  storage = header;
  storage += Hex(checksum);
  storage += '\n';
  const std::string_view all(storage);
  std::vector<std::string_view> pieces = {all.substr(0, header.size()), record.old};
  pieces.insert(pieces.end(), fresh.begin(), fresh.end());
  pieces.push_back(all.substr(header.size()));
  return pieces;
}

ParsedJournal ParseJournal(std::string_view text) {
  ParsedJournal parsed;
  // A text no longer than the first line counts as cut short if it begins that line, as an empty
  // one does, and as damaged otherwise.
  if (text.size() <= kJournalMagic.size()) {
    parsed.state =
        kJournalMagic.starts_with(text) ? JournalState::kCutShort : JournalState::kDamaged;
    return parsed;
  }
  parsed.state = JournalState::kDamaged;
  if (!text.starts_with(kJournalMagic)) {
    return parsed;
  }
  std::string_view rest = text.substr(kJournalMagic.size());
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    parsed.state = JournalState::kCutShort;
    return parsed;
  }
  std::uint64_t numbers[kHeaderNumbers] = {};
  const char* next = rest.data();
  const char* const last = rest.data() + end;
  for (std::size_t i = 0; i < kHeaderNumbers; ++i) {
    // Exactly one space parts the numbers: from_chars skips no blanks, so a second space fails, as
    // do a sign and a value over 64 bits.
    if (i > 0 && (next == last || *next++ != ' ')) {
      return parsed;
    }
    const auto [stop, failure] = std::from_chars(next, last, numbers[i]);
    if (failure != std::errc()) {
      return parsed;
    }
    next = stop;
  }
  if (next != last) {
    return parsed;
  }
  rest.remove_prefix(end + 1);
  constexpr std::size_t kTrailer = 17;  // the checksum in hex and a line end
  // Each size on its own first, so that no sum of them can wrap.
  const std::uint64_t sizes[] = {numbers[0], numbers[1], numbers[2], kTrailer};
  std::size_t left = rest.size();
  // With 100 bytes after the header line and sizes 40, 50 and 0, 10 are left, too few for the
  // trailer's 17, so the journal was cut short.
  for (const std::uint64_t size : sizes) {
    if (size > left) {
      parsed.state = JournalState::kCutShort;
      return parsed;
    }
    left -= size;
  }
  if (left != 0) {
    return parsed;
  }
  const std::size_t headerSize = text.size() - rest.size() + numbers[0];
  JournalRecord record;
  record.target = rest.substr(0, numbers[0]);
  record.old = rest.substr(numbers[0], numbers[1]);
  record.fresh = rest.substr(numbers[0] + numbers[1], numbers[2]);
  record.fileId = numbers[3];
  record.written = {static_cast<std::int64_t>(numbers[4]), static_cast<std::int64_t>(numbers[5])};
  record.writesEndBy = {static_cast<std::int64_t>(numbers[6]),
                        static_cast<std::int64_t>(numbers[7])};
  const std::string_view trailer = rest.substr(rest.size() - kTrailer);
  // The checksum covers everything before the trailer, sizes and target included; the two digests
  // then check the contents on their own.
  const std::uint64_t checksum = Digest(text.substr(0, text.size() - kTrailer));
  if (trailer != Hex(checksum) + "\n" || Digest(record.old) != numbers[8] ||
      Digest(record.fresh) != numbers[9] || headerSize > text.size()) {
    return parsed;
  }
  parsed.state = JournalState::kWhole;
  parsed.record = record;
  return parsed;
}

// Whether an interrupted in-place write can have left these bytes: the length is the old or the
// new one, and each byte is the old or the new one at its position, or a NUL past the shorter
// content, where room was taken but not yet filled. With old "abc" and fresh "vwxyz", "vbc"
// followed by two NULs is a mix; "vbq" is not.
bool IsMixOf(std::string_view now, std::string_view old, std::string_view fresh) {
  const std::size_t longer = std::max(old.size(), fresh.size());
  const std::size_t shorter = std::min(old.size(), fresh.size());
  if (now.size() != old.size() && now.size() != fresh.size() && now.size() != longer) {
    return false;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool fromOld = i < old.size() && now[i] == old[i];
    const bool fromNew = i < fresh.size() && now[i] == fresh[i];
    const bool cleared = i >= shorter && now[i] == '\0';
    if (!fromOld && !fromNew && !cleared) {
      return false;
    }
  }
  return true;
}

JournalVerdict Judge(const JournalRecord& record, const FileNow& now) {
  // Bytes equal to either whole content settle it before file id and time are looked at: nothing
  // is left to put back, whoever wrote them.
  if (now.bytes == record.old || now.bytes == record.fresh) {
    return JournalVerdict::kDone;
  }
  // Another file under the name, or a change after the save's last write could start: another
  // program's, whatever its bytes look like.
  if (now.fileId != record.fileId || now.modified > record.writesEndBy) {
    return JournalVerdict::kKeep;
  }
  return IsMixOf(now.bytes, record.old, record.fresh) ? JournalVerdict::kPutBack
                                                      : JournalVerdict::kKeep;
}

// The first field of the result is true once the journal has served: the file is whole, the old
// content was put back, or a copy was kept. A failed read or copy gives an empty result instead,
// so that the only record of the old content is not given up.
Settled SettleJournal(const std::optional<std::string>& text, std::string_view target,
                      const std::function<std::optional<FileNow>()>& readNow,
                      const std::function<bool(std::string_view old)>& putBack,
                      const std::function<std::optional<std::string>(std::string_view)>& keep) {
  if (!text) {
    return {};
  }
  const ParsedJournal parsed = ParseJournal(*text);
  if (parsed.state == JournalState::kCutShort) {
    return {true, ""};  // flushed before the first write: its save never touched the file
  }
  if (parsed.state == JournalState::kDamaged) {
    // It may still hold the only copy of the old content: kept whole, the file left as it is.
    const auto copy = keep(*text);
    if (!copy) {
      return {};
    }
    std::string notice = "A damaged record of an interrupted save of \"";
    notice += target;
    notice += "\" was found, so the file was left as it is; the record is kept in \"";
    notice += *copy;
    notice += "\".";
    return {true, std::move(notice)};
  }
  const JournalRecord& record = parsed.record;
  // The journal's file name is a hash of the path, which two paths could share; a record of
  // another target is left alone.
  if (record.target != target) {
    return {};
  }
  const auto now = readNow();
  if (!now) {
    return {};
  }
  switch (Judge(record, *now)) {
    case JournalVerdict::kDone:
      return {true, ""};
    case JournalVerdict::kPutBack:
      return {putBack(record.old), ""};
    case JournalVerdict::kKeep:
      break;
  }
  const auto copy = keep(record.old);
  if (!copy) {
    return {};
  }
  std::string notice = "\"";
  notice += target;
  notice +=
      "\" was changed by another program after a save of Zorvia Utilities was interrupted, so "
      "it was kept as it is; its content from before that save is in \"";
  notice += *copy;
  notice += "\".";
  return {true, std::move(notice)};
}

// Growing from 100 to 140 bytes takes the room first, so that a full disk shows before an old byte
// is overwritten. Shrinking to 60 writes and flushes before the length is cut, so that the new
// content is on disk before the old tail goes. The failure returned is the first one, not one met
// while restoring.
InPlaceResult WriteInPlaceSteps(const InPlaceSteps& steps, std::string_view old,
                                std::span<const std::string_view> pieces) {
  const std::uint64_t oldSize = old.size();
  const std::uint64_t newSize = TotalSize(pieces);
  const auto inTime = [&] { return steps.inTime() ? 0 : kPastJournalTime; };
  bool resized = false;
  bool wrote = false;
  int failure = 0;
  if (newSize > oldSize) {
    resized = true;  // a failed allocation may still have taken some of the room
    failure = inTime();
    if (failure == 0) {
      failure = steps.takeRoom(oldSize, newSize);
    }
  }
  if (failure == 0) {
    wrote = true;
    failure = steps.writeFromStart(pieces, true);
  }
  if (failure == 0 && newSize < oldSize) {
    failure = steps.flush();
    if (failure == 0) {
      // Asked again because the write and flush may have used up the time the journal allows; a
      // cut after that would look like another program's change.
      failure = inTime();
    }
    if (failure == 0) {
      resized = true;
      failure = steps.setLength(newSize);
    }
  }
  if (failure == 0) {
    failure = steps.flush();
  }
  if (failure == 0) {
    return {InPlaceEnd::kSaved, 0};
  }
  bool restored = true;
  // Old bytes are rewritten only if writing began; if just the room was taken, resetting the
  // length is enough.
  if (wrote) {
    const std::string_view oldPieces[] = {old};
    restored = steps.writeFromStart(oldPieces, false) == 0;
  }
  if (restored && (wrote || resized)) {
    restored = steps.setLength(oldSize) == 0 && steps.flush() == 0;
  }
  // A failed restore may still have left the old bytes in place, so the file itself is read before
  // it is called damaged.
  if (!restored) {
    const auto held = steps.readBack();
    restored = held && *held == old;
  }
  return {restored ? InPlaceEnd::kUnchanged : InPlaceEnd::kPossiblyDamaged, failure};
}

// Runs one save from first look to outcome. Without an expected stamp the first check is skipped;
// takeTurn may be unset, and gives a reason when the turn could not be had.
SaveOutcome SaveWithSteps(const SaveSteps& steps, const std::optional<FileStamp>& expected) {
  const Result<TargetFound> found = steps.inspect();
  if (!found) {
    return {SaveState::kUnchanged, found.error().reason, ""};
  }
  const TargetFound& target = found.value();
  // A target that is gone counts as changed only if it existed when it was read; for a new file,
  // absence is what is expected.
  if (expected && (target.exists ? target.stamp != *expected : expected->exists)) {
    return {SaveState::kFileChanged, kChangedSinceRead, ""};
  }
  if (steps.takeTurn) {
    if (auto why = steps.takeTurn()) {
      return {SaveState::kUnchanged, std::move(*why), ""};
    }
  }
  const bool inPlace = target.exists && steps.inPlaceOnly();
  // First, whichever way the file is then written: leftovers go even while the game holds it.
  steps.removeStaleTemporaries();
  if (inPlace) {
    return steps.writeInPlace();
  }
  StepResult result = steps.createTemporary();
  if (result.end == StepEnd::kGoOn) {
    // The order matters: stillAsRead comes right before place, to leave other programs little time
    // to change the file unnoticed. A step that does not go on ends the loop and discards the
    // temporary; after place, the result holds the save's outcome.
    for (const auto* step :
         {&steps.giveWhatTheFileIs, &steps.fill, &steps.stillAsRead, &steps.place}) {
      result = (*step)();
      if (result.end != StepEnd::kGoOn) {
        steps.discard();
        break;
      }
    }
  }
  switch (result.end) {
    case StepEnd::kGoOn:
    case StepEnd::kFailed:
      return result.outcome;
    case StepEnd::kChanged:
      return {SaveState::kFileChanged, kChangedSinceRead, ""};
    case StepEnd::kInPlace:
      break;
  }
  // A new file has no place to be written in.
  return target.exists ? steps.writeInPlace() : result.outcome;
}

std::string InPlaceReason(int code) {
  return code == kPastJournalTime
             ? std::string("the disk took longer than the save's journal allows for its writes")
             : SystemReason(code);
}

// The journal is dropped when the file holds the whole new or whole old content. Otherwise it is
// kept, as it still carries the old bytes, and the outcome says where to find them.
SaveOutcome InPlaceOutcome(const InPlaceResult& result, const std::function<void()>& dropJournal,
                           const std::function<void()>& keepJournal,
                           const std::function<std::string()>& oldContentAt) {
  switch (result.end) {
    case InPlaceEnd::kSaved:
      dropJournal();
      return {SaveState::kSaved, "", ""};
    case InPlaceEnd::kUnchanged:
      dropJournal();
      return {SaveState::kUnchanged, InPlaceReason(result.failure), ""};
    case InPlaceEnd::kPossiblyDamaged:
      break;
  }
  keepJournal();
  return {SaveState::kPossiblyDamaged, InPlaceReason(result.failure), oldContentAt()};
}

void Tell(std::string notice) {
  const std::lock_guard<std::mutex> hold(NoticesLock());
  Notices().push_back(std::move(notice));
}

}  // namespace detail

std::string SystemReason(int code) { return std::system_category().message(code); }

ReadOutcome ReadWholeFile(const std::string& path) { return ReadFileStart(path, SIZE_MAX); }

ReadOutcome ReadWholeFile(const std::string& path, const ReadProgress& progress) {
  return ReadFileStart(path, SIZE_MAX, progress);
}

// An empty status means success. A save that could not be confirmed is still reported as an error,
// though its text says the file was saved; the caller's own wording serves just the two states
// that left this save's content unwritten.
Status SaveOutcome::AsStatus(std::string_view failed, const std::string& path) const {
  switch (state) {
    case SaveState::kSaved:
      return std::nullopt;
    case SaveState::kNotConfirmed:
      return Error{"The file was saved, but the system could not confirm that it is on disk", path,
                   reason};
    case SaveState::kPossiblyDamaged:
      return Error{
          "The file may be damaged: the save failed and its old content could not be put "
          "back",
          path,
          reason + (oldCopy.empty() ? "; no copy of the old content could be made"
                                    : "; a copy of the old content is in \"" + oldCopy + "\"")};
    case SaveState::kUnchanged:
    case SaveState::kFileChanged:
      break;
  }
  return Error{std::string(failed), path, reason};
}

Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces) {
  return SaveFileContents(path, pieces).AsStatus(detail::kCouldNotSave, path);
}

Status ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::array<std::string_view, 1> pieces = {bytes};
  return ReplaceFileContents(path, pieces);
}

std::vector<std::string> TakeFileNotices() {
  const std::lock_guard<std::mutex> hold(detail::NoticesLock());
  // The exchange empties the list under the same lock, so a notice is handed out once and none
  // added meanwhile is lost.
  return std::exchange(detail::Notices(), {});
}

Result<std::string> CurrentDirectory() {
  std::error_code error;
  const auto dir = std::filesystem::current_path(error);
  if (error) {
    return Error{"Could not find the current folder", "", error.message()};
  }
  return detail::Utf8Of(dir);
}

}  // namespace zorvia::os
