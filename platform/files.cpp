#include "platform/files.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/files_shared.hpp"

namespace zorvia::os {

namespace detail {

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
  if (rest.size() <= 1 + kTemporarySuffix.size() || rest.front() != '.' ||
      !rest.ends_with(kTemporarySuffix)) {
    return false;
  }
  const std::string_view digits = rest.substr(1, rest.size() - 1 - kTemporarySuffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace detail

std::string SystemReason(int code) { return std::system_category().message(code); }

ReadOutcome ReadWholeFile(const std::string& path) { return ReadFileStart(path, SIZE_MAX); }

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

Result<std::string> CurrentDirectory() {
  std::error_code error;
  const auto dir = std::filesystem::current_path(error);
  if (error) {
    return Error{"Could not find the current folder", "", error.message()};
  }
  return detail::Utf8Of(dir);
}

}  // namespace zorvia::os
