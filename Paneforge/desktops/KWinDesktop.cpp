// KWinDesktop: see the header.
#include "desktops/KWinDesktop.h"

#include "bridge/AgentOverlayView.h"
#include "bridge/AgentPlacementPlan.h"
#include "desktops/AgentShortcutTitle.h"
#include "desktops/ApplicationSession.h"
#include "ui/adapters/QtDesktopSettings.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

// Joins the application session to an agent script inside KWin. The constructor wires the bridge's
// listener, publishes the bridge and starts the loader; the agent's hello then brings the window
// system to life, and later events flow through the same listener. The loader's result arrives
// separately and decides whether windows count as controllable and whether KWin's quick tiling is
// turned off. Quitting undoes this in a fixed order. The parts handed to the session refer to
// members here, so this object has to outlive their users.
KWinQuickTiling::Files quickTilingFiles() {
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/kwinrc"),
            QString::fromStdString(
                (SettingsStore::defaultFile().parent_path() / "kwin-quick-tiling.json").string())};
}

} // namespace

int KWinDesktop::run(QCoreApplication& app, const QString& socketPath, const TraceLog& trace) {
    // Each object refers to the ones built before it, and locals are destroyed in reverse, so the
    // session goes first, then the desktop whose parts it uses, then the basics.
    ApplicationBasics basics(socketPath, trace);
    KWinDesktop desktop(app, basics, trace);
    ApplicationSession session(app, basics, desktop.parts(), trace);
    return session.run();
}

// Without a usable session bus there is no interface object, and a failed query gives an invalid
// reply; both count as KWin being absent.
bool KWinDesktop::kwinOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const auto registered =
        bus->isServiceRegistered(QString::fromLatin1(KWinScriptLoader::kKWinService));
    return registered.isValid() && registered.value();
}

// Members are built in the order the header declares them, not in the order of this list: the bus
// comes before the bridge, and the bridge before the window system and the shortcut binder that
// take it. Moving a declaration can hand a constructor an object that does not exist yet.
KWinDesktop::KWinDesktop(QCoreApplication& app, ApplicationBasics& basics, const TraceLog& trace)
    : m_settings(basics.settings())
    , m_trace(trace)
    , m_bus(QDBusConnection::sessionBus())
    , m_bridge(m_bus, QString::fromLatin1(KWinScriptLoader::kKWinService), trace)
    , m_windowSystem(m_bridge, "KWin script", "kwin", trace)
    , m_loader(m_bus, KWinScriptLoader::findScript(QCoreApplication::applicationDirPath()),
               QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), trace)
    , m_pointer(m_windowSystem)
    , m_mouseUpMonitor(m_windowSystem)
    , m_keys(m_bus, trace)
    , m_shortcutBinder(AgentShortcutBinder::Dependencies{
          m_settings, m_bridge, m_windowSystem, &m_keys,
          [&localizer = basics.localizer()](const std::string& key) {
              return agentShortcutTitle(localizer, key);
          },
          trace})
    , m_quickTiling(
          quickTilingFiles(),
          [this] {
              // Asks KWin to read its configuration again. The call is asynchronous and its reply
              // is dropped, so neither start-up nor quitting waits for KWin here.
              m_bus.asyncCall(QDBusMessage::createMethodCall(
                  QString::fromLatin1(KWinScriptLoader::kKWinService), QStringLiteral("/KWin"),
                  QStringLiteral("org.kde.KWin"), QStringLiteral("reconfigure")));
          },
          trace)
    , m_zoneOverlay(trace) {
    // The nonce and the listener are in place before loadAgent publishes the bridge, so the first
    // hello already meets both.
    m_bridge.requireHelloNonce(m_loader.nonce());
    listenToBridge();
    loadAgent();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_bridge, [this] { quitting(); });
}

void KWinDesktop::listenToBridge() {
    // The order matters: the loader learns that its agent is alive, then the way outputs are named
    // is chosen from this hello, and only then does the window system take in the agent, with that
    // naming in force.
    m_bridge.setListener({[this](const QJsonObject& hello) {
                              m_loader.agentSaidHello();
                              nameOutputsFor(hello);
                              m_windowSystem.agentArrived(hello);
                          },
                          [this](const QJsonObject& event) { m_windowSystem.handleEvent(event); },
                          [this](BridgeService::AgentLoss loss) {
                              m_windowSystem.agentLost();
                              // A new KWin gets the agent from the loader's own watch.
                              if (loss == BridgeService::AgentLoss::Silent)
                                  m_loader.reload("it stopped pulling");
                          }});
}

void KWinDesktop::nameOutputsFor(const QJsonObject& hello) {
    // KWin 5.27's scripts see outputs only by their index, which changes when one goes away;
    // KWin tells its Wayland clients, Paneforge's Qt among them, each output's name.
    const bool byIndex =
        hello.value(QStringLiteral("agentVersion")).toString() == QStringLiteral("5.27") &&
        QGuiApplication::platformName() == QStringLiteral("wayland");
    // An empty function clears what an earlier agent's hello may have set, and the watch goes with
    // it.
    if (!byIndex) {
        m_windowSystem.setOutputIdentities({});
        m_outputWatch.reset();
        return;
    }
    // The watch is kept when another agent of the same kind says hello; only the first such hello
    // creates it.
    if (!m_outputWatch)
        m_outputWatch = std::make_unique<QtOutputIdentities>(
            [this] { m_windowSystem.outputIdentitiesChanged(); });
    m_windowSystem.setOutputIdentities([](const std::vector<RootBox>& frames) {
        return identitiesByFrame(frames, QtOutputIdentities::outputs());
    });
}

// If the bridge cannot be published, the script is not loaded at all, since it would have nothing
// to talk to; the start fails at once.
void KWinDesktop::loadAgent() {
    if (!m_bridge.publish()) {
        m_windowSystem.failStart();
        return;
    }
    m_loader.start([this](Expected<Done> loaded) { agentLoaded(std::move(loaded)); });
}

// The flag is set before the callback runs, because the callback's owner asks canControlWindows
// again, which reads it. Both happen on failure too, so that "no" is also told.
void KWinDesktop::agentLoaded(Expected<Done> loaded) {
    m_agentLoaded = loaded.hasValue();
    if (m_controlMayHaveChanged)
        m_controlMayHaveChanged();
    if (!loaded) {
        m_trace.write("start-up: " + loaded.error().description);
        // Without an agent nothing would ever answer: fail at once, with the fatal line.
        m_windowSystem.failStart();
        return;
    }
    // Reached only with a loaded agent, so a failed load leaves the user's own quick tiling alone.
    // Failing to turn it off is traced and does not stop Paneforge.
    if (Expected<Done> off = m_quickTiling.turnOff(); !off)
        m_trace.write("start-up: KWin's quick tiling stays on: " + off.error().description);
}

// The bridge session ends before the script is unloaded, and KWin's quick tiling comes back last,
// once the agent has been told to go. A failed restore is only traced, as the quit goes on
// regardless.
void KWinDesktop::quitting() {
    m_bridge.endSession();
    m_keys.quitting();
    m_loader.unloadAtQuit();
    if (Expected<Done> restored = m_quickTiling.restore(); !restored)
        m_trace.write("quit: KWin's quick tiling not restored: " + restored.error().description);
}

DesktopParts KWinDesktop::parts() {
    return DesktopParts{
        .windowSystem = m_windowSystem,
        .pointer = m_pointer,
        .mouseUpMonitor = m_mouseUpMonitor,
        .overlayFactory = [this]() -> std::unique_ptr<OverlayView> {
            return std::make_unique<AgentOverlayView>(m_bridge, m_windowSystem, m_zoneOverlay,
                                                      m_trace);
        },
        .shortcutBinder = m_shortcutBinder,
        .keyboardLayout = m_keyboardLayout,
        .grabProbe = m_grabProbe,
        .shortcutConflicts = m_shortcutConflicts,
        .canControlWindows = [this] { return m_agentLoaded; },
        // KWin's own quick tiling snaps a dropped window too, unless the user turned it off.
        .doubleSnappingDesktop =
            [this](WindowManagerQuirksTable::DesktopFound done) {
                QtDesktopSettings::findDoubleSnappingDesktop(m_desktopTools, "KWin",
                                                             std::move(done));
            },
        .onWindowControlMayChange =
            [this](std::function<void()> changed) { m_controlMayHaveChanged = std::move(changed); },
        .attachToWindowManager = [this](WindowManager& windowManager) -> std::shared_ptr<void> {
            // A move's zone table follows the zones of the monitors that have a layout.
            m_windowSystem.setZonesOf([&windowManager](const ScreenRef& screen) {
                // A layout that uses targets gives an empty zone list here; the others pass their
                // zones on.
                const ZoneLayout& layout = windowManager.zoneLayoutOf(screen);
                return layout.usesTargets() ? std::vector<Rect>{} : layout.zones();
            });
            // The plan comes back as an untyped owner: the caller keeps it alive by holding the
            // pointer and needs to know nothing else about it.
            return std::make_shared<AgentPlacementPlan>(AgentPlacementPlan::Dependencies{
                m_windowSystem, m_bridge, windowManager, m_settings, m_trace});
        },
    };
}
