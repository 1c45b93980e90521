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
// the file. Each call reads the file, opens an IniDocument on it for its one key and, for a write,
// puts the document back (ini_file.hpp): the same path a load and a save take for all 57 values.
class ProfileStore {
 public:
  // The value of `key` in `section`, matched without regard to letter case, or `defaultValue`
  // when the file, the section or the key is absent or the file cannot be read. The result is
  // cut to its first `capacity - 1` characters.
  [[nodiscard]] std::string ReadProfileString(std::string_view section, std::string_view key,
                                              std::string_view defaultValue, std::size_t capacity,
                                              const std::string& path) const;

  // Sets `key` in `section` to `value`, character for character, changing only that entry's line
  // or adding one; every other byte of the file stays as it was. The file is replaced atomically.
  [[nodiscard]] Status WriteProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, const std::string& path) const;
};

// Why `value` cannot be written as a value of an ANSI INI file (a line break, a NUL, a character
// the ANSI code page lacks), or nothing when it can.
[[nodiscard]] std::optional<std::string> WhyUnwritable(std::string_view value);

}  // namespace zorvia
