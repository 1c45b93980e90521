#pragma once

#include <QObject>

class QEvent;

namespace zorvia::bench {

// Ends the event loop right after the first paint of the program's main window, so that a timer
// around the whole process measures start-up to first paint. Install on the application.
class QuitAfterFirstPaint final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool painted_ = false;
};

}  // namespace zorvia::bench
