#include "ui/form1_view.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVariant>
#include <limits>
#include <map>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/form1_layout.hpp"
#include "editor/overloaded.hpp"
#include "ui/about_view.hpp"
#include "ui/app_icon.hpp"
#include "ui/focus_mark.hpp"
#include "ui/frame_style.hpp"
#include "ui/hotkey_view.hpp"
#include "ui/look.hpp"
#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

using form1::Binding;
using form1::Command;
using form1::ControlRow;
using form1::Kind;
using form1::SwatchIndex;

// Where a hotkey box keeps the stored value that matched no action, across a load and a save.
constexpr const char* kKeptValueProperty = "keptValue";

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The most characters a text box or a hotkey box's field takes.
int LengthLimitOf(const ControlRow& row) {
  for (const form1::LengthLimit& limit : form1::LengthLimits()) {
    if (std::string_view(limit.control) == row.name) {
      return limit.characters;
    }
  }
  return std::numeric_limits<int>::max();
}

}  // namespace

bool Form1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    controller().Activated();
  }
  // The icon goes to the window system once the window has first painted: an X11 window takes
  // every size of it, each decoded, and the window is shown sooner without waiting for them.
  if (event->type() == QEvent::Paint && !iconGiven_) {
    iconGiven_ = true;
    iconTimer_.start(0);
  }
  return QMainWindow::event(event);
}

void Form1::GiveIcon() { setWindowIcon(ZorviaIcon()); }

Form1::Form1(Prompts& prompts, QWidget* parent) : QMainWindow(parent), Form1Window(prompts) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(form1::WindowTitle()));
  // What the window system and screen readers call the window while it is minimised.
  setWindowIconText(windowTitle());
  iconTimer_.setSingleShot(true);
  connect(&iconTimer_, &QTimer::timeout, this, &Form1::GiveIcon);
  // Minimise and close, no maximise; the fixed size below keeps the border from resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  // A text box lays out its text in the application's font before it takes the window's. With the
  // window's font as the application's while the controls are made, no second font is loaded and
  // no text is laid out twice; the application's own font comes back for every other window.
  const QFont applicationFont = QGuiApplication::font();
  QGuiApplication::setFont(font());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(Px(form1::kClientWidth), Px(form1::kClientHeight));
  setCentralWidget(client);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Made after the client area, so that it is deleted after the boxes that show it.
  hotkeyNames_ = new ActionNames(this);

  CreateMenus();
  CreateControls();
  ConnectHandlers();
  QGuiApplication::setFont(applicationFont);
}

void Form1::CreateMenus() {
  std::map<std::string, QMenu*> menus;
  for (const form1::MenuRow& row : form1::Menus()) {
    const QString caption = QString::fromUtf8(row.caption);
    const QString name = QString::fromUtf8(row.name);
    if (form1::OpensMenu(row)) {
      QMenu* menu = menuBar()->addMenu(caption);
      menu->setObjectName(name);
      menu->setAttribute(Qt::WA_WindowPropagation);  // the drop-down takes the window's font
      menu->menuAction()->setObjectName(name);
      menus[row.name] = menu;
      continue;
    }
    // An item of the bar without a menu of its own ("About") is a command itself.
    QAction* action = row.menu != nullptr ? menus.at(row.menu)->addAction(caption)
                                          : menuBar()->addAction(caption);
    action->setObjectName(name);
    commands_[row.name] = action;
  }
}

void Form1::CreateControls() {
  QWidget* client = centralWidget();
  for (const ControlRow& row : form1::Controls()) {
    QWidget* parent = row.frame != nullptr ? Control(row.frame) : client;
    QWidget* control = MakeControl(row, parent);
    control->setObjectName(QLatin1String(row.name));
    controls_[row.name] = control;
    control->setGeometry(Px(row.Twips()));
  }
  LinkLabels();
  SetTabOrder();
}

QWidget* Form1::MakeControl(const ControlRow& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  switch (row.kind) {
    case Kind::Frame: {
      auto* frame = new QGroupBox(caption, parent);
      frame->setStyle(FrameStyle());
      return frame;
    }
    case Kind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
    case Kind::Text: {
      auto* text = new QLineEdit(caption, parent);
      text->setMaxLength(LengthLimitOf(row));
      text->setStyle(FrameStyle());  // for an edge that shows in any theme
      return text;
    }
    case Kind::Hotkey: {
      auto* hotkey = hotkeyBoxes_.emplace_back(
          new HotkeyBox(*hotkeyNames_, caption, LengthLimitOf(row), parent));
      hotkey->setStyle(FrameStyle());  // edged as a text box
      return hotkey;
    }
    case Kind::Check:
      return new TickBox(caption, parent);
    case Kind::Button: {
      auto* button = new QPushButton(caption, parent);
      button->setAutoDefault(true);  // Enter presses the button that has the focus, as Space does
      return button;
    }
    case Kind::Swatch: {
      auto* swatch = new SwatchButton(parent);
      swatch->setAutoDefault(true);
      Command8_.at(*form1::SwatchIndexOf(row)) = swatch;
      return swatch;
    }
  }
  return nullptr;  // every kind is made above
}

// The labels and the names assistive technology gives the controls.
void Form1::LinkLabels() {
  for (const ControlRow& row : form1::Controls()) {
    if (row.kind != Kind::Label) {
      continue;
    }
    auto* label = static_cast<QLabel*>(Control(row.name));
    // A label lies beneath the control beside it where the two overlap.
    label->lower();
    // The label names its control to assistive technology as well ("labelled by"); a screen
    // reader ignores the accessible name of some controls, a hotkey box among them.
    if (row.names != nullptr) {
      label->setBuddy(Control(row.names));
    }
  }
  for (const form1::AccessibleName& row : form1::AccessibleNames()) {
    QWidget* control = Control(row.control);
    control->setAccessibleName(QString::fromStdString(row.name));
    // A hotkey box's text field has the focus on the box's behalf: a reader names it alike.
    if (auto* hotkey = qobject_cast<HotkeyBox*>(control)) {
      hotkey->lineEdit()->setAccessibleName(QString::fromStdString(row.name));
    }
  }
}

void Form1::SetTabOrder() {
  const std::vector<const ControlRow*> focusOrder = form1::FocusOrder();
  for (std::size_t i = 1; i < focusOrder.size(); ++i) {
    setTabOrder(Control(focusOrder[i - 1]->name), Control(focusOrder[i]->name));
  }
  // The window opens with the focus on the first control in the tab order.
  Control(focusOrder.front()->name)->setFocus();
}

void Form1::ConnectHandlers() {
  for (const form1::MenuRow& row : form1::Menus()) {
    if (row.command != Command::None) {
      connect(commands_.at(row.name), &QAction::triggered, this,
              [this, &row] { HandleClick(*this, row); });
    }
  }
  for (const ControlRow& row : form1::Controls()) {
    if (form1::CommandOf(row) == Command::None) {
      continue;
    }
    auto* button = static_cast<QPushButton*>(Control(row.name));
    if (const form1::HelpRow* help = form1::FindHelp(row.name)) {
      button->setAccessibleDescription(QString::fromUtf8(help->title));
    }
    connect(button, &QPushButton::clicked, this, [this, &row] { HandleClick(*this, row); });
  }

  // Typing into a hotkey box picks no entry: the box loses its selection and keeps the text.
  for (QComboBox* combo : hotkeyBoxes_) {
    connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString& text) {
      if (combo->currentIndex() < 0) {
        return;
      }
      const int cursor = combo->lineEdit()->cursorPosition();
      const QSignalBlocker blocker(combo);
      combo->setCurrentIndex(-1);
      combo->setEditText(text);
      combo->lineEdit()->setCursorPosition(cursor);
    });
  }
}

Result<std::unique_ptr<Form1>> Form1::Load(Prompts& prompts, const std::string& gameDirectory) {
  return LoadWindow(std::make_unique<Form1>(prompts), gameDirectory);
}

Status Form1::Open(const ActionList& actions, const EditorFields& /*fields*/) {
  FillHotkeyLists(actions);
  return std::nullopt;
}

void Form1::FillHotkeyLists(const ActionList& actions) {
  // One list for all eight boxes, filled once; the boxes keep their texts and say nothing of it.
  std::vector<QSignalBlocker> quiet;
  std::vector<QString> texts;
  quiet.reserve(hotkeyBoxes_.size());
  texts.reserve(hotkeyBoxes_.size());
  for (HotkeyBox* box : hotkeyBoxes_) {
    quiet.emplace_back(box);
    texts.push_back(box->currentText());
  }
  hotkeyNames_->SetActions(actions);
  for (std::size_t i = 0; i < hotkeyBoxes_.size(); ++i) {
    hotkeyBoxes_[i]->ShowUnpicked(texts[i]);
  }
}

void Form1::ShowFields(const EditorFields& fields) {
  for (const Binding& row : form1::Bindings()) {
    QWidget* control = Control(row.control);
    const QSignalBlocker blocker(control);
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     auto* edit = static_cast<QLineEdit*>(control);
                     edit->setText(QString::fromStdString(fields.*text));
                     edit->setCursorPosition(0);
                   },
                   [&](int EditorFields::*check) {
                     static_cast<QCheckBox*>(control)->setChecked(fields.*check == 1);
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     auto* combo = static_cast<QComboBox*>(control);
                     const HotkeyField& field = fields.*hotkey;
                     const QSignalBlocker editBlocker(combo->lineEdit());
                     const bool picked = field.selection >= 0 && field.selection < combo->count();
                     combo->setCurrentIndex(picked ? field.selection : -1);
                     if (!picked) {
                       combo->setEditText(QString::fromStdString(field.text));
                     }
                     combo->setProperty(kKeptValueProperty,
                                        QString::fromStdString(field.keptValue));
                   },
                   [&](SwatchIndex swatch) {
                     Command8_.at(swatch.index)->setColour(fields.Command8.at(swatch.index));
                   },
               },
               row.member);
  }
}

EditorFields Form1::ReadFields() const {
  EditorFields fields;
  for (const Binding& row : form1::Bindings()) {
    const QWidget* control = Control(row.control);
    std::visit(Overloaded{
                   [&](std::string EditorFields::*text) {
                     fields.*text = static_cast<const QLineEdit*>(control)->text().toStdString();
                   },
                   [&](int EditorFields::*check) {
                     fields.*check = static_cast<const QCheckBox*>(control)->isChecked() ? 1 : 0;
                   },
                   [&](HotkeyField EditorFields::*hotkey) {
                     const auto* combo = static_cast<const QComboBox*>(control);
                     fields.*hotkey =
                         HotkeyField{combo->currentIndex(), combo->currentText().toStdString(),
                                     combo->property(kKeptValueProperty).toString().toStdString()};
                   },
                   [&](SwatchIndex swatch) {
                     fields.Command8.at(swatch.index) = Command8_.at(swatch.index)->colour();
                   },
               },
               row.member);
  }
  return fields;
}

void Form1::ShowSwatch(std::size_t index, SwatchColour colour) {
  Command8_.at(index)->setColour(colour);
}

QWidget* Form1::BoxOwner() { return controller().editor() != nullptr ? this : nullptr; }

void Form1::OpenAbout() {
  // Without an owner and without blocking this window; a second choice shows the same dialog.
  frmAbout::Open(prompts());
}

void Form1::Exit() {
  // Ends the event loop at once: no window is asked to close, so nothing is saved or asked.
  QCoreApplication::exit(0);
}

std::unique_ptr<Form1> StartEditor(Prompts& prompts,
                                   const std::optional<std::string>& gameDirectory,
                                   const GameSearchEnvironment& places, std::ostream& err) {
  return StartWindow(std::make_unique<Form1>(prompts), gameDirectory, places, err);
}

}  // namespace zorvia
