#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// <windows.h> defines WriteProfileString as a macro for a Windows function of that name, which
// would rename the method below in a file that included it first. The program never calls that
// function; a file that includes <windows.h> after this header must #undef it as well.
#undef WriteProfileString

namespace zorvia {

// Reads and writes single values of an INI file, by path, the way the game itself reads its
// file. Every call stands alone: nothing is cached or held open between calls. Names and values
// are UTF-8 here and ANSI code page bytes (or UTF-16LE, for a file that starts with its mark) in
// the file. Both are built on IniDocument, which a load and a save use for all 57 values at once.
class ProfileStore {
 public:
  ProfileStore() = default;
  ProfileStore(const ProfileStore&) = default;
  ProfileStore& operator=(const ProfileStore&) = default;
  ProfileStore(ProfileStore&&) = default;
  ProfileStore& operator=(ProfileStore&&) = default;
  virtual ~ProfileStore() = default;

  // The value of `key` in `section`, matched without regard to letter case, or `defaultValue`
  // when the file, the section or the key is absent or the file cannot be read. The result is
  // cut to its first `capacity - 1` characters.
  [[nodiscard]] virtual std::string ReadProfileString(std::string_view section,
                                                      std::string_view key,
                                                      std::string_view defaultValue,
                                                      std::size_t capacity,
                                                      const std::string& path) const;

  // Sets `key` in `section` to `value`, character for character, changing only that entry's line
  // or adding one; every other byte of the file stays as it was. The file is replaced atomically.
  [[nodiscard]] virtual Status WriteProfileString(std::string_view section, std::string_view key,
                                                  std::string_view value,
                                                  const std::string& path) const;
};

class IniDocument;

// Puts `document`, opened on the bytes of the file at `path` (which `existed`), back into that
// file: replaced once, atomically, when a write changed it; otherwise left alone, with only what
// interrupted saves left beside it removed. A failure carries `what`, the path and the reason.
[[nodiscard]] Status StoreDocument(const std::string& path, bool existed,
                                   const IniDocument& document, std::string_view what);

// Why `value` cannot be written as an INI value (a line break, a NUL, a character the ANSI code
// page lacks), or nothing when it can. A save checks every value with this before it writes any.
[[nodiscard]] std::optional<std::string> WhyUnwritable(std::string_view value);

}  // namespace zorvia
