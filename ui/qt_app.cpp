/*
 * Hands start-up to StartEditor and runs Qt's event loop on the window it returns; no QApplication
 * is made here, so one must exist beforehand.
 */
#include "ui/qt_app.hpp"

#include <QApplication>
#include <memory>

#include "platform/game_places.hpp"
#include "ui/form1_view.hpp"

namespace zorvia {

int RunEditor(Prompts& prompts, const std::optional<std::string>& gameDirectory,
              std::ostream& err) {
  const std::unique_ptr<Form1> window =
      StartEditor(prompts, gameDirectory, CurrentGameSearchEnvironment(), err);
  if (window == nullptr) {
    return 1;
  }
  window->show();
  // The window is destroyed only after the loop has returned its exit code.
  return QApplication::exec();
}

int RunEditor(Prompts& prompts, const std::string& gameDirectory, std::ostream& err) {
  // The explicit optional selects the overload above; a plain string would call this one again
  // without end.
  return RunEditor(prompts, std::optional<std::string>(gameDirectory), err);
}

int RunEditor(Prompts& prompts, std::ostream& err) { return RunEditor(prompts, std::nullopt, err); }

}  // namespace zorvia
