// File names on a file system that tells letter cases apart: the folder is listed for a name in
// another case, as Wine does for the game.
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_names.hpp"

namespace zorvia::os {

Result<std::string> GameFilePath(const std::string& folder, std::string_view name) {
  const std::string exact = folder + '/' + std::string(name);
  struct stat status {};
  if (::lstat(exact.c_str(), &status) == 0) {
    return exact;
  }
  // A folder that cannot be listed leaves the exact name, whose opening then says why.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
  if (!listing) {
    return exact;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing.get())) {
    names.emplace_back(entry->d_name);
  }
  FileNameMatch match = MatchFileName(names, name);
  if (!match.rivals.empty()) {
    return RivalNamesError(folder, name, match.rivals);
  }
  return match.name ? folder + '/' + *match.name : exact;
}

}  // namespace zorvia::os
