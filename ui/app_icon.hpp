#pragma once

#include <QIcon>
#include <QPixmap>

namespace zorvia {

// The program's icon, a small white house with a purple arched door under a yellow and a green
// building block: the 32 x 32 picture in 16 colours on a transparent background, and the icon in
// every size of the icon theme's (16 to 256), each drawn for its size. Needs a QGuiApplication.
[[nodiscard]] QPixmap ZorviaIconPixmap();
[[nodiscard]] QIcon ZorviaIcon();

}  // namespace zorvia
