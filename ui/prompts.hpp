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
};

// The real boxes: QMessageBox and QColorDialog.
class QtPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget* parent, const QString& title, const QString& text) override;
  std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
};

}  // namespace zorvia
