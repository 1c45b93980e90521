#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/editor_fields.hpp"
#include "editor/message.hpp"

namespace zorvia {

// The modal boxes a front end opens, behind one seam so that tests answer them without a person.
// Both toolkits take this shape with their own window handle as `Owner`: a box is modal for its
// owner, or owned by no window when the owner is null.
template <typename Owner>
class PromptsFor {
 public:
  PromptsFor() = default;
  PromptsFor(const PromptsFor&) = delete;
  PromptsFor& operator=(const PromptsFor&) = delete;
  PromptsFor(PromptsFor&&) = delete;
  PromptsFor& operator=(PromptsFor&&) = delete;
  virtual ~PromptsFor() = default;

  // A message box with the message's title and lines, an OK button only and no icon.
  virtual void ShowMessage(Owner owner, const Message& message) = 0;

  // The colour dialog opened on `initial`: the confirmed colour, or nothing when cancelled.
  virtual std::optional<SwatchColour> PickColour(Owner owner, SwatchColour initial) = 0;

  // A box like ShowMessage with the choice's buttons instead of OK, its listed ones one above
  // the other above the row of the rest: the index of the button pressed; Esc and the close
  // button give the last. A seam that does not answer it gives the last.
  virtual std::size_t Choose(Owner /*owner*/, const Choice& choice) {
    return choice.buttons.empty() ? 0 : choice.buttons.size() - 1;
  }

  // The folder dialog titled `title`, opened in `start`: the chosen folder as a path the file
  // layer takes, or nothing when cancelled. A seam that does not answer it cancels.
  virtual std::optional<std::string> ChooseFolder(Owner /*owner*/, const std::string& /*title*/,
                                                  const std::string& /*start*/) {
    return std::nullopt;
  }
};

}  // namespace zorvia
