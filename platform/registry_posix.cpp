/*
 * Answers registry calls from a search for installed programs. Opening the one known key runs the
 * search and stores the path found under a new handle; reading copies that stored path, so a key
 * keeps its answer even if PATH changes later. Closing drops the entry, after which the handle no
 * longer reads.
 */
#include "platform/stand_in_registry.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/text_encoding.hpp"

// The registry on systems that have none: the stand-in that finds a system-information program.

namespace zorvia::registry {
namespace {

// Registry names are matched regardless of letter case, as Windows does.
bool SameName(std::string_view a, std::string_view b) {
  // With both ends given, names of different length compare unequal. The casts matter because
  // tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a program counts. The regular-file test is needed because
  // folders can pass X_OK too.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The full path of the first installed program of kStandInTools, in the order of that list.
std::optional<std::string> FindTool(std::string_view searchPath) {
  // Tools are the outer loop, so preference beats folder order: hardinfo in the last folder wins
  // over kinfocenter in the first.
  for (const std::string_view tool : kStandInTools) {
    std::size_t start = 0;
    while (start <= searchPath.size()) {
      // The last entry has no colon, so npos is cut to the size. For "/usr/bin:/bin" (13
      // characters) end is 8, then 13, and start becomes 14, which ends the loop.
      const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
      std::string folder(searchPath.substr(start, end - start));
      start = end + 1;
      if (folder.empty() || folder.front() != '/') {
        continue;
      }
      if (folder.back() != '/') {
        folder += '/';
      }
      std::string candidate = folder + std::string(tool);
      if (IsExecutableFile(candidate)) {
        return candidate;
      }
    }
  }
  return std::nullopt;
}

Error NotFound(const char* what, const std::string& name) {
  return Error{what, name, "There is no registry on this system"};
}

}  // namespace

StandInRegistry::StandInRegistry(std::optional<std::string> searchPath)
    : searchPath_(std::move(searchPath)) {}

Result<KeyHandle> StandInRegistry::OpenKey(std::int32_t root, const std::string& subKey,
                                           std::uint32_t /*access*/) {
  constexpr const char* kWhat = "Could not open the registry key";
  if (root != kLocalMachine || !SameName(subKey, kToolKey)) {
    return NotFound(kWhat, subKey);
  }
  const char* variable = std::getenv("PATH");
  const std::string searchPath = searchPath_ ? *searchPath_ : (variable ? variable : "");
  const auto tool = FindTool(searchPath);
  // The value is kept the way the registry keeps text, in the ANSI code page.
  const auto ansi = tool ? Utf8ToAnsi(*tool) : std::nullopt;
  // Reached both when no tool was found and when its path has no ANSI form.
  if (!ansi) {
    return Error{kWhat, subKey, "No system-information program is installed"};
  }
  // Counting up from 1 keeps a closed handle from naming a later key.
  const KeyHandle handle = ++lastHandle_;
  openKeys_.emplace(handle, *ansi);
  return handle;
}

Result<ValueInfo> StandInRegistry::QueryValue(KeyHandle key, const std::string& name,
                                              std::span<std::uint8_t> buffer) {
  constexpr const char* kWhat = "Could not read the registry value";
  const auto open = openKeys_.find(key);
  if (open == openKeys_.end()) {
    return Error{kWhat, name, "The key is not open"};
  }
  if (!SameName(name, kToolValue)) {
    return NotFound(kWhat, name);
  }
  const std::string& path = open->second;
  const std::size_t size = path.size() + 1;  // with the terminating 0 byte
  // Checked before copying, so a failed read leaves the buffer untouched. "/usr/bin/hardinfo" has
  // 17 characters and needs 18 bytes.
  if (size > buffer.size()) {
    return Error{kWhat, name, "The value is longer than the buffer"};
  }
  std::memcpy(buffer.data(), path.c_str(), size);
  return ValueInfo{kTypeString, size};
}

// Erasing an unknown handle does nothing.
void StandInRegistry::CloseKey(KeyHandle key) { openKeys_.erase(key); }

Registry& SystemRegistry() {
  static StandInRegistry registry;
  return registry;
}

}  // namespace zorvia::registry
