// GnomeDesktop: see the header.
#include "desktops/GnomeDesktop.h"

#include "bridge/AgentOverlayView.h"
#include "bridge/AgentPlacementPlan.h"
#include "desktops/AgentShortcutTitle.h"
#include "desktops/ApplicationSession.h"
#include "gnome/GnomeExtensionInstaller.h"
#include "logic/app/StatusMenuController.h"
#include "ui/adapters/QtBackgroundWork.h"
#include "ui/adapters/QtKeyEquivalent.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QKeySequence>

#include <limits>

namespace {

const QString kShellName = QStringLiteral("org.gnome.Shell");

// Whether the shell runs Paneforge's extension now (then it says hello in a moment): asked once
// at start-up, without waiting, so that the guide does not flash up before the hello.
QDBusPendingCall askWhetherExtensionRuns(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kShellName, QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    call << QString::fromStdString(GnomeExtensionInstaller::uuid());
    return bus.asyncCall(call, 2000);
}

bool extensionRunsPerReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    // The shell's extension states: 1 is ENABLED (running).
    return info.value(QStringLiteral("state")).toDouble() == 1.0;
}

std::string keyText(const std::string& keyEquivalent, std::uint32_t modifierFlags) {
    return QtKeyEquivalent::toKeySequence(keyEquivalent, modifierFlags)
        .toString(QKeySequence::NativeText)
        .toStdString();
}

} // namespace

int GnomeDesktop::run(QCoreApplication& app, const QString& socketPath, const TraceLog& trace) {
    ApplicationBasics basics(socketPath, trace);
    GnomeDesktop desktop(app, basics, trace);
    ApplicationSession session(app, basics, desktop.parts(), trace);
    return session.run();
}

bool GnomeDesktop::shellOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kShellName);
}

GnomeDesktop::GnomeDesktop(QCoreApplication& app, ApplicationBasics& basics, const TraceLog& trace)
    : m_settings(basics.settings())
    , m_trace(trace)
    , m_bus(QDBusConnection::sessionBus())
    , m_bridge(m_bus, kShellName, trace)
    , m_windowSystem(m_bridge, "GNOME Shell extension", "gnome", trace)
    , m_pointer(m_windowSystem)
    , m_mouseUpMonitor(m_windowSystem)
    , m_agentBinder(AgentShortcutBinder::Dependencies{
          m_settings, m_bridge, m_windowSystem, nullptr,
          [&localizer = basics.localizer()](const std::string& key) {
              return agentShortcutTitle(localizer, key);
          },
          trace})
    , m_shortcutBinder(m_agentBinder, m_shortcutConflicts, m_settings)
    , m_topBarMenu([this](const QJsonObject& command) { m_bridge.send(command); }, keyText)
    , m_extensionAnswer(askWhetherExtensionRuns(m_bus)) {
    // The extension may answer only after the next log-in: start-up waits for it instead of
    // failing.
    m_windowSystem.setStartTimeout(std::numeric_limits<int>::max());
    QObject::connect(
        &m_extensionAnswer, &QDBusPendingCallWatcher::finished, &m_extensionAnswer,
        [this](QDBusPendingCallWatcher* answer) { extensionAnswered(answer->reply()); });
    m_bridge.setListener({[this](const QJsonObject& hello) { agentArrived(hello); },
                          [this](const QJsonObject& event) { agentEvent(event); },
                          // The shell's connection is the only caller the bridge answers; a
                          // restarted shell has a new one, and its extension says hello again.
                          [this](BridgeService::AgentLoss) { m_windowSystem.agentLost(); }});
    if (!m_bridge.publish())
        trace.write("start-up: Paneforge's bus name is taken; the extension cannot reach it");
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_bridge,
                     [this] { m_bridge.endSession(); });
}

void GnomeDesktop::extensionAnswered(const QDBusMessage& reply) {
    m_extensionRunning = extensionRunsPerReply(reply);
    launchIfPending();
}

void GnomeDesktop::agentArrived(const QJsonObject& hello) {
    m_windowSystem.agentArrived(hello);
    m_topBarMenu.republish();
    // A hello before the shell's answer: launching finds the session.
    if (launchIfPending())
        return;
    // A new shell may come with other key bindings of its own.
    if (m_keysMayBeTaken)
        m_keysMayBeTaken();
    if (m_controlMayHaveChanged)
        m_controlMayHaveChanged();
}

void GnomeDesktop::agentEvent(const QJsonObject& event) {
    const QString name = event.value(QStringLiteral("event")).toString();
    if (menuEvent(name, event))
        return;
    if (name == QLatin1String("shortcutsRegistered")) {
        // The extension names GNOME's own binding of each key it registered.
        const QJsonObject taken = event.value(QStringLiteral("taken")).toObject();
        for (auto it = taken.begin(); it != taken.end(); ++it)
            m_trace.write("gnome: the keys of " + it.key().toStdString() + " are also GNOME's " +
                          it.value().toString().toStdString());
    }
    m_windowSystem.handleEvent(event);
}

// The top-bar menu's own events: true when the event was one.
bool GnomeDesktop::menuEvent(const QString& name, const QJsonObject& event) {
    if (name == QLatin1String("menuActivated")) {
        const Expected<std::optional<MenuItem>> item = GnomeTopBarMenu::itemActivated(event);
        const Expected<std::optional<std::string>> layout = m_topBarMenu.layoutActivated(event);
        if (!item)
            m_trace.write("gnome: refused a menuActivated: " + item.error().description);
        else if (!layout)
            m_trace.write("gnome: refused a menuActivated: " + layout.error().description);
        else if (item.value() == MenuItem::layout && layout.value() && m_menu)
            m_menu->layoutChosen(*layout.value());
        else if (item.value() && m_menu)
            m_menu->itemChosen(*item.value());
        else
            m_trace.write("gnome: a menu item Paneforge does not know");
        return true;
    }
    if (name == QLatin1String("menuOpened")) {
        if (m_menu) {
            m_menu->menuNeedsUpdate();
            m_menu->menuWillOpen();
        }
        return true;
    }
    return false;
}

bool GnomeDesktop::launchIfPending() {
    if (!m_pendingLaunch)
        return false;
    const std::function<void()> launch = std::move(m_pendingLaunch);
    m_pendingLaunch = nullptr;
    launch();
    return true;
}

void GnomeDesktop::whenReadyToLaunch(std::function<void()> launch) {
    if (m_extensionRunning || m_bridge.hasSession()) {
        launch();
        return;
    }
    m_pendingLaunch = std::move(launch);
}

DesktopParts GnomeDesktop::parts() {
    return DesktopParts{
        .windowSystem = m_windowSystem,
        .pointer = m_pointer,
        .mouseUpMonitor = m_mouseUpMonitor,
        .overlayFactory = [this]() -> std::unique_ptr<OverlayView> {
            return std::make_unique<AgentOverlayView>(m_bridge, m_windowSystem);
        },
        .shortcutBinder = m_shortcutBinder,
        .keyboardLayout = m_keyboardLayout,
        .grabProbe = m_grabProbe,
        .shortcutConflicts = m_shortcutConflicts,
        .canControlWindows =
            [this] { return m_bridge.hasSession() || m_extensionRunning.value_or(false); },
        // No double snapping to find: the extension turns mutter's own edge tiling off while
        // Paneforge snaps.
        .onWindowControlMayChange =
            [this](std::function<void()> changed) { m_controlMayHaveChanged = std::move(changed); },
        .onKeyboardMappingChanged =
            [this](std::function<void()> changed) { m_keysMayBeTaken = std::move(changed); },
        .menuView = &m_topBarMenu,
        .connectMenu = [this](StatusMenuController& controller) { m_menu = &controller; },
        .installGnomeExtension =
            [](std::function<void(Expected<std::string>)> done) {
                // gnome-shell --version and up to five gsettings runs, each waiting for the last.
                QtBackgroundWork::run<Expected<std::string>>(
                    GnomeExtensionInstaller::installForUser, std::move(done));
            },
        .attachToWindowManager = [this](WindowManager& windowManager) -> std::shared_ptr<void> {
            // A move's zone table follows the zones of the monitors that have a layout.
            m_windowSystem.setZonesOf([&windowManager](const ScreenRef& screen) {
                const ZoneLayout& layout = windowManager.zoneLayoutOf(screen);
                return layout.usesTargets() ? std::vector<Rect>{} : layout.zones();
            });
            return std::make_shared<AgentPlacementPlan>(AgentPlacementPlan::Dependencies{
                m_windowSystem, m_bridge, windowManager, m_settings, m_trace});
        },
        .whenReadyToLaunch =
            [this](std::function<void()> launch) { whenReadyToLaunch(std::move(launch)); },
    };
}
