/*
 * Holds the system-independent half of the file layer: names for temporary files, the journal of
 * an in-place save, and the turning of save outcomes into errors. JournalHeader and JournalPieces
 * lay a journal out as header, old bytes and new bytes. After a crash SettleJournal parses it,
 * uses IsMixOf to see whether the file is half-written, and restores it through a callback.
 */
#include "platform/files.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/files_shared.hpp"

namespace zorvia::os {

namespace detail {

// Going through char8_t makes the path take the bytes as UTF-8, whatever the system's narrow
// encoding.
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

// For a.cfg, a generated 48271 and attempt 0 give .a.cfg.482710.tmp in the same folder.
// IsTemporaryNameFor must keep accepting this shape, or leftovers are never recognised.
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

bool IsTemporaryNameFor(std::string_view name, std::string_view candidate) {
  if (!candidate.starts_with('.') || !candidate.substr(1).starts_with(name)) {
    return false;
  }
  const std::string_view rest = candidate.substr(1 + name.size());
  // The length test leaves at least one character for the digits; without it "..tmp" would pass,
  // since all_of is true for an empty range.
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

// Changing this text makes journals already on disk unparseable, and SettleJournal then reports
// them settled without restoring anything.
constexpr std::string_view kJournalMagic = "zorvia-utilities in-place save\n";

}  // namespace

std::string JournalFileName(std::uint64_t device, std::uint64_t fileId) {
  return "in-place-" + std::to_string(device) + "-" + std::to_string(fileId);
}

// A 4-byte target with 10 old and 12 new bytes gives the line "4 10 12" after the magic, then the
// target with no newline after it.
std::string JournalHeader(std::string_view target, std::size_t oldSize, std::size_t newSize) {
  std::string header(kJournalMagic);
  header += std::to_string(target.size()) + " " + std::to_string(oldSize) + " " +
            std::to_string(newSize) + "\n";
  header += target;
  return header;
}

// The result only views its arguments, so header, old and the fresh pieces must outlive its use.
std::vector<std::string_view> JournalPieces(const std::string& header, std::string_view old,
                                            std::span<const std::string_view> fresh) {
  std::vector<std::string_view> pieces = {header, old};
  pieces.insert(pieces.end(), fresh.begin(), fresh.end());
  return pieces;
}

// The returned views point into text, which must outlive them. The target is skipped, not
// returned.
std::optional<JournalContents> ParseJournal(std::string_view text) {
  if (!text.starts_with(kJournalMagic)) {
    return std::nullopt;
  }
  text.remove_prefix(kJournalMagic.size());
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t sizes[3] = {};
  const char* next = text.data();
  const char* const last = text.data() + end;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0 && (next == last || *next++ != ' ')) {
      return std::nullopt;
    }
    const auto [stop, failure] = std::from_chars(next, last, sizes[i]);
    if (failure != std::errc()) {
      return std::nullopt;
    }
    next = stop;
  }
  if (next != last) {
    return std::nullopt;
  }
  text.remove_prefix(end + 1);
  // Each size on its own first, so that no sum of them can wrap.
  if (sizes[0] > text.size() || sizes[1] > text.size() - sizes[0] ||
      sizes[2] != text.size() - sizes[0] - sizes[1]) {
    return std::nullopt;
  }
  return JournalContents{text.substr(sizes[0], sizes[1]), text.substr(sizes[0] + sizes[1])};
}

// A killed write can stop at any byte, so each position may match either content, or be zero in
// room added past the old end. With old "abcd" and fresh "abXYef", "abXd" plus two zero bytes is a
// mix, while "abQd" is not, as Q is in neither at that place.
bool IsMixOf(std::string_view now, std::string_view old, std::string_view fresh) {
  const std::size_t longer = std::max(old.size(), fresh.size());
  if (now.size() != old.size() && now.size() != fresh.size() && now.size() != longer) {
    return false;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool fromOld = i < old.size() && now[i] == old[i];
    const bool fromNew = i < fresh.size() && now[i] == fresh[i];
    const bool room = i >= old.size() && now[i] == '\0';
    if (!fromOld && !fromNew && !room) {
      return false;
    }
  }
  return true;
}

// True means the journal is done with and may be deleted; false keeps it for another try, as when
// it or the file cannot be read.
bool SettleJournal(const std::optional<std::string>& text,
                   const std::function<std::optional<std::string>()>& readNow,
                   const std::function<bool(std::string_view old)>& putBack) {
  if (!text) {
    return false;
  }
  const auto contents = ParseJournal(*text);
  if (!contents) {
    return true;  // a journal cut short: its save never touched the file
  }
  const auto now = readNow();
  if (!now) {
    return false;
  }
  // A file that is wholly old or wholly new needs no repair. One that is no mix of the two was
  // changed by something else since, and putting the old bytes back would destroy that content.
  if (*now == contents->old || *now == contents->fresh ||
      !IsMixOf(*now, contents->old, contents->fresh)) {
    return true;
  }
  return putBack(contents->old);
}

}  // namespace detail

std::string SystemReason(int code) { return std::system_category().message(code); }

ReadOutcome ReadWholeFile(const std::string& path) { return ReadFileStart(path, SIZE_MAX); }

ReadOutcome ReadWholeFile(const std::string& path, const ReadProgress& progress) {
  return ReadFileStart(path, SIZE_MAX, progress);
}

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

// An error here does not prove the old content is still there: kNotConfirmed also becomes one,
// with the new bytes already in place.
Status ReplaceFileContents(const std::string& path, std::span<const std::string_view> pieces) {
  return SaveFileContents(path, pieces).AsStatus(detail::kCouldNotSave, path);
}

Status ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::array<std::string_view, 1> pieces = {bytes};
  return ReplaceFileContents(path, pieces);
}

Result<std::string> CurrentDirectory() {
  std::error_code error;
  // Passing error makes a failure come back as a code instead of an exception.
  const auto dir = std::filesystem::current_path(error);
  if (error) {
    return Error{"Could not find the current folder", "", error.message()};
  }
  return detail::Utf8Of(dir);
}

}  // namespace zorvia::os
