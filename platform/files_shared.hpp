#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_buffer.hpp"

// What the POSIX and the Windows file layers have in common: the names of the temporary files a
// replace makes, the texts of its refusals and the sized read. Only the file layer includes it.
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

}  // namespace zorvia::os::detail
