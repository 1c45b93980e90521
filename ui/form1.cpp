#include "ui/form1.hpp"

namespace zorvia {

Form1::Form1(QWidget* parent) : QMainWindow(parent) {}

}  // namespace zorvia
