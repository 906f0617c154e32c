// X11PointerLocator: the pointer position, buttons and drag modifiers by QueryPointer, in screen
// space; it moves nothing.
#pragma once

#include "logic/ports/PointerLocator.h"

#include <cstdint>
#include <optional>

class X11Connection;
class X11WindowSystem;

class X11PointerLocator : public PointerLocator {
public:
    // connection may be null (no display): the pointer is then at the origin.
    X11PointerLocator(X11Connection* connection, const X11WindowSystem& windowSystem)
        : m_connection(connection)
        , m_windowSystem(windowSystem) {}
    Point pointerLocation() const override;
    bool isLeftButtonDown() const override;
    // Shift and Control as the pointer's reply tells them. The drag asks right after the
    // position, while handling the same event: that reply serves, with no second round trip.
    std::optional<DragModifiers> dragModifiers() const override;

private:
    struct Reading {
        std::int16_t rootX = 0;
        std::int16_t rootY = 0;
        std::uint16_t mask = 0;
    };
    std::optional<Reading> query() const;

    X11Connection* m_connection;
    const X11WindowSystem& m_windowSystem;
    // The last reading, and the count of events delivered when it was taken.
    mutable std::optional<Reading> m_last;
    mutable std::uint64_t m_lastDuringEvent = 0;
};
