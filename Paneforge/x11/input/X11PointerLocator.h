// X11PointerLocator: the pointer position by QueryPointer, in screen space; it moves nothing.
#pragma once

#include "logic/ports/PointerLocator.h"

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

private:
    X11Connection* m_connection;
    const X11WindowSystem& m_windowSystem;
};
