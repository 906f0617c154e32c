// ApplicationSession: the part of Paneforge that is the same on every desktop, built on the parts
// a desktop's start-up class hands over: the services, the window manager, the menu, the windows,
// the shortcut check, the single-instance requests and the launch. Runs the main loop.
#pragma once

#include "desktops/ApplicationBasics.h"
#include "desktops/DesktopParts.h"
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/InstanceRequest.h"
#include "logic/app/LayoutCommands.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/StatusMenuController.h"
#include "logic/app/ZoneShortcutController.h"
#include "logic/placement/WindowManager.h"
#include "logic/services/BuildSettings.h"
#include "logic/services/ComUtil.h"
#include "logic/services/LocalUsageReporter.h"
#include "logic/services/UpdatePrompts.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/XdgAutostart.h"
#include "logic/shortcuts/ShortcutConflictCheck.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/zones/LayoutStore.h"
#include "ui/adapters/QtAlerts.h"
#include "ui/adapters/QtBrowser.h"
#include "ui/adapters/QtHttpClient.h"
#include "ui/adapters/QtProcessLauncher.h"
#include "ui/adapters/QtProgramRunner.h"
#include "ui/adapters/QtTerminationSignals.h"
#include "ui/tray/StatusMenu.h"
#include "ui/windows/ApplicationWindows.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

class QCoreApplication;

class ApplicationSession {
public:
    ApplicationSession(QCoreApplication& app, ApplicationBasics& basics, DesktopParts desktop,
                       const TraceLog& trace);
    ApplicationSession(const ApplicationSession&) = delete;
    ApplicationSession& operator=(const ApplicationSession&) = delete;

    // Connects what reports to what listens, runs the main loop and returns its exit status.
    int run();

private:
    std::shared_ptr<void> startWindowManager();
    UiContext uiContext();
    void quit();
    void connectStatusMenu();
    void startConflictCheck();
    void answerRequest(const QByteArray& line, QtSingleInstance::Reply reply);
    void place(const std::string& target, QtSingleInstance::Reply reply);
    void answerLayouts(const InstanceRequest& request, const QtSingleInstance::Reply& reply);
    void editLayout(const InstanceRequest& request, const QtSingleInstance::Reply& reply);
    // The layout in the zone editor on that monitor; false (traced) when it cannot open there.
    bool openZoneEditor(const std::string& layout, const MonitorIdentity& monitor);
    void launchWhenReady();

    QCoreApplication& m_app;
    ApplicationBasics& m_basics;
    const DesktopParts m_desktop;
    const TraceLog& m_trace;
    const BuildSettings m_build;
    QtHttpClient m_http;
    LocalUsageReporter m_usage;
    const TextLookup m_localize;
    ComUtil m_comUtil;
    QtAlerts m_alerts;
    QtBrowser m_browser;
    UpdatePrompts m_updatePrompts;
    ApplicationState m_state;
    NotificationCenter m_notifications;
    // The zone layouts and which monitor has which (layouts.json beside the settings).
    LayoutStore m_layouts;
    WindowManager m_windowManager;
    LayoutCommands m_layoutCommands;
    // Kept until just before the window manager ends.
    const std::shared_ptr<void> m_attachedToWindowManager;
    ShortcutManager m_shortcutManager;
    const std::string m_executablePath;
    XdgAutostart m_autostart;
    LaunchAtLogin m_launchAtLogin;
    QtProcessLauncher m_processLauncher;
    QtTerminationSignals m_terminationSignals;
    ApplicationWindows m_windows;
    StatusMenu m_statusMenu;
    StatusMenuController m_statusMenuController;
    ZoneShortcutController m_zoneShortcuts;
    QtProgramRunner m_programRunner;
    const std::string m_desktopName;
    ShortcutConflictCheck m_conflictCheck;
    bool m_conflictCheckStarted = false;
    AppDelegate m_appDelegate;
};
