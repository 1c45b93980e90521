#include <QApplication>

#include "ui/form1.hpp"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zorvia::Form1 window;
  window.show();
  return QApplication::exec();
}
