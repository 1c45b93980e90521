#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "core/error.hpp"
#include "platform/system_info.hpp"
#include "ui/prompts_view.hpp"

class QLabel;

namespace zorvia {

// The About dialog: the program's icon, title and version, a description and a disclaimer. "OK"
// closes it; "&System Info..." starts the operating system's System Information tool or says that
// it is unavailable. It has no owner window and blocks no other window; closing it destroys it,
// and nothing of it is kept for the next opening.
class frmAbout : public QDialog {  // NOLINT(readability-identifier-naming)
  Q_OBJECT

 public:
  // Shows the one About dialog, building it and running its load step when none is open, or
  // brings the open one to the front. `prompts` answers the System Info message and must outlive
  // the dialog.
  static frmAbout* Open(Prompts& prompts);

  // The same, with the registry, file test and program starter that System Info is to use.
  static frmAbout* OpenWith(Prompts& prompts, const sysinfo::Tools& tools);

  // Looks up the System Information tool and starts it; shows the "unavailable" message on any
  // failure. The dialog stays open either way.
  void StartSysInfo();

  // Reads a registry value as text into `keyVal`, as sysinfo::GetKeyValue does, through the
  // dialog's registry.
  Result<bool> GetKeyValue(const std::int32_t& keyRoot, const QString& keyName,
                           const QString& subKeyRef, QString& keyVal);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  frmAbout(Prompts& prompts, const sysinfo::Tools& tools);

  void BuildControls();
  void ColourTexts();
  void Form_Load();
  void cmdOK_Click();
  void cmdSysInfo_Click();

  Prompts& prompts_;
  sysinfo::Tools tools_;
  QLabel* lblTitle_ = nullptr;
  QLabel* lblVersion_ = nullptr;
};

}  // namespace zorvia
