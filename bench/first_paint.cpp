#include "bench/first_paint.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace zorvia::bench {

bool QuitAfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
  if (!painted_ && event->type() == QEvent::Paint &&
      qobject_cast<QMainWindow*>(watched) != nullptr) {
    painted_ = true;
    // The rest of this paint pass (the children and the flush to the screen) runs before the
    // queued quit does.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  }
  return false;
}

}  // namespace zorvia::bench
