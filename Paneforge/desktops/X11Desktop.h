// X11Desktop: Paneforge on an X display (any EWMH window manager, Xwayland's too): the X11
// backend's parts, built on one connection and owned here, then the application session.
#pragma once

#include "desktops/ApplicationBasics.h"
#include "desktops/DesktopParts.h"
#include "desktops/NoKeyboardLayout.h"
#include "logic/shortcuts/ConflictAwareShortcutBinder.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "ui/adapters/QtProgramRunner.h"
#include "ui/adapters/QtX11EventPump.h"
#include "x11/connection/X11Connection.h"
#include "x11/connection/X11SelectionOwnerWatcher.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/input/X11KeyConflictProbe.h"
#include "x11/input/X11KeyboardLayout.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"
#include "x11/windows/X11CompositorWatcher.h"
#include "x11/windows/X11WindowSystem.h"

#include <QString>

#include <memory>
#include <string>

class QCoreApplication;

class X11Desktop {
public:
    // Runs Paneforge on the display of the connection until it quits; returns the exit status.
    static int run(QCoreApplication& app, X11Connection& connection, const QString& socketPath,
                   const TraceLog& trace);
    // No display at all: the window manager prints its one fatal line from a loop without
    // windows.
    static int runWithoutDisplay(QCoreApplication& app, const std::string& reason,
                                 const TraceLog& trace);

    X11Desktop(X11Connection& connection, SettingsStore& settings, const TraceLog& trace);
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    DesktopParts parts();

private:
    std::unique_ptr<OverlayView> makeOverlay();
    bool canControlWindows() const;
    const KeyboardLayout& keyboardLayout() const;

    X11Connection& m_connection;
    const TraceLog& m_trace;
    QtX11EventPump m_pump;
    const X11Connection::Subscription m_lost;
    X11WindowSystem m_windowSystem;
    X11PointerLocator m_pointer;
    X11MouseUpMonitor m_mouseUpMonitor;
    // Outlives the window manager, which owns the preview that listens to it.
    X11CompositorWatcher m_compositor;
    X11HotkeyGrabber m_hotkeys;
    SettingsShortcutBinder m_grabbingBinder;
    // Everything that asks whether a shortcut works asks through this one: a grab that succeeded
    // is still taken when the window manager gets the presses.
    ShortcutConflicts m_shortcutConflicts;
    ConflictAwareShortcutBinder m_shortcutBinder;
    X11KeyConflictProbe m_keyConflictProbe;
    NoKeyboardLayout m_noLayout;
    const std::unique_ptr<X11KeyboardLayout> m_keyboardLayout;
    // A tray that starts after Paneforge (autostart entries often run before the panel) or
    // restarts after a crash gets the icon docked again.
    X11SelectionOwnerWatcher m_trayHost;
    QtProgramRunner m_desktopTools;
};
