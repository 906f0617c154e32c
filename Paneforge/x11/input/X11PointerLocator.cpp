// X11PointerLocator: one QueryPointer round trip, converted with the window system's layout.
#include "x11/input/X11PointerLocator.h"

#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"
#include "x11/windows/X11WindowSystem.h"

std::optional<X11PointerLocator::Reading> X11PointerLocator::query() const {
    if (m_connection == nullptr)
        return std::nullopt;
    xcb_connection_t* c = m_connection->raw();
    XcbReply<xcb_query_pointer_reply_t> pointer(c, xcb_query_pointer(c, m_connection->root()));
    m_lastDuringEvent = m_connection->eventsDelivered();
    m_last.reset();
    if (pointer)
        m_last = Reading{pointer->root_x, pointer->root_y, pointer->mask};
    return m_last;
}

Point X11PointerLocator::pointerLocation() const {
    const std::optional<Reading> reading = query();
    if (!reading)
        return {};
    return m_windowSystem.geometry().screenPointFromRoot(reading->rootX, reading->rootY);
}

bool X11PointerLocator::isLeftButtonDown() const {
    const std::optional<Reading> reading = query();
    // The core state: Button1 after the button mapping, the button a title-bar drag uses.
    return reading && (reading->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
}

std::optional<DragModifiers> X11PointerLocator::dragModifiers() const {
    if (m_connection == nullptr)
        return std::nullopt;
    std::optional<Reading> reading = m_last;
    if (!reading || m_lastDuringEvent != m_connection->eventsDelivered())
        reading = query();
    if (!reading)
        return std::nullopt;
    // Shift and Control are core modifiers in every keymap (X11 protocol, "Keyboards"): the
    // modifier mapping only says which keys set them, so the mask needs no mapping here.
    return DragModifiers{(reading->mask & XCB_MOD_MASK_SHIFT) != 0,
                         (reading->mask & XCB_MOD_MASK_CONTROL) != 0};
}
