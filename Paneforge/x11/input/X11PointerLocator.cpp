// X11PointerLocator: one QueryPointer round trip, converted with the window system's layout.
#include "x11/input/X11PointerLocator.h"

#include "x11/connection/XcbReply.h"
#include "x11/connection/XcbXkb.h"
#include "x11/windows/X11WindowSystem.h"

std::optional<X11PointerLocator::Reading> X11PointerLocator::query() const {
    if (m_connection == nullptr)
        return std::nullopt;
    xcb_connection_t* c = m_connection->raw();
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, m_connection->root());
    XcbReply<xcb_query_pointer_reply_t> pointer(c, cookie);
    m_lastDuringEvent = m_connection->eventsDelivered();
    m_last.reset();
    if (pointer)
        m_last = Reading{pointer->root_x, pointer->root_y, pointer->mask};
    // The state events take it on from the first reading, in the order of every other event: a
    // later reading would be newer than the events still queued, and a drop handled at its
    // button release would see a Shift let go just after it.
    if (pointer && m_xkbEvents.active() && !m_followedMask) {
        m_followedMask = pointer->mask;
        m_followedSince = static_cast<std::uint16_t>(cookie.sequence);
    }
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
    std::optional<std::uint16_t> mask = m_followedMask;
    if (!mask) {
        std::optional<Reading> reading = m_last;
        if (!reading || m_lastDuringEvent != m_connection->eventsDelivered())
            reading = query();
        if (!reading)
            return std::nullopt;
        mask = reading->mask;
    }
    // Shift and Control are core modifiers in every keymap (X11 protocol, "Keyboards"): the
    // modifier mapping only says which keys set them, so the mask needs no mapping here.
    return DragModifiers{(*mask & XCB_MOD_MASK_SHIFT) != 0, (*mask & XCB_MOD_MASK_CONTROL) != 0};
}

void X11PointerLocator::followModifiers(bool on) const {
    if (m_connection == nullptr || on == m_xkbEvents.active())
        return;
    m_followedMask.reset();
    if (!on) {
        m_xkbEvents.reset();
        selectModifierEvents(false);
        return;
    }
    if (!selectModifierEvents(true))
        return;
    m_xkbEvents = m_connection->listen(
        *m_xkbFirstEvent, [this](const xcb_generic_event_t& event) { onXkbEvent(event); });
}

bool X11PointerLocator::selectModifierEvents(bool on) const {
    xcb_connection_t* c = m_connection->raw();
    if (!m_xkbFirstEvent) {
        m_xkbFirstEvent = 0;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xkb_id);
        XcbReply<xcb_xkb_use_extension_reply_t> use(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION));
        if (extension != nullptr && extension->present && use && use->supported)
            m_xkbFirstEvent = extension->first_event;
        else if (m_connection->trace().enabled())
            m_connection->trace().write(
                "X11PointerLocator: no XKB; a drag reads the modifiers by QueryPointer");
    }
    if (*m_xkbFirstEvent == 0)
        return false;
    // Only the modifier part of the state events: the keyboard layout's own selection (the
    // group) stays as it is.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
    details.stateDetails = on ? XCB_XKB_STATE_PART_MODIFIER_STATE : 0;
    xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0,
                              0, &details);
    m_connection->flush();
    return true;
}

void X11PointerLocator::onXkbEvent(const xcb_generic_event_t& event) const {
    const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    if (state.xkbType != XCB_XKB_STATE_NOTIFY ||
        (state.changed & XCB_XKB_STATE_PART_MODIFIER_STATE) == 0 || !m_followedMask)
        return;
    // Sent before the reading the followed mask started from: older than that mask.
    if (static_cast<std::int16_t>(static_cast<std::uint16_t>(state.sequence - m_followedSince)) < 0)
        return;
    // The effective modifiers, whose bits are the core ones; the buttons stay as read.
    constexpr std::uint16_t kModifierBits = 0xff;
    m_followedMask = static_cast<std::uint16_t>((*m_followedMask & ~kModifierBits) | state.mods);
}
