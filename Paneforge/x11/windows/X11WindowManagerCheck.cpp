// X11WindowManagerCheck: a stale property left by a window manager that died names a window that
// no longer exists (BadWindow) or no longer points at itself; both read as "none".
#include "x11/windows/X11WindowManagerCheck.h"

#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"

namespace X11WindowManagerCheck {

namespace {

xcb_window_t checkWindowOf(X11Connection& connection, xcb_window_t window) {
    const xcb_atom_t atom = connection.atoms()._NET_SUPPORTING_WM_CHECK;
    XcbReply<xcb_get_property_reply_t> reply(
        connection.raw(),
        xcb_get_property(connection.raw(), 0, window, atom, XCB_ATOM_WINDOW, 0, 1));
    const xcb_get_property_reply_t* property = reply.get();
    if (property == nullptr || property->format != 32 ||
        xcb_get_property_value_length(property) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property));
}

} // namespace

bool hasEwmhWindowManager(X11Connection& connection) {
    const xcb_window_t child = checkWindowOf(connection, connection.root());
    if (child == XCB_WINDOW_NONE)
        return false;
    const bool valid = checkWindowOf(connection, child) == child;
    if (!valid)
        connection.trace().write("window manager check: stale _NET_SUPPORTING_WM_CHECK");
    return valid;
}

} // namespace X11WindowManagerCheck
