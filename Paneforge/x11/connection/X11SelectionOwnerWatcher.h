// X11SelectionOwnerWatcher: tells when a manager selection (ICCCM 2.8), such as the system tray's
// _NET_SYSTEM_TRAY_S<screen>, gets a new owner, through XFixes selection events on the shared
// connection. Only watches; never takes the selection.
#pragma once

#include "x11/connection/X11Connection.h"

#include <functional>
#include <string>

class X11SelectionOwnerWatcher {
public:
    // selectionName may hold "%d" for the connection's screen number ("_NET_SYSTEM_TRAY_S%d").
    X11SelectionOwnerWatcher(X11Connection& connection, const std::string& selectionName);
    X11SelectionOwnerWatcher(const X11SelectionOwnerWatcher&) = delete;
    X11SelectionOwnerWatcher& operator=(const X11SelectionOwnerWatcher&) = delete;

    // Runs after each change of owner that leaves the selection owned (a new manager started).
    void onNewOwner(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    X11Connection& m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    std::function<void()> m_listener;
    X11Connection::Subscription m_subscription;
};
