#pragma once

#include <QComboBox>

#include "catalogues/action_list.hpp"

namespace zorvia {

// A hotkey box: a drop-down list of the action names whose text field also takes typing. Typing
// completes the name inline from the list in any letter case; a typed name stands for an entry by
// the editor's own rule (MatchName), so leaving the box picks an entry only where a save would
// take the text as that entry. A screen reader hears the box's label as its name and the shown
// text as its value.
class HotkeyBox : public QComboBox {
  Q_OBJECT

 public:
  // `designText` shows until an entry is picked or a name typed; `maxTyped` is the most
  // characters that may be typed.
  HotkeyBox(const QString& designText, int maxTyped, QWidget* parent = nullptr);

  // Fills the list with the names of `actions`, which must outlive the box, and picks nothing.
  void SetActions(const ActionList& actions);

 private:
  int maxTyped_;
};

}  // namespace zorvia
