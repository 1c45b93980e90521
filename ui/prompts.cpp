#include "ui/prompts.hpp"

#include <QColorDialog>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/swatch_button.hpp"

namespace zorvia {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The box breaks lines at LF; a CR left in front of it would show as a stray mark.
QString BoxLines(const Message& message) {
  QString lines = ToQString(message.Text());
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

// The toolkit's own dialogs keep what they last showed (the folder dialog the folders it opened,
// the colour dialog its custom colours) in the user's configuration, ~/.config/QtProject.conf,
// though this program keeps nothing of its own. Their settings are sent to a folder inside
// /dev/null, which no one can make, so that nothing of them is ever written, nor read back.
void RememberNothing() {
  static const bool kDone = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/nowhere"));
    }
    return true;
  }();
  static_cast<void>(kDone);
}

// A question with choices: its text, a button of its own for each choice, one above the other,
// then its two buttons.
Answer AskWithChoices(QWidget* parent, const Question& question) {
  QDialog box(parent);
  box.setWindowTitle(ToQString(question.message.title));
  auto* layout = new QVBoxLayout(&box);
  auto* text = new QLabel(BoxLines(question.message), &box);
  text->setTextFormat(Qt::PlainText);
  layout->addWidget(text);
  Answer answer;  // Esc and the close button reject
  for (std::size_t i = 0; i < question.choices.size(); ++i) {
    auto* choice = new QCommandLinkButton(ToQString(question.choices[i]), &box);
    QObject::connect(choice, &QPushButton::clicked, &box, [&answer, &box, i] {
      answer = {Answer::Button::Choice, i};
      box.accept();
    });
    layout->addWidget(choice);
    if (i == 0) {
      choice->setDefault(true);
      choice->setFocus();
    }
  }
  auto* buttons = new QDialogButtonBox(&box);
  QPushButton* accept =
      buttons->addButton(ToQString(question.acceptButton), QDialogButtonBox::AcceptRole);
  buttons->addButton(ToQString(question.rejectButton), QDialogButtonBox::RejectRole);
  QObject::connect(accept, &QPushButton::clicked, &box, [&answer, &box] {
    answer = {Answer::Button::Accept, 0};
    box.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  layout->addWidget(buttons);
  box.exec();
  return answer;
}

}  // namespace

void QtPrompts::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(message.title), BoxLines(message), QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);               // a path or a help text is never taken for markup
  box.button(QMessageBox::Ok)->setIcon(QIcon());  // no icon anywhere in the box
  box.exec();
}

std::optional<SwatchColour> QtPrompts::PickColour(QWidget* parent, SwatchColour initial) {
  RememberNothing();
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
  if (!chosen.isValid()) {
    return std::nullopt;
  }
  return ToSwatchColour(chosen);
}

Answer QtPrompts::Ask(QWidget* parent, const Question& question) {
  if (!question.choices.empty()) {
    return AskWithChoices(parent, question);
  }
  QMessageBox box(QMessageBox::NoIcon, ToQString(question.message.title),
                  BoxLines(question.message), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* accept = box.addButton(ToQString(question.acceptButton), QMessageBox::AcceptRole);
  QPushButton* reject = box.addButton(ToQString(question.rejectButton), QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(reject);
  box.exec();
  return box.clickedButton() == accept ? Answer{Answer::Button::Accept, 0} : Answer{};
}

std::optional<std::string> QtPrompts::ChooseFolder(QWidget* parent, const std::string& title,
                                                   const std::string& start) {
  // The toolkit's own folder dialog, whose only memory RememberNothing sends nowhere; the
  // desktop's would keep the folders it opened in the desktop's settings.
  RememberNothing();
  const QString chosen = QFileDialog::getExistingDirectory(
      parent, ToQString(title), ToQString(start),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  // As the file layer takes a path: this system's separators, in its file-name encoding.
  return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

}  // namespace zorvia
