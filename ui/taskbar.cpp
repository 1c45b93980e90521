#include "ui/taskbar.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef ZORVIA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace zorvia {

#ifdef ZORVIA_HAVE_XCB
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr),
      &std::free);
  return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void KeepOutOfTaskbar(QWidget& window) {
  // Qt offers no call for the window manager's skip-taskbar state, and Qt::Tool would make the
  // window a utility window transient for the whole program, kept above the main window. Qt
  // keeps the states it finds on a window when it maps it, so the state is put on the native
  // window before the first show.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    return;  // the offscreen platform also answers to the X11 interface, with no connection
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) {
    return;
  }
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skip = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) {
    return;
  }
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
                      state, XCB_ATOM_ATOM, 32, 1, &skip);
  xcb_flush(connection);
}

#else

void KeepOutOfTaskbar(QWidget& /*window*/) {}

#endif

}  // namespace zorvia
