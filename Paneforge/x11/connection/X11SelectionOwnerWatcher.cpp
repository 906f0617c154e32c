// X11SelectionOwnerWatcher: the atom is interned once; each XFixes event is checked against the
// current owner, since a manager replacing another sends several events in a row.
#include "x11/connection/X11SelectionOwnerWatcher.h"

#include "x11/connection/XcbReply.h"

#include <xcb/xfixes.h>

namespace {

std::string withScreen(std::string name, int screen) {
    const auto marker = name.find("%d");
    if (marker != std::string::npos)
        name.replace(marker, 2, std::to_string(screen));
    return name;
}

} // namespace

X11SelectionOwnerWatcher::X11SelectionOwnerWatcher(X11Connection& connection,
                                                   const std::string& selectionName)
    : m_connection(connection) {
    xcb_connection_t* c = connection.raw();
    const std::string name = withScreen(selectionName, connection.screenNumber());
    XcbReply<xcb_intern_atom_reply_t> atom(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    if (const auto* reply = atom.get())
        m_selection = reply->atom;

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (m_selection == XCB_ATOM_NONE || xfixes == nullptr || !xfixes->present) {
        connection.trace().write("X11SelectionOwnerWatcher: cannot follow " + name);
        return;
    }
    // XFixes must be told which version we speak before any other request of it.
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION));
    if (const auto* v = version.get(); v == nullptr || v->major_version < 1)
        return;
    xcb_xfixes_select_selection_input(c, connection.root(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    const std::uint8_t type = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    m_subscription = connection.listen(type, [this](const xcb_generic_event_t& event) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (notify.selection != m_selection || notify.owner == XCB_WINDOW_NONE)
            return;
        m_connection.trace().write("X11SelectionOwnerWatcher: a new manager took the selection");
        if (m_listener)
            m_listener();
    });
    connection.flush();
}

