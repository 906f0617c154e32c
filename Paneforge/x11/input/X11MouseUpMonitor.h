// X11MouseUpMonitor: left-button releases anywhere, from XInput 2 raw events on the root (they
// arrive even while a window manager holds the pointer for a move). It never grabs the pointer.
#pragma once

#include "logic/ports/MouseUpMonitor.h"

class X11Connection;

class X11MouseUpMonitor : public MouseUpMonitor {
public:
    // connection may be null (no display): handles are then inert.
    explicit X11MouseUpMonitor(X11Connection* connection)
        : m_connection(connection) {}
    std::unique_ptr<MouseUpMonitorHandle> install(std::function<void()> onLeftMouseUp) override;

private:
    friend class X11MouseUpMonitorHandle;
    void select(bool on);

    X11Connection* m_connection;
    int m_installed = 0;
};
