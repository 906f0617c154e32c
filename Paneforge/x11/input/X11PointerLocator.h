// X11PointerLocator: the pointer position, buttons and drag modifiers by QueryPointer, in screen
// space; it moves nothing. While a drag over zones lasts, the modifiers follow XKB's state events
// instead, so that the drag needs no round trip for them.
#pragma once

#include "logic/ports/PointerLocator.h"
#include "x11/connection/X11Connection.h"

#include <cstdint>
#include <optional>

class X11WindowSystem;

class X11PointerLocator : public PointerLocator {
public:
    // connection may be null (no display): the pointer is then at the origin.
    X11PointerLocator(X11Connection* connection, const X11WindowSystem& windowSystem)
        : m_connection(connection)
        , m_windowSystem(windowSystem) {}
    Point pointerLocation() const override;
    bool isLeftButtonDown() const override;
    // Shift and Control as XKB's events tell them while followed, or else as the pointer's reply
    // tells them. The drag asks right after the position, while handling the same event: that
    // reply serves, with no second round trip.
    std::optional<DragModifiers> dragModifiers() const override;
    bool readsByRoundTrip() const override { return m_connection != nullptr; }
    void followModifiers(bool on) const override;

private:
    struct Reading {
        std::int16_t rootX = 0;
        std::int16_t rootY = 0;
        std::uint16_t mask = 0;
    };
    std::optional<Reading> query() const;
    // Selects XKB's modifier state events (or deselects them); false without XKB.
    bool selectModifierEvents(bool on) const;
    void onXkbEvent(const xcb_generic_event_t& event) const;

    X11Connection* m_connection;
    const X11WindowSystem& m_windowSystem;
    // The last reading, and the count of events delivered when it was taken.
    mutable std::optional<Reading> m_last;
    mutable std::uint64_t m_lastDuringEvent = 0;

    // XKB's first event, once asked; 0 where the server has no XKB.
    mutable std::optional<std::uint8_t> m_xkbFirstEvent;
    mutable X11Connection::Subscription m_xkbEvents;
    // The core modifier mask as followed, and the sequence number of the reading it started
    // from: events the server sent before that reading are older than it.
    mutable std::optional<std::uint16_t> m_followedMask;
    mutable std::uint16_t m_followedSince = 0;
};
