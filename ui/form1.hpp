#pragma once

#include <QMainWindow>

namespace zorvia {

// The main window (placeholder until it is built).
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);
};

}  // namespace zorvia
