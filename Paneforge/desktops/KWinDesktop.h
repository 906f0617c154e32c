// KWinDesktop: Paneforge on KDE Plasma on Wayland. Its agent is a KWin script that the loader
// runs inside KWin; it speaks to Paneforge over the bridge. KDE's shortcut service holds the
// keys, and KWin's own quick tiling is off while Paneforge snaps drags.
#pragma once

#include "bridge/AgentMouseUpMonitor.h"
#include "bridge/AgentPointerLocator.h"
#include "bridge/AgentShortcutBinder.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "desktops/ApplicationBasics.h"
#include "desktops/DesktopParts.h"
#include "desktops/NoGrabProbe.h"
#include "kwin/KGlobalAccelKeys.h"
#include "kwin/KWinQuickTiling.h"
#include "kwin/KWinScriptLoader.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/shortcuts/UsKeyboardLayout.h"
#include "ui/adapters/QtOutputIdentities.h"
#include "ui/adapters/QtProgramRunner.h"
#include "wayland/LayerShellZoneOverlay.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

class QCoreApplication;

class KWinDesktop {
public:
    // Runs Paneforge on this session's KWin until it quits; returns the exit status.
    static int run(QCoreApplication& app, const QString& socketPath, const TraceLog& trace);
    // Whether KWin is on the session bus.
    static bool kwinOnSessionBus();

    KWinDesktop(QCoreApplication& app, ApplicationBasics& basics, const TraceLog& trace);
    KWinDesktop(const KWinDesktop&) = delete;
    KWinDesktop& operator=(const KWinDesktop&) = delete;

    DesktopParts parts();

private:
    void listenToBridge();
    void nameOutputsFor(const QJsonObject& hello);
    void loadAgent();
    void agentLoaded(Expected<Done> loaded);
    void quitting();

    SettingsStore& m_settings;
    const TraceLog& m_trace;
    QDBusConnection m_bus;
    BridgeService m_bridge;
    AgentWindowSystem m_windowSystem;
    KWinScriptLoader m_loader;
    AgentPointerLocator m_pointer;
    AgentMouseUpMonitor m_mouseUpMonitor;
    KGlobalAccelKeys m_keys;
    AgentShortcutBinder m_shortcutBinder;
    UsKeyboardLayout m_keyboardLayout;
    NoGrabProbe m_grabProbe;
    ShortcutConflicts m_shortcutConflicts;
    // Paneforge snaps drags from now on: KWin's own quick tiling would snap them first.
    KWinQuickTiling m_quickTiling;
    // A drag's zones: KWin's scripts cannot draw them, a layer surface of Paneforge's can.
    LayerShellZoneOverlay m_zoneOverlay;
    bool m_agentLoaded = false;
    // The loader answers after launching may have asked whether windows can be controlled: the
    // answer is told again when it comes.
    std::function<void()> m_controlMayHaveChanged;
    QtProgramRunner m_desktopTools;
    // Watches the compositor's outputs while the agent knows them only by index.
    std::unique_ptr<QtOutputIdentities> m_outputWatch;
};
