#pragma once

#include <QIcon>
#include <QPixmap>

namespace zorvia {

// The program's icon: 32 x 32 pixels in 16 colours on a transparent background, a small white
// house with a purple arched door under a yellow and a green building block. Needs a
// QGuiApplication.
[[nodiscard]] QPixmap ZorviaIconPixmap();
[[nodiscard]] QIcon ZorviaIcon();

}  // namespace zorvia
