// File names on Windows, whose file systems open a name in any letter case themselves.
#include <string>

#include "platform/file_names.hpp"

namespace zorvia::os {

Result<std::string> GameFilePath(const std::string& folder, std::string_view name) {
  return folder + '\\' + std::string(name);
}

}  // namespace zorvia::os
