#include "ui/frm_about.hpp"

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

#include "core/program_info.hpp"
#include "ui/app_icon.hpp"
#include "ui/look.hpp"
#include "ui/prompts.hpp"

namespace zorvia {
namespace {

// The client area and where it opens, from the top-left corner of the screen.
constexpr int kClientWidth = 5730;
constexpr int kClientHeight = 3555;
constexpr int kClientLeft = 2340;
constexpr int kClientTop = 1935;

enum class Kind { kIcon, kLabel, kButton, kLine };

constexpr int kNoColour = -1;

// One control of the dialog: position and size in twips within the client area, for a label its
// text colour or for a line its colour (0xRRGGBB), and its text.
struct ControlRow {
  const char* name;
  Kind kind;
  int left, top, width, height;
  int colour;
  const char* text;
};

// The separator is two lines ending at 5654 twips: grey, one pixel high, directly above white,
// two pixels high.
constexpr int kLineEnd = 5654;

constexpr ControlRow kControls[] = {
    {"picIcon", Kind::kIcon, 240, 240, 540, 540, kNoColour, ""},
    {"lblTitle", Kind::kLabel, 1050, 240, 1125, 480, 0x000000, ""},
    {"lblVersion", Kind::kLabel, 1050, 840, 3885, 225, kNoColour, ""},
    {"lblDescription", Kind::kLabel, 1050, 1125, 3885, 1170, 0x000000,
     "This program is for use with Ostravel Studios online game, Zorvia. "},
    {"Line1_1", Kind::kLine, 90, 2445, kLineEnd - 90, 1 * kTwipsPerPixel, 0x808080, ""},
    {"Line1_0", Kind::kLine, 105, 2460, kLineEnd - 105, 2 * kTwipsPerPixel, 0xFFFFFF, ""},
    {"lblDisclaimer", Kind::kLabel, 255, 2625, 3870, 825, 0x000000,
     "Warning: Use at your own risk. If this program does something screwy to your computer or "
     "whatnot, it's your own damned problem."},
    {"cmdOK", Kind::kButton, 4245, 2625, 1260, 345, kNoColour, "OK"},
    {"cmdSysInfo", Kind::kButton, 4260, 3075, 1245, 345, kNoColour, "&System Info..."},
};

// The order the Tab key walks; labels and lines take no focus.
constexpr const char* kTabOrder[] = {"cmdOK", "picIcon", "cmdSysInfo"};

constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";

// The picture box: the icon at its own size inside a sunken 2-pixel border. It is a stop of the
// Tab key, so it shows a focus rectangle while it has the focus.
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
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (hasFocus()) {
      QStylePainter painter(this);
      QStyleOptionFocusRect option;
      option.initFrom(this);
      option.rect = contentsRect();
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
  }
};

QPointer<frmAbout>& OpenDialog() {
  static QPointer<frmAbout> dialog;
  return dialog;
}

QString ProgramTitle() { return QString::fromUtf8(kProgramTitle); }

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

  const QSize client(Px(kClientWidth), Px(kClientHeight));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
  setGeometry(QRect(origin + QPoint(Px(kClientLeft), Px(kClientTop)), client));
  setFixedSize(client);

  BuildControls();
  Form_Load();
}

void frmAbout::BuildControls() {
  for (const ControlRow& row : kControls) {
    QWidget* control = nullptr;
    switch (row.kind) {
      case Kind::kIcon:
        control = new IconBox(this);
        break;
      case Kind::kLabel: {
        auto* label = new QLabel(QString::fromUtf8(row.text), this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (row.colour != kNoColour) {
          QPalette palette = label->palette();
          palette.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(row.colour)));
          label->setPalette(palette);
        }
        control = label;
        break;
      }
      case Kind::kButton: {
        auto* button = new QPushButton(QString::fromUtf8(row.text), this);
        button->setAutoDefault(true);  // Enter presses the button that has the focus
        control = button;
        break;
      }
      case Kind::kLine: {
        control = new QWidget(this);
        QPalette palette = control->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(row.colour)));
        control->setPalette(palette);
        control->setAutoFillBackground(true);
        break;
      }
    }
    control->setObjectName(QString::fromUtf8(row.name));
    control->setGeometry(Px(row.left, row.top, row.width, row.height));
  }

  QWidget* previous = nullptr;
  for (const char* name : kTabOrder) {
    auto* next = findChild<QWidget*>(QString::fromUtf8(name));
    if (previous != nullptr) {
      setTabOrder(previous, next);
    }
    previous = next;
  }

  lblTitle_ = findChild<QLabel*>(QStringLiteral("lblTitle"));
  lblVersion_ = findChild<QLabel*>(QStringLiteral("lblVersion"));
  auto* cmdOK = findChild<QPushButton*>(QStringLiteral("cmdOK"));
  auto* cmdSysInfo = findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
  cmdOK->setDefault(true);  // Enter when no push button has the focus; Esc closes as well
  connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
  cmdOK->setFocus();
}

// The load step, run each time the dialog is built.
void frmAbout::Form_Load() {
  setWindowTitle(QStringLiteral("About ") + ProgramTitle());
  lblVersion_->setText(QStringLiteral("Version %1.%2.%3")
                           .arg(kVersionMajor)
                           .arg(kVersionMinor)
                           .arg(kVersionRevision));
  lblTitle_->setText(ProgramTitle());
}

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
  if (sysinfo::StartSysInfo(tools_)) {
    prompts_.ShowMessage(this, ProgramTitle(), QString::fromUtf8(kUnavailable));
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
