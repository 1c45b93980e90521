#pragma once

#include <QDialog>

namespace zorvia {

// The About dialog (placeholder until it is built).
class frmAbout : public QDialog {  // NOLINT(readability-identifier-naming)
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace zorvia
