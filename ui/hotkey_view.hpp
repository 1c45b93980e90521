#pragma once

#include <QComboBox>
#include <QStringListModel>

#include "catalogues/action_list.hpp"

namespace zorvia {

// The action names, one list that every hotkey box of a window shows. A typed text is looked up
// here as a save takes it (MatchName): an exact name, else one name in any letter case; a text
// that could be several names stands for none, so that the save refuses it rather than the box
// guessing.
class ActionNames final : public QStringListModel {
  Q_OBJECT

 public:
  explicit ActionNames(QObject* parent) : QStringListModel(parent) {}

  // Fills the list with the names of `actions`, which must outlive it.
  void SetActions(const ActionList& actions);
  // The most characters of any name in the list.
  [[nodiscard]] int LongestName() const { return longest_; }

  [[nodiscard]] QModelIndexList match(const QModelIndex& start, int role, const QVariant& value,
                                      int hits, Qt::MatchFlags flags) const override;

 private:
  const ActionList* actions_ = nullptr;
  int longest_ = 0;
};

// A hotkey box: a drop-down list of the action names whose text field also takes typing. Typing
// completes the name inline from the list in any letter case, showing the entry's own name as
// soon as the text stands for it; a typed name stands for an entry by the editor's own rule
// (ActionNames), so leaving the box picks an entry only where a save would take the text as that
// entry. A screen reader hears the box's label as its name and the shown text as its value.
class HotkeyBox : public QComboBox {
  Q_OBJECT

 public:
  // `names` is the window's list, which must outlive the box; `designText` shows until an entry
  // is picked or a name typed; `maxTyped` is the most characters that may be typed.
  HotkeyBox(ActionNames& names, const QString& designText, int maxTyped, QWidget* parent = nullptr);

  // After the list is filled, which picks its first entry in every box: shows `text` again,
  // picking nothing.
  void ShowUnpicked(const QString& text);

  // Opens the list wide enough for its longest name, even where the box is narrower.
  void showPopup() override;

 private:
  void ShowOwnCase(const QString& completion);

  ActionNames& names_;
  int maxTyped_;
};

}  // namespace zorvia
