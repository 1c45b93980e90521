#pragma once

class QWidget;

namespace zorvia {

// Keeps the top-level `window` out of the taskbar while it stays an ordinary peer of the
// program's other windows (no tool window, not transient for another). Call before it is first
// shown. Only X11 has a way for it; elsewhere nothing happens.
void KeepOutOfTaskbar(QWidget& window);

}  // namespace zorvia
