/*
 * Joins an Error's parts into one line, leaving out an empty path or reason.
 */
#include "core/error.hpp"

namespace zorvia {

std::string Error::Describe() const {
  std::string text = what;
  if (!path.empty()) {
    text += " \"" + path + "\"";
  }
  if (!reason.empty()) {
    text += ": " + reason;
  }
  return text;
}

}  // namespace zorvia
