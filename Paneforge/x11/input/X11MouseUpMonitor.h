// X11MouseUpMonitor: left-button releases anywhere, from XInput 2 raw events on the root (they
// arrive even while a window manager holds the pointer for a move). It never grabs the pointer.
// Raw events carry the button the device reports; the pointer mapping (a left-handed mouse:
// `xmodmap -e 'pointer = 3 2 1'`) says which of them is the left button, the one window managers
// and the drag's start see.
#pragma once

#include "logic/ports/MouseUpMonitor.h"
#include "x11/connection/X11Connection.h"

#include <vector>

class X11MouseUpMonitor : public MouseUpMonitor {
public:
    // connection may be null (no display): handles are then inert.
    explicit X11MouseUpMonitor(X11Connection* connection);
    std::unique_ptr<MouseUpMonitorHandle> install(std::function<void()> onLeftMouseUp) override;

private:
    friend class X11MouseUpMonitorHandle;
    void select(bool on);
    // Whether a device button is the left button after the pointer mapping.
    bool isLeftButton(uint32_t deviceButton) const;
    void readMapping();

    X11Connection* m_connection;
    int m_installed = 0;
    // Device button n maps to m_mapping[n - 1]; empty means the identity.
    std::vector<uint8_t> m_mapping;
    bool m_mappingStale = true;
    X11Connection::Subscription m_mappingChanges;
};
