// GnomeDesktop: Paneforge on GNOME Shell on Wayland. Its agent is Paneforge's Shell extension,
// which the shell loads itself (at log-in, once installed). Until it answers, the guide explains
// how to install it and the placement items stay off; they come on when the extension says
// hello, without a restart. Its top-bar menu stands in for the tray icon, which GNOME does not
// show.
#pragma once

#include "bridge/AgentMouseUpMonitor.h"
#include "bridge/AgentPointerLocator.h"
#include "bridge/AgentShortcutBinder.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "desktops/ApplicationBasics.h"
#include "desktops/DesktopParts.h"
#include "desktops/NoGrabProbe.h"
#include "gnome/GnomeTopBarMenu.h"
#include "logic/shortcuts/ConflictAwareShortcutBinder.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/shortcuts/UsKeyboardLayout.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QJsonObject>

#include <functional>
#include <optional>

class QCoreApplication;

class GnomeDesktop {
public:
    // Runs Paneforge on this session's GNOME Shell until it quits; returns the exit status.
    static int run(QCoreApplication& app, const QString& socketPath, const TraceLog& trace);
    // Whether GNOME Shell is on the session bus.
    static bool shellOnSessionBus();

    GnomeDesktop(QCoreApplication& app, ApplicationBasics& basics, const TraceLog& trace);
    GnomeDesktop(const GnomeDesktop&) = delete;
    GnomeDesktop& operator=(const GnomeDesktop&) = delete;

    DesktopParts parts();

private:
    void extensionAnswered(const QDBusMessage& reply);
    void agentArrived(const QJsonObject& hello);
    void agentEvent(const QJsonObject& event);
    bool menuEvent(const QString& name, const QJsonObject& event);
    bool launchIfPending();
    void whenReadyToLaunch(std::function<void()> launch);

    SettingsStore& m_settings;
    const TraceLog& m_trace;
    QDBusConnection m_bus;
    BridgeService m_bridge;
    AgentWindowSystem m_windowSystem;
    AgentPointerLocator m_pointer;
    AgentMouseUpMonitor m_mouseUpMonitor;
    // No shortcut service to assign keys: the extension keeps them in its own schema.
    AgentShortcutBinder m_agentBinder;
    // GNOME binds some of the same keys itself (Ctrl+Alt+arrows switch workspaces) and its own
    // binding wins: what its keybinding settings hold counts as taken.
    ShortcutConflicts m_shortcutConflicts;
    ConflictAwareShortcutBinder m_shortcutBinder;
    NoGrabProbe m_grabProbe;
    UsKeyboardLayout m_keyboardLayout;
    GnomeTopBarMenu m_topBarMenu;
    StatusMenuController* m_menu = nullptr;
    std::function<void()> m_controlMayHaveChanged;
    std::function<void()> m_keysMayBeTaken;
    // Launching waits for the shell's answer (at most the call's time-out) or for the hello,
    // whichever comes first; the interface thread serves meanwhile.
    std::optional<bool> m_extensionRunning;
    std::function<void()> m_pendingLaunch;
    QDBusPendingCallWatcher m_extensionAnswer;
};
