#include "ui/frm_about.hpp"

namespace zorvia {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {}

}  // namespace zorvia
