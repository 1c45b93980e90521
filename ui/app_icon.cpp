#include "ui/app_icon.hpp"

// Defines zorvia_icon_xpm; made by ui/icons/make_zorvia_icon.py.
#include "ui/icons/zorvia_icon.xpm"

namespace zorvia {

QPixmap ZorviaIconPixmap() { return QPixmap(zorvia_icon_xpm); }

QIcon ZorviaIcon() { return QIcon(ZorviaIconPixmap()); }

}  // namespace zorvia
