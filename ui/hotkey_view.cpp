#include "ui/hotkey_view.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace zorvia {
namespace {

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

void ActionNames::SetActions(const ActionList& actions) {
  actions_ = &actions;
  QStringList names;
  names.reserve(static_cast<qsizetype>(actions.size()));
  longest_ = 0;
  for (const ActionEntry& entry : actions) {
    names.push_back(QString::fromStdString(entry.name));
    longest_ = std::max(longest_, static_cast<int>(names.back().size()));
  }
  setStringList(names);
}

QModelIndexList ActionNames::match(const QModelIndex& start, int role, const QVariant& value,
                                   int hits, Qt::MatchFlags flags) const {
  if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchFixedString) {
    return QStringListModel::match(start, role, value, hits, flags);
  }
  if (actions_ == nullptr) {
    return {};
  }
  const NameMatch named = MatchName(*actions_, value.toString().toStdString());
  if (!named.entry) {
    return {};
  }
  return {index(static_cast<int>(*named.entry))};
}

HotkeyBox::HotkeyBox(ActionNames& names, const QString& designText, int maxTyped, QWidget* parent)
    : QComboBox(parent), names_(names), maxTyped_(maxTyped) {
  static const bool kInterfaceInstalled = [] {
    QAccessible::installFactory(&HotkeyBoxInterface);
    return true;
  }();
  static_cast<void>(kInterfaceInstalled);
  // The list goes in first: the popup's view and the text field's completer, the box's own
  // (case-insensitive, inline), are then made on it rather than moved over to it.
  setModel(&names_);
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  connect(completer(), qOverload<const QString&>(&QCompleter::highlighted), this,
          &HotkeyBox::ShowOwnCase);
  lineEdit()->setMaxLength(maxTyped_);
  setEditText(designText);
}

void HotkeyBox::ShowUnpicked(const QString& text) {
  setCurrentIndex(-1);
  setEditText(text);
  // Picking an entry shows its whole name, however long.
  lineEdit()->setMaxLength(std::max(maxTyped_, names_.LongestName()));
}

void HotkeyBox::showPopup() {
  // Measured as the list opens, in its own view and font, so that start-up measures nothing.
  QAbstractItemView* list = view();
  list->setMinimumWidth(list->sizeHintForColumn(0) +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * list->frameWidth());
  QComboBox::showPopup();
}

// The completer completes the typed text to `completion`, the first name that starts with it in
// any letter case, but keeps the typed part as it was typed. Where the completed text stands for
// an entry, the typed part takes the entry's own case too: what shows is the name the save takes.
// Where it stands for none (it could be names differing only in case), the text stays as typed.
void HotkeyBox::ShowOwnCase(const QString& completion) {
  QLineEdit* field = lineEdit();
  const QString shown = field->text();
  // The field completes after this runs or has completed before, the rest selected; either way
  // the typed part ends where the selection starts or at the cursor.
  const int typed = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
  const int row = findText(shown.left(typed) + completion.mid(typed), Qt::MatchFixedString);
  if (row < 0) {
    return;
  }
  const QString own = itemText(row).left(typed);
  if (own == shown.left(typed)) {
    return;
  }
  field->setText(own + shown.mid(typed));
  const auto end = static_cast<int>(field->text().size());
  field->setSelection(end, typed - end);  // the cursor after the typed part, the rest selected
}

}  // namespace zorvia
