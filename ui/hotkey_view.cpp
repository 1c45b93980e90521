#include "ui/hotkey_view.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>

namespace zorvia {
namespace {

// The list's names. The box looks a typed text up here when the player leaves it: an exact name,
// else one name in any letter case, as a save takes it; a text that could be several names picks
// none, so that the save refuses it rather than the box guessing.
class ActionNames final : public QStringListModel {
 public:
  ActionNames(const ActionList& actions, QObject* parent)
      : QStringListModel(parent), actions_(actions) {
    QStringList names;
    for (const ActionEntry& entry : actions) {
      names.push_back(QString::fromStdString(entry.name));
    }
    setStringList(names);
  }

  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override {
    if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchFixedString) {
      return QStringListModel::match(start, role, value, hits, flags);
    }
    const NameMatch named = MatchName(actions_, value.toString().toStdString());
    if (!named.entry) {
      return {};
    }
    return {index(static_cast<int>(*named.entry))};
  }

 private:
  const ActionList& actions_;
};

// On Linux the toolkit names a combo box after its text and leaves its label to the labelled-by
// relation, which a reader that follows the focus into the text field never hears. This one is
// named as any other control is: by its accessible name, the label's text. It carries the shown
// name as its value and as its text, which AT-SPI readers take from the box itself: the text is
// its text field's, through the field's own interface.
class HotkeyBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit HotkeyBoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  [[nodiscard]] QString text(QAccessible::Text text) const override {
    if (text == QAccessible::Value) {
      return static_cast<const QComboBox*>(widget())->currentText();
    }
    return QAccessibleWidget::text(text);
  }

  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.hasPopup = true;
    return state;
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
    if (QAccessibleTextInterface* field = Field()) {
      field->selection(selectionIndex, startOffset, endOffset);
    }
  }
  [[nodiscard]] int selectionCount() const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->selectionCount() : 0;
  }
  void addSelection(int startOffset, int endOffset) override {
    if (QAccessibleTextInterface* field = Field()) {
      field->addSelection(startOffset, endOffset);
    }
  }
  void removeSelection(int selectionIndex) override {
    if (QAccessibleTextInterface* field = Field()) {
      field->removeSelection(selectionIndex);
    }
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (QAccessibleTextInterface* field = Field()) {
      field->setSelection(selectionIndex, startOffset, endOffset);
    }
  }
  [[nodiscard]] int cursorPosition() const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->cursorPosition() : 0;
  }
  void setCursorPosition(int position) override {
    if (QAccessibleTextInterface* field = Field()) {
      field->setCursorPosition(position);
    }
  }
  [[nodiscard]] QString text(int startOffset, int endOffset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->text(startOffset, endOffset) : QString();
  }
  [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->textBeforeOffset(offset, boundaryType, startOffset, endOffset)
                            : QString();
  }
  [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->textAtOffset(offset, boundaryType, startOffset, endOffset)
                            : QString();
  }
  [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->textAfterOffset(offset, boundaryType, startOffset, endOffset)
                            : QString();
  }
  [[nodiscard]] int characterCount() const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->characterCount() : 0;
  }
  [[nodiscard]] QRect characterRect(int offset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->characterRect(offset) : QRect();
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->offsetAtPoint(point) : -1;
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    if (QAccessibleTextInterface* field = Field()) {
      field->scrollToSubstring(startIndex, endIndex);
    }
  }
  [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override {
    QAccessibleTextInterface* field = Field();
    return field != nullptr ? field->attributes(offset, startOffset, endOffset) : QString();
  }

 private:
  [[nodiscard]] QAccessibleTextInterface* Field() const {
    QAccessibleInterface* field =
        QAccessible::queryAccessibleInterface(static_cast<const QComboBox*>(widget())->lineEdit());
    return field != nullptr ? field->textInterface() : nullptr;
  }
};

QAccessibleInterface* HotkeyBoxInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(HotkeyBox::staticMetaObject.className()) &&
      object->isWidgetType()) {
    return new HotkeyBoxAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

HotkeyBox::HotkeyBox(const QString& designText, int maxTyped, QWidget* parent)
    : QComboBox(parent), maxTyped_(maxTyped) {
  static const bool kInterfaceInstalled = [] {
    QAccessible::installFactory(&HotkeyBoxInterface);
    return true;
  }();
  static_cast<void>(kInterfaceInstalled);
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // until the list is filled
  lineEdit()->setMaxLength(maxTyped_);
  setEditText(designText);
}

void HotkeyBox::SetActions(const ActionList& actions) {
  const QSignalBlocker blocker(this);
  const QString designText = currentText();
  auto* names = new ActionNames(actions, this);
  setModel(names);
  // Picking an entry shows its whole name, however long.
  int longest = maxTyped_;
  for (const QString& name : names->stringList()) {
    longest = std::max(longest, static_cast<int>(name.size()));
  }
  lineEdit()->setMaxLength(longest);
  auto* completer = new QCompleter(names, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::InlineCompletion);
  setCompleter(completer);
  // A new list picks its first entry; the box is to stay unpicked.
  setCurrentIndex(-1);
  setEditText(designText);
}

}  // namespace zorvia
