#include "ui/app_icon.hpp"

#include <QDir>

// Defines zorvia_icon_xpm; made by resources/icons/make_zorvia_icon.py.
#include "resources/icons/zorvia_icon.xpm"

namespace zorvia {

QPixmap ZorviaIconPixmap() { return QPixmap(zorvia_icon_xpm); }

QIcon ZorviaIcon() {
  // Every size of the icon theme's, so that the window system takes the one drawn for the size it
  // shows (16 pixels in a title bar) rather than a blurred reduction of a larger one.
  QIcon icon;
  const QDir sizes(QStringLiteral(":/zorvia/icon"));
  for (const QString& file : sizes.entryList(QDir::Files)) {
    icon.addFile(sizes.filePath(file));
  }
  return icon;
}

}  // namespace zorvia
