// X11CompositorWatcher: one selection query at start and after each XFixes selection event.
#include "x11/windows/X11CompositorWatcher.h"

#include "x11/connection/XcbReply.h"

#include <xcb/xfixes.h>

#include <string>

X11CompositorWatcher::X11CompositorWatcher(X11Connection& connection)
    : m_connection(connection) {
    xcb_connection_t* c = connection.raw();
    const int screen = connection.screenNumber();
    if (screen == 0) {
        m_selection = connection.atoms()._NET_WM_CM_S0;
    } else {
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        XcbReply<xcb_intern_atom_reply_t> atom(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
        if (const auto* reply = atom.get())
            m_selection = reply->atom;
    }

    // XFixes must be told which version we speak before any other request of it.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    bool watching = false;
    if (xfixes != nullptr && xfixes->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> version(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION));
        if (const auto* v = version.get(); v != nullptr && v->major_version >= 1) {
            xcb_xfixes_select_selection_input(
                c, connection.root(), m_selection,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            const std::uint8_t type = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
            m_subscription = connection.listen(type, [this](const xcb_generic_event_t& event) {
                const auto& notify =
                    reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
                if (notify.selection == m_selection)
                    ownerChanged();
            });
            watching = true;
        }
    }
    if (!watching)
        connection.trace().write("X11CompositorWatcher: no XFixes; compositor changes are not "
                                 "followed after start");
    // Read after selecting the events, so a change in between is not lost.
    m_compositing = readOwner();
    if (connection.trace().enabled())
        connection.trace().write(std::string("X11CompositorWatcher: compositor ") +
                                 (m_compositing ? "running" : "not running"));
}

void X11CompositorWatcher::onCompositingChanged(std::function<void(bool)> listener) {
    m_listener = std::move(listener);
}

bool X11CompositorWatcher::readOwner() {
    if (m_selection == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* c = m_connection.raw();
    XcbReply<xcb_get_selection_owner_reply_t> owner(c, xcb_get_selection_owner(c, m_selection));
    const auto* reply = owner.get();
    return reply != nullptr && reply->owner != XCB_WINDOW_NONE;
}

void X11CompositorWatcher::ownerChanged() {
    // The event's owner field says who took it, but a compositor replacing another sends
    // several events in a row; the current owner is what counts.
    const bool compositing = readOwner();
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    m_connection.trace().write(std::string("X11CompositorWatcher: compositor ") +
                               (compositing ? "started" : "stopped"));
    if (m_listener)
        m_listener(compositing);
}
