#include "ui/app_icon.hpp"

// Defines zorvia_icon_xpm; made by ui/icons/make_zorvia_icon.py.
#include "ui/icons/zorvia_icon.xpm"

namespace zorvia {

QPixmap ZorviaIconPixmap() { return QPixmap(zorvia_icon_xpm); }

QIcon ZorviaIcon() {
  // Pixel art stays sharp on scaled displays when doubled pixel for pixel, not smoothed.
  const QPixmap pixmap = ZorviaIconPixmap();
  QIcon icon(pixmap);
  icon.addPixmap(pixmap.scaled(pixmap.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  return icon;
}

}  // namespace zorvia
