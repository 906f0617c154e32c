// X11CompositorWatcher: whether a compositing manager owns _NET_WM_CM_S<screen> (EWMH,
// "Compositing managers"), followed through XFixes selection events on the shared connection.
// It only watches; it never takes the selection.
#pragma once

#include "logic/ports/CompositorStatus.h"
#include "x11/connection/X11Connection.h"

class X11CompositorWatcher : public CompositorStatus {
public:
    explicit X11CompositorWatcher(X11Connection& connection);
    X11CompositorWatcher(const X11CompositorWatcher&) = delete;
    X11CompositorWatcher& operator=(const X11CompositorWatcher&) = delete;

    bool isCompositing() const override { return m_compositing; }
    void onCompositingChanged(std::function<void(bool compositing)> listener) override;

private:
    bool readOwner();
    void ownerChanged();

    X11Connection& m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    bool m_compositing = false;
    std::function<void(bool)> m_listener;
    X11Connection::Subscription m_subscription;
};
