#include "ui/about_view.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <string>

#include "editor/about_layout.hpp"
#include "ui/app_icon.hpp"
#include "ui/look.hpp"
#include "ui/prompts_view.hpp"
#include "ui/taskbar.hpp"

namespace zorvia {
namespace {

using about::ControlRow;
using about::Kind;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The picture box: the icon at its own size inside a sunken 2-pixel border. It is a stop of the
// Tab key, so it shows a focus rectangle while it has the focus. On a scaled display each pixel
// of the icon becomes a block of whole display pixels, never a blend of its neighbours, so the
// pixel art stays sharp.
class IconBox final : public QLabel {
 public:
  explicit IconBox(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::TabFocus);
    setPixmap(ZorviaIconPixmap());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QStylePainter painter(this);
    drawFrame(&painter);
    const QRect box = contentsRect();
    const qreal scale = devicePixelRatioF();
    QPixmap sharp = pixmap().scaled((QSizeF(box.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation);
    sharp.setDevicePixelRatio(scale);
    painter.drawPixmap(box.topLeft(), sharp);
    if (hasFocus()) {
      QStyleOptionFocusRect option;
      option.initFrom(this);
      option.rect = box;
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
  }
};

QPointer<frmAbout>& OpenDialog() {
  static QPointer<frmAbout> dialog;
  return dialog;
}

}  // namespace

frmAbout* frmAbout::Open(Prompts& prompts) { return OpenWith(prompts, sysinfo::SystemTools()); }

frmAbout* frmAbout::OpenWith(Prompts& prompts, const sysinfo::Tools& tools) {
  QPointer<frmAbout>& dialog = OpenDialog();
  if (dialog.isNull()) {
    dialog = new frmAbout(prompts, tools);  // deletes itself when closed
  }
  dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

frmAbout::frmAbout(Prompts& prompts, const sysinfo::Tools& tools)
    // A plain top-level window rather than a dialog window: window systems keep a dialog above
    // the program's other windows, and this one is the main window's peer, either in front.
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts),
      tools_(tools) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowIcon(ZorviaIcon());
  setFont(WindowFont());

  const QSize client(Px(about::kClientWidth), Px(about::kClientHeight));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
  setGeometry(QRect(origin + QPoint(Px(about::kClientLeft), Px(about::kClientTop)), client));
  setFixedSize(client);

  BuildControls();
  Form_Load();
  KeepOutOfTaskbar(*this);  // no taskbar entry of its own, beside the main window's
}

void frmAbout::BuildControls() {
  for (const ControlRow& row : about::Controls()) {
    QWidget* control = nullptr;
    switch (row.kind) {
      case Kind::Icon:
        control = new IconBox(this);
        break;
      case Kind::Label: {
        auto* label = new QLabel(QString::fromUtf8(row.text), this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
      }
      case Kind::Button: {
        auto* button = new QPushButton(QString::fromUtf8(row.text), this);
        button->setAutoDefault(true);  // Enter presses the button that has the focus
        control = button;
        break;
      }
      case Kind::Line: {
        control = new QWidget(this);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(row.colour)));
        control->setPalette(palette);
        control->setAutoFillBackground(true);
        break;
      }
    }
    control->setObjectName(QString::fromUtf8(row.name));
    control->setGeometry(Px(row.Twips()));
  }

  for (const about::AccessibleName& row : about::AccessibleNames()) {
    findChild<QWidget*>(QString::fromUtf8(row.control))
        ->setAccessibleName(QString::fromUtf8(row.name));
  }

  QWidget* previous = nullptr;
  for (const char* name : about::TabOrder()) {
    auto* next = findChild<QWidget*>(QString::fromUtf8(name));
    if (previous != nullptr) {
      setTabOrder(previous, next);
    }
    previous = next;
  }

  ColourTexts();
  lblTitle_ = findChild<QLabel*>(QStringLiteral("lblTitle"));
  lblVersion_ = findChild<QLabel*>(QStringLiteral("lblVersion"));
  auto* cmdOK = findChild<QPushButton*>(QStringLiteral("cmdOK"));
  auto* cmdSysInfo = findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
  cmdOK->setDefault(true);  // Enter when no push button has the focus; Esc closes as well
  connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
  cmdOK->setFocus();
}

// The labels of a colour of their own (black) keep it wherever it reads well on the dialog's
// background; on a dark one (a dark theme) they take the theme's text colour instead.
void frmAbout::ColourTexts() {
  const QColor background = palette().color(QPalette::Window);
  for (const ControlRow& row : about::Controls()) {
    if (row.kind != Kind::Label || row.colour == about::kNoColour) {
      continue;
    }
    auto* label = findChild<QLabel*>(QString::fromUtf8(row.name));
    if (label == nullptr) {
      continue;  // not built yet
    }
    const QColor own = QColor::fromRgb(static_cast<QRgb>(row.colour));
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, ContrastRatio(own, background) >= kReadableContrast
                                                    ? own
                                                    : palette().color(QPalette::WindowText));
    label->setPalette(labelPalette);
  }
}

void frmAbout::changeEvent(QEvent* event) {
  // The theme changed while the dialog is open.
  if (event->type() == QEvent::PaletteChange) {
    ColourTexts();
  }
  QDialog::changeEvent(event);
}

// The load step, run each time the dialog is built.
void frmAbout::Form_Load() {
  setWindowTitle(ToQString(about::WindowTitle()));
  setWindowIconText(windowTitle());
  lblVersion_->setText(ToQString(about::VersionText()));
  lblTitle_->setText(ToQString(about::TitleText()));
}

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
  if (sysinfo::StartSysInfo(tools_)) {
    prompts_.ShowMessage(this, about::SysInfoUnavailableMessage());
    // When the box closes the window system may activate the main window instead; the keys
    // (Alt+S, Esc) are to come back here, to the button the box answered, however it was pressed:
    // Alt+S presses it without moving the focus from where it was.
    raise();
    activateWindow();
    findChild<QWidget*>(QStringLiteral("cmdSysInfo"))->setFocus(Qt::OtherFocusReason);
  }
}

Result<bool> frmAbout::GetKeyValue(const std::int32_t& keyRoot, const QString& keyName,
                                   const QString& subKeyRef, QString& keyVal) {
  std::string value = keyVal.toStdString();
  auto found = sysinfo::GetKeyValue(tools_.registry, keyRoot, keyName.toStdString(),
                                    subKeyRef.toStdString(), value);
  if (found) {
    keyVal = QString::fromStdString(value);
  }
  return found;
}

}  // namespace zorvia
