#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace zorvia {

// The modal boxes the windows open, behind one seam so that tests answer them without a person.
class Prompts {
 public:
  Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;
  Prompts(Prompts&&) = delete;
  Prompts& operator=(Prompts&&) = delete;
  virtual ~Prompts() = default;

  // A modal message box titled `title`, with an OK button only and no icon. Lines of `text` may
  // be joined by CR LF.
  virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text) = 0;

  // The colour dialog opened on `initial`: the confirmed colour, or nothing when cancelled.
  virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) = 0;

  // A modal box like ShowMessage with two buttons instead of OK: true when the player presses
  // `acceptButton`, false for `rejectButton`, Esc or the close button. A seam that does not
  // answer it declines.
  virtual bool AskChoice(QWidget* parent, const QString& title, const QString& text,
                         const QString& acceptButton, const QString& rejectButton);

  // The folder dialog opened in `start`: the chosen folder, or nothing when cancelled. A seam
  // that does not answer it cancels.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                              const QString& start);
};

// The real boxes: QMessageBox, QColorDialog and QFileDialog.
class QtPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
  std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
  bool AskChoice(QWidget* parent, const QString& title, const QString& text,
                 const QString& acceptButton, const QString& rejectButton) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                      const QString& start) override;
};

}  // namespace zorvia
