#pragma once

#include <string>

// What the file tests and program starters of both systems share.
namespace zorvia::sysinfo::detail {

inline constexpr const char* kStartWhat = "Could not start the program";

// A path with a NUL character names no file: the system would take only the part before it.
[[nodiscard]] inline bool HoldsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

}  // namespace zorvia::sysinfo::detail
