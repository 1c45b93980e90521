#pragma once

#include <optional>
#include <string>

#include "editor/prompts.hpp"

class QWidget;

namespace zorvia {

// The modal boxes of the Qt windows, each owned by the widget given (modal for its window).
using Prompts = PromptsFor<QWidget*>;

// The real boxes: QMessageBox (a dialog of its own for a choice with listed answers),
// QColorDialog and QFileDialog. None of them leaves anything in the user's configuration.
class QtPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget* parent, const Message& message) override;
  std::optional<SwatchColour> PickColour(QWidget* parent, SwatchColour initial) override;
  std::size_t Choose(QWidget* parent, const Choice& choice) override;
  std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                          const std::string& start) override;
};

}  // namespace zorvia
