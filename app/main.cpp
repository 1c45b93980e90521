#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "ui/command_line.hpp"
#include "ui/prompts_view.hpp"
#include "ui/qt_app.hpp"

int main(int argc, char* argv[]) {
  // The command line is read before any window exists, so --help, --version and usage errors
  // need no display.
  const zorvia::CommandLine command = zorvia::ParseCommandLine(zorvia::ArgumentsOf(argc, argv));
  if (command.action != zorvia::CommandLine::Action::Run) {
    return zorvia::AnswerCommandLine(command, std::cout, std::cerr);
  }
  if (const auto why = zorvia::MissingDisplay(
          std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    std::cerr << *why;
    return zorvia::kCannotStartStatus;
  }
  // Every argument is the program's own: the toolkit sees none, so a game folder whose name
  // looks like one of its options stays a folder.
  int toolkitArgc = 1;
  std::optional<zorvia::ToolkitStartGuard> starting(std::in_place);
  QApplication app(toolkitArgc, argv);
  starting.reset();
  // The window's WM_CLASS and the Wayland app id, which the desktop entry names.
  QCoreApplication::setApplicationName(QString::fromLatin1(zorvia::kCommandName));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(zorvia::kDesktopFileName));
  zorvia::QtPrompts prompts;
  if (command.gameDirectory) {
    return zorvia::RunEditor(prompts, *command.gameDirectory, std::cerr);
  }
  return zorvia::RunEditor(prompts, std::cerr);
}
