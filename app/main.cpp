#include <QApplication>
#include <iostream>

#include "ui/form1.hpp"
#include "ui/prompts.hpp"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zorvia::QtPrompts prompts;
  return zorvia::RunEditor(prompts, std::cerr);
}
