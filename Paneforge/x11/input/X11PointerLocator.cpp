// X11PointerLocator: one QueryPointer round trip, converted with the window system's layout.
#include "x11/input/X11PointerLocator.h"

#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"
#include "x11/windows/X11WindowSystem.h"

Point X11PointerLocator::pointerLocation() const {
    if (m_connection == nullptr)
        return {};
    xcb_connection_t* c = m_connection->raw();
    XcbReply<xcb_query_pointer_reply_t> pointer(c, xcb_query_pointer(c, m_connection->root()));
    if (!pointer)
        return {};
    return m_windowSystem.geometry().screenPointFromRoot(pointer->root_x, pointer->root_y);
}

bool X11PointerLocator::isLeftButtonDown() const {
    if (m_connection == nullptr)
        return false;
    xcb_connection_t* c = m_connection->raw();
    XcbReply<xcb_query_pointer_reply_t> pointer(c, xcb_query_pointer(c, m_connection->root()));
    // The core state: Button1 after the button mapping, the button a title-bar drag uses.
    return pointer && (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
}
