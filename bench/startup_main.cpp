#include <QApplication>
#include <iostream>

#include "bench/first_paint.hpp"
#include "ui/prompts_view.hpp"
#include "ui/qt_app.hpp"

// The editor started exactly as the program starts it, in the current directory, ending after
// the main window's first paint.
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zorvia::bench::QuitAfterFirstPaint quit;
  QApplication::instance()->installEventFilter(&quit);
  zorvia::QtPrompts prompts;
  return zorvia::RunEditor(prompts, std::cerr);
}
