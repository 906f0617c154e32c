// Paneforge's entry point: builds the adapters, wires them and runs the main loop. The one place
// that knows every concrete class; decides nothing the classes it wires could decide.
#include "bridge/AgentMouseUpMonitor.h"
#include "bridge/AgentOverlayView.h"
#include "bridge/AgentPointerLocator.h"
#include "bridge/AgentShortcutBinder.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "gnome/GnomeExtensionInstaller.h"
#include "gnome/GnomeTopBarMenu.h"
#include "gnome/GsettingsCommand.h"
#include "kwin/KGlobalAccelKeys.h"
#include "kwin/KWinScriptLoader.h"
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/BackendChoice.h"
#include "logic/app/CommandLine.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/StatusMenuController.h"
#include "logic/app/Translations.h"
#include "logic/app/WindowControlCheck.h"
#include "logic/placement/WindowManager.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/services/BuildSettings.h"
#include "logic/services/ComUtil.h"
#include "logic/services/LocalUsageReporter.h"
#include "logic/services/TracingUsageReporter.h"
#include "logic/services/UpdatePrompts.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/settings/XdgAutostart.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/UsKeyboardLayout.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtAlerts.h"
#include "ui/adapters/QtBrowser.h"
#include "ui/adapters/QtHttpClient.h"
#include "ui/adapters/QtKeyEquivalent.h"
#include "ui/adapters/QtMachineIdentity.h"
#include "ui/adapters/QtProcessLauncher.h"
#include "ui/adapters/QtSingleInstance.h"
#include "ui/adapters/QtTranslationFiles.h"
#include "ui/adapters/QtX11EventPump.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/tray/StatusMenu.h"
#include "ui/windows/ApplicationWindows.h"
#include "x11/connection/X11Connection.h"
#include "x11/connection/X11SelectionOwnerWatcher.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/input/X11KeyboardLayout.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"
#include "x11/windows/X11CompositorWatcher.h"
#include "x11/windows/X11WindowManagerCheck.h"
#include "x11/windows/X11WindowSystem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Paneforge's one line when the X server goes away, then the exit. Our own connection and Qt's
// (on its event thread) can notice the loss at the same moment: the first caller prints and
// exits while holding the lock, so a second caller waits for the end instead of printing again.
[[noreturn]] void leaveForLostDisplay() {
    static std::mutex leaving;
    leaving.lock();
    // Nothing to save: settings are flushed when written. Leave at once, before anything else
    // touches the dead display.
    std::cout << "Fatal error: lost the connection to the X server" << std::endl;
    std::_Exit(1);
}

// Qt's X11 integration reports a broken connection with a warning of its own and, on its Xlib
// path, hands over to Xlib's default handler, which prints two more lines before it exits. The
// warning is where we take over, so the user sees one line whichever connection noticed first.
QtMessageHandler g_qtMessageHandler = nullptr;
void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        leaveForLostDisplay();
    if (g_qtMessageHandler)
        g_qtMessageHandler(type, context, message);
}

// Used when the keyboard extension cannot be read: menus then show no letter keys, which is
// better than showing the wrong ones.
class NoKeyboardLayout : public KeyboardLayout {
public:
    std::optional<char32_t> unmodifiedCharacter(std::uint32_t) const override {
        return std::nullopt;
    }
};

// Installs Paneforge's GNOME Shell extension for this user: from the command line and from the
// guide on GNOME.
Expected<std::string> installGnomeExtensionForUser() {
    const std::optional<std::filesystem::path> sources = GnomeExtensionInstaller::findSources();
    if (!sources)
        return Error{"Paneforge's GNOME Shell extension is not installed with it"};
    const std::optional<int> shellVersion = GnomeExtensionInstaller::installedShellVersion();
    if (!shellVersion)
        return Error{"GNOME Shell is not installed (gnome-shell --version gave no version)"};
    const GsettingsCommand settings;
    return GnomeExtensionInstaller({*sources, GnomeExtensionInstaller::userExtensionsFolder()},
                                   settings)
        .install(*shellVersion);
}

// Needs no display: a user may run it from a text console or over ssh before logging in again.
int installGnomeExtension(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Expected<std::string> installed = installGnomeExtensionForUser();
    if (!installed) {
        std::cerr << "paneforge: " << installed.error().description << std::endl;
        return 1;
    }
    std::cout << installed.value();
    return 0;
}

// --help, --version and --install-gnome-extension work without a display, before Qt's GUI starts.
std::optional<int> answerInformationalOptions(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineRequest request = CommandLine::parse(arguments);
    if (request.action == CommandLineRequest::Action::showHelp) {
        std::cout << CommandLine::helpText(argc > 0 ? argv[0] : "paneforge");
        return 0;
    }
    if (request.action == CommandLineRequest::Action::showVersion) {
        std::cout << CommandLine::versionText();
        return 0;
    }
    if (request.action == CommandLineRequest::Action::installGnomeExtension)
        return installGnomeExtension(argc, argv);
    return std::nullopt;
}

// What is left after Qt took its own options (-platform, -display, ...).
std::optional<int> refuseUnknownOptions() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());
    const CommandLineRequest request = CommandLine::parse(arguments);
    if (request.action != CommandLineRequest::Action::refuse)
        return std::nullopt;
    std::cerr << "paneforge: " << request.message << std::endl;
    return 2;
}

// No display at all: the window manager prints its one fatal line from a loop without windows.
int runWithoutDisplay(int argc, char** argv, const std::string& reason, const TraceLog& trace) {
    QCoreApplication app(argc, argv);
    X11WindowSystem windowSystem(nullptr, reason, trace);
    X11PointerLocator pointer(nullptr, windowSystem);
    X11MouseUpMonitor mouseUpMonitor(nullptr);
    SettingsStore settings(SettingsStore::defaultFile(), std::cerr);
    TracingUsageReporter usage(trace);
    WindowManager windowManager(
        WindowManager::Dependencies{windowSystem, settings, usage, trace, pointer, mouseUpMonitor,
                                    [] { return std::unique_ptr<OverlayView>(); }, std::cout,
                                    [&app] {
                                        QMetaObject::invokeMethod(
                                            &app, [&app] { app.exit(1); }, Qt::QueuedConnection);
                                    }});
    windowManager.start();
    return app.exec();
}

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Paneforge"));
    QApplication::setApplicationVersion(QStringLiteral(PANEFORGE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.brightfen.Paneforge"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/paneforge.svg")));
    // A tray application lives on when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
}

// What differs from one desktop to the next. Everything else is the same everywhere.
struct DesktopParts {
    WindowSystem& windowSystem;
    const PointerLocator& pointer;
    MouseUpMonitor& mouseUpMonitor;
    OverlayFactory overlayFactory;
    ShortcutBinder& shortcutBinder;
    const KeyboardLayout& keyboardLayout;
    // "Paneforge can control windows here", asked once launching has finished.
    std::function<bool()> canControlWindows;
    // Gets the tray icon docked again when the tray host changes; may be empty.
    std::function<void(StatusMenu&)> watchTrayHost;
    // A menu in place of the tray icon's (GNOME's top bar); null for the tray.
    StatusMenuView* menuView = nullptr;
    // Runs once the menu and start-up exist, to connect what the desktop reports to them.
    std::function<void(StatusMenuController&, AppDelegate&)> connect = {};
    // For the guide on GNOME: installs Paneforge's Shell extension.
    std::function<Expected<std::string>()> installGnomeExtension = {};
};

using ContinueWith = std::function<int(DesktopParts)>;
// Builds a desktop's parts on its own stack, then runs the application through the
// continuation, so the parts outlive the main loop.
using DesktopBuilder = std::function<int(SettingsStore&, const Localizer&, const ContinueWith&)>;

int runApplication(QApplication& app, const TraceLog& trace, const QString& instanceKey,
                   const DesktopBuilder& buildDesktop) {
    // One Paneforge per user and display: a second start asks the first for its preferences.
    QtSingleInstance singleInstance(QtSingleInstance::socketPath(instanceKey));
    if (singleInstance.sendToRunningInstance(QtSingleInstance::kOpenPreferences)) {
        trace.write("start-up: Paneforge already runs; asked it to open its preferences");
        return 0;
    }

    const std::vector<std::string> preferredLanguages =
        PreferredLanguages::fromEnvironment(PreferredLanguages::processEnvironment());
    const Localizer localizer = Translations::load(
        preferredLanguages, QtTranslationFiles::reader(QtTranslationFiles::installedFolder()),
        std::cerr);
    trace.write("start-up: texts in " + localizer.language());
    // Qt's own texts (key names in menus and recorders, "Strg" for Ctrl in German) follow the
    // same language, when the desktop has Qt's translations installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QString::fromStdString(localizer.language())),
                          QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    SettingsStore settings(SettingsStore::defaultFile(), std::cerr);
    return buildDesktop(settings, localizer, [&](DesktopParts desktop) {
        const BuildSettings build = BuildSettings::fromEnvironment();
        QtHttpClient http(QtHttpClient::Options::fromEnvironment(), trace);
        LocalUsageReporter usage(LocalUsageReporter::Dependencies{
            http, trace, [] { return std::chrono::system_clock::now(); },
            LocalUsageReporter::Options{LocalUsageReporter::defaultFolder(),
                                        build.usageCollectorAddress, PANEFORGE_VERSION}});
        const TextLookup localize = [&localizer](const std::string& key) {
            return localizer.text(key);
        };
        ComUtil comUtil(ComUtil::Dependencies{
            http, settings, build,
            ApplicationInfo{PANEFORGE_VERSION, "com.brightfen.Paneforge", "Paneforge"},
            [] { return LocaleName::fromEnvironment(); },
            [] { return QtMachineIdentity::applicationSpecificId(); },
            QSysInfo::prettyProductName().toStdString(), localize, std::cout, trace});
        QtAlerts alerts;
        QtBrowser browser;
        UpdatePrompts updatePrompts(UpdatePrompts::Dependencies{comUtil, settings, usage, alerts,
                                                                browser, localize, trace});
        ApplicationState state;
        NotificationCenter notifications;

        WindowManager windowManager(WindowManager::Dependencies{
            desktop.windowSystem, settings, usage, trace, desktop.pointer, desktop.mouseUpMonitor,
            desktop.overlayFactory, std::cout, [&app] {
                // The fatal line is out; exit status 1 tells a session manager that start
                // failed.
                QMetaObject::invokeMethod(
                    &app, [&app] { app.exit(1); }, Qt::QueuedConnection);
            }});
        windowManager.start();

        ShortcutManager shortcutManager(settings);
        const std::string executablePath = QCoreApplication::applicationFilePath().toStdString();
        XdgAutostart autostart(XdgAutostart::defaultFolder(), executablePath);
        LaunchAtLogin launchAtLogin(autostart, settings, usage, trace);
        QtProcessLauncher processLauncher;
        // Quitting lets go of the single-instance socket at once: the guide's relaunch starts
        // the next Paneforge 0.2 s later, and it must not find this one still answering.
        const auto quit = [&singleInstance] {
            singleInstance.close();
            QCoreApplication::quit();
        };
        UiContext uiContext{settings,
                            localizer,
                            usage,
                            launchAtLogin,
                            desktop.keyboardLayout,
                            trace,
                            processLauncher,
                            &desktop.shortcutBinder,
                            executablePath,
                            quit,
                            desktop.installGnomeExtension};
        ApplicationWindows windows(uiContext);

        StatusMenu statusMenu;
        StatusMenuView& menuView = desktop.menuView ? *desktop.menuView : statusMenu;
        StatusMenuController statusMenuController(
            {windowManager, shortcutManager, settings, desktop.shortcutBinder},
            {menuView, windows, windows, notifications, state, localizer, desktop.keyboardLayout,
             trace,
             [&] {
                 if (!browser.open(comUtil.currentToolsPageAddress()))
                     trace.write("menu: the tools page address cannot be opened");
             },
             [&] { updatePrompts.checkFromMenu(); }, quit});
        statusMenu.setHandlers({[&] { statusMenuController.menuNeedsUpdate(); },
                                [&] { statusMenuController.menuWillOpen(); },
                                [&](MenuItem item) { statusMenuController.itemChosen(item); }});
        statusMenuController.awakeFromNib();
        if (desktop.watchTrayHost)
            desktop.watchTrayHost(statusMenu);
        if (!desktop.menuView && !QSystemTrayIcon::isSystemTrayAvailable())
            trace.write("start-up: no system tray yet; the icon appears when a tray starts, and "
                        "starting Paneforge again opens its preferences");

        if (!singleInstance.listen([&](const QByteArray& request) {
                if (request == QtSingleInstance::kOpenPreferences)
                    statusMenuController.openPreferences();
                else
                    trace.write("single instance: ignored request " + request.toStdString());
            }))
            trace.write("single instance: cannot listen: " +
                        singleInstance.errorString().toStdString());

        AppDelegate appDelegate(
            AppDelegate::Dependencies{settings,
                                      usage,
                                      notifications,
                                      state,
                                      windows,
                                      trace,
                                      desktop.canControlWindows,
                                      PreferredLanguages::languageCode(preferredLanguages),
                                      build.applicationSecret,
                                      [&] { comUtil.sendFirstInstallGAEvent(); },
                                      [&] { updatePrompts.checkAtStartup(); },
                                      {}});
        if (desktop.connect)
            desktop.connect(statusMenuController, appDelegate);
        // Start-up runs once the loop runs, after the menu's set-up, as "launching finished".
        QTimer::singleShot(0, &app, [&] { appDelegate.applicationDidFinishLaunching(); });

        return app.exec();
    });
}

int runOnX11(QApplication& app, X11Connection& connection, const TraceLog& trace) {
    return runApplication(
        app, trace, qEnvironmentVariable("DISPLAY"),
        [&](SettingsStore& settings, const Localizer&, const ContinueWith& proceed) {
            QtX11EventPump pump(connection);
            X11Connection::Subscription lost =
                connection.onConnectionLost([] { leaveForLostDisplay(); });
            X11WindowSystem windowSystem(&connection, "", trace);
            X11PointerLocator pointer(&connection, windowSystem);
            X11MouseUpMonitor mouseUpMonitor(&connection);
            // Outlives the window manager, which owns the preview that listens to it.
            X11CompositorWatcher compositor(connection);
            OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
                return std::make_unique<OverlayWindow>(compositor, [&windowSystem](const Rect& r) {
                    // The preview is placed in screen space; the root is reached through window
                    // space.
                    const RootGeometry& geometry = windowSystem.geometry();
                    const RootBox box = geometry.rootFromWindowSpace(
                        {r.x, r.y + geometry.windowSpaceOffset(), r.width, r.height});
                    return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                                static_cast<double>(box.width), static_cast<double>(box.height)};
                });
            };
            X11HotkeyGrabber hotkeys(connection);
            SettingsShortcutBinder shortcutBinder(settings, hotkeys, trace);
            NoKeyboardLayout noLayout;
            auto createdLayout = X11KeyboardLayout::create(connection);
            if (!createdLayout)
                trace.write("start-up: no keyboard layout: " + createdLayout.error().description);
            std::unique_ptr<X11KeyboardLayout> x11Layout =
                createdLayout ? std::move(createdLayout.value()) : nullptr;
            const KeyboardLayout& keyboardLayout =
                x11Layout ? static_cast<const KeyboardLayout&>(*x11Layout) : noLayout;
            // A tray that starts after Paneforge (autostart entries often run before the panel)
            // or restarts after a crash gets the icon docked again.
            X11SelectionOwnerWatcher trayHost(connection, "_NET_SYSTEM_TRAY_S%d");
            return proceed(DesktopParts{
                windowSystem, pointer, mouseUpMonitor, overlayFactory, shortcutBinder,
                keyboardLayout,
                [&] {
                    DesktopFacts facts;
                    facts.x11Display = true;
                    facts.ewmhWindowManager =
                        X11WindowManagerCheck::hasEwmhWindowManager(connection);
                    facts.waylandSession = WindowControlCheck::isWaylandSession(
                        PreferredLanguages::processEnvironment());
                    trace.write(std::string("start-up: window manager ") +
                                (facts.ewmhWindowManager ? "found" : "missing") +
                                (facts.waylandSession ? ", Wayland session" : ""));
                    return WindowControlCheck::canControlWindows(facts);
                },
                [&trayHost](StatusMenu& statusMenu) {
                    trayHost.onNewOwner([&statusMenu] { statusMenu.trayHostAppeared(); });
                }});
        });
}

bool kwinOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const auto registered =
        bus->isServiceRegistered(QString::fromLatin1(KWinScriptLoader::kKWinService));
    return registered.isValid() && registered.value();
}

// SIGTERM, SIGINT and SIGHUP (logout) end Paneforge through the normal quit, so that its agent
// leaves KWin with it. The handler only writes one byte to a socket the main loop watches.
int g_quitSignalSocket[2] = {-1, -1};
void writeQuitByte(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_quitSignalSocket[0], &byte, 1);
}

std::unique_ptr<QSocketNotifier> quitOnSignals(const TraceLog& trace) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_quitSignalSocket) != 0) {
        trace.write("start-up: no quit-on-signal socket; a signal ends Paneforge abruptly");
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(g_quitSignalSocket[1], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(g_quitSignalSocket[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = writeQuitByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return notifier;
}

int runOnKWin(QApplication& app, const TraceLog& trace) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto quitNotifier = quitOnSignals(trace);
    return runApplication(
        app, trace, QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY"),
        [&](SettingsStore& settings, const Localizer& localizer, const ContinueWith& proceed) {
            BridgeService bridge(bus, QString::fromLatin1(KWinScriptLoader::kKWinService), trace);
            AgentWindowSystem windowSystem(bridge, "KWin script", trace);
            bridge.setListener(
                {[&](const QJsonObject&) { windowSystem.agentArrived(); },
                 [&](const QJsonObject& event) { windowSystem.handleEvent(event); }});
            AgentPointerLocator pointer(windowSystem);
            AgentMouseUpMonitor mouseUpMonitor(windowSystem);
            OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
                return std::make_unique<AgentOverlayView>(bridge, windowSystem);
            };
            KGlobalAccelKeys keys(bus, trace);
            AgentShortcutBinder shortcutBinder(AgentShortcutBinder::Dependencies{
                settings, bridge, windowSystem, &keys,
                [&localizer](const std::string& key) {
                    const auto target = TargetPositions::fromRawValue(key);
                    const auto textKey =
                        target ? TargetPositions::localizationKey(*target) : std::nullopt;
                    return "Paneforge: " + (textKey ? localizer.text(*textKey) : key);
                },
                trace});
            UsKeyboardLayout keyboardLayout;

            KWinScriptLoader loader(
                bus, KWinScriptLoader::findScript(QCoreApplication::applicationDirPath()), trace);
            loader.onKWinChanged([&](const QString& owner) {
                bridge.setAgentOwner(owner);
                windowSystem.agentLost();
            });
            bool agentLoaded = false;
            if (bridge.publish()) {
                const auto loaded = loader.load();
                agentLoaded = loaded.hasValue();
                if (!loaded)
                    trace.write("start-up: " + loaded.error().description);
            }
            // Without an agent nothing would ever answer: fail at once, with the fatal line.
            if (!agentLoaded)
                windowSystem.setStartTimeout(0);
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
                bridge.endSession();
                loader.unload();
            });
            return proceed(DesktopParts{windowSystem,
                                        pointer,
                                        mouseUpMonitor,
                                        overlayFactory,
                                        shortcutBinder,
                                        keyboardLayout,
                                        [&agentLoaded] { return agentLoaded; },
                                        {}});
        });
}

// Whether the shell runs Paneforge's extension now (then it says hello in a moment): asked once
// at start-up, so that the guide does not flash up before the hello.
bool gnomeExtensionRunning(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    call << QString::fromStdString(GnomeExtensionInstaller::uuid());
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    // The shell's extension states: 1 is ENABLED (running).
    return info.value(QStringLiteral("state")).toDouble() == 1.0;
}

bool gnomeShellOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QStringLiteral("org.gnome.Shell"));
}

// GNOME on Wayland: the agent is Paneforge's Shell extension, which the shell loads itself (at
// log-in, once installed). Until it answers, the guide explains how to install it and the
// placement items stay off; they come on when the extension says hello, without a restart.
// Its top-bar menu stands in for the tray icon, which GNOME does not show.
int runOnGnome(QApplication& app, const TraceLog& trace) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto quitSignals = quitOnSignals(trace);
    const QString shellName = QStringLiteral("org.gnome.Shell");
    return runApplication(
        app, trace, QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY"),
        [&](SettingsStore& settings, const Localizer& localizer, const ContinueWith& proceed) {
            BridgeService bridge(bus, shellName, trace);
            AgentWindowSystem windowSystem(bridge, "GNOME Shell extension", trace);
            // The extension may answer only after the next log-in: start-up waits for it
            // instead of failing.
            windowSystem.setStartTimeout(std::numeric_limits<int>::max());
            AgentPointerLocator pointer(windowSystem);
            AgentMouseUpMonitor mouseUpMonitor(windowSystem);
            OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
                return std::make_unique<AgentOverlayView>(bridge, windowSystem);
            };
            // No shortcut service to assign keys: the extension keeps them in its own schema.
            AgentShortcutBinder shortcutBinder(AgentShortcutBinder::Dependencies{
                settings, bridge, windowSystem, nullptr,
                [&localizer](const std::string& key) {
                    const auto target = TargetPositions::fromRawValue(key);
                    const auto textKey =
                        target ? TargetPositions::localizationKey(*target) : std::nullopt;
                    return "Paneforge: " + (textKey ? localizer.text(*textKey) : key);
                },
                trace});
            UsKeyboardLayout keyboardLayout;
            GnomeTopBarMenu topBarMenu(
                [&bridge](const QJsonObject& command) { bridge.send(command); },
                [](const std::string& keyEquivalent, std::uint32_t modifierFlags) {
                    return QtKeyEquivalent::toKeySequence(keyEquivalent, modifierFlags)
                        .toString(QKeySequence::NativeText)
                        .toStdString();
                });

            // The shell's connection is the only caller the bridge answers; a restarted shell
            // has a new one, and its extension says hello again.
            if (auto* interface = bus.interface())
                if (const auto owner = interface->serviceOwner(shellName); owner.isValid())
                    bridge.setAgentOwner(owner.value());
            QDBusServiceWatcher shellWatcher(shellName, bus,
                                             QDBusServiceWatcher::WatchForOwnerChange);
            QObject::connect(&shellWatcher, &QDBusServiceWatcher::serviceOwnerChanged,
                             [&](const QString&, const QString&, const QString& newOwner) {
                                 trace.write("gnome: org.gnome.Shell now owned by '" +
                                             newOwner.toStdString() + "'");
                                 bridge.setAgentOwner(newOwner);
                                 windowSystem.agentLost();
                             });

            StatusMenuController* menu = nullptr;
            AppDelegate* delegate = nullptr;
            bridge.setListener(
                {[&](const QJsonObject&) {
                     windowSystem.agentArrived();
                     topBarMenu.republish();
                     if (delegate)
                         delegate->windowControlBegan();
                 },
                 [&](const QJsonObject& event) {
                     const QString name = event.value(QStringLiteral("event")).toString();
                     if (name == QLatin1String("menuActivated")) {
                         const auto item = GnomeTopBarMenu::itemNamed(
                             event.value(QStringLiteral("name")).toString().toStdString());
                         if (item && menu)
                             menu->itemChosen(*item);
                         else
                             trace.write("gnome: a menu item Paneforge does not know");
                         return;
                     }
                     if (name == QLatin1String("shortcutsRegistered")) {
                         // GNOME binds some of the same keys itself (Ctrl+Alt+arrows switch
                         // workspaces); which binding wins is the shell's choice. The hook for
                         // the conflict notice: the extension names each such key's holder.
                         const QJsonObject taken = event.value(QStringLiteral("taken")).toObject();
                         for (auto it = taken.begin(); it != taken.end(); ++it)
                             trace.write("gnome: the keys of " + it.key().toStdString() +
                                         " are also GNOME's " +
                                         it.value().toString().toStdString());
                     }
                     if (name == QLatin1String("menuOpened")) {
                         if (menu) {
                             menu->menuNeedsUpdate();
                             menu->menuWillOpen();
                         }
                         return;
                     }
                     windowSystem.handleEvent(event);
                 }});
            if (!bridge.publish())
                trace.write(
                    "start-up: Paneforge's bus name is taken; the extension cannot reach it");
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { bridge.endSession(); });

            DesktopParts parts{windowSystem,
                               pointer,
                               mouseUpMonitor,
                               overlayFactory,
                               shortcutBinder,
                               keyboardLayout,
                               [&] { return bridge.hasSession() || gnomeExtensionRunning(bus); },
                               {}};
            parts.menuView = &topBarMenu;
            parts.connect = [&](StatusMenuController& controller, AppDelegate& appDelegate) {
                menu = &controller;
                delegate = &appDelegate;
            };
            parts.installGnomeExtension = installGnomeExtensionForUser;
            return proceed(parts);
        });
}

} // namespace

int main(int argc, char** argv) {
    if (auto status = answerInformationalOptions(argc, argv))
        return *status;

    const TraceLog trace = TraceLog::fromEnvironment();
    const auto environment = PreferredLanguages::processEnvironment();
    if (WindowControlCheck::isWaylandSession(environment)) {
        // The bus can be asked only once Qt runs; in a Wayland session Qt needs no X display.
        QApplication app(argc, argv);
        setUpApplication();
        if (auto status = refuseUnknownOptions())
            return *status;
        const BackendDecision decision =
            BackendChoice::decide(environment, kwinOnSessionBus, gnomeShellOnSessionBus);
        trace.write("start-up: backend " + BackendChoice::name(decision.backend) + ": " +
                    decision.reason);
        if (decision.backend == Backend::kwin)
            return runOnKWin(app, trace);
        if (decision.backend == Backend::gnome)
            return runOnGnome(app, trace);
        // The guide: the X11 backend on Xwayland's display shows it and never gets the right to
        // place windows there.
        auto opened = X11Connection::open(trace);
        if (!opened) {
            std::cout << "Fatal error: failed to initialize X11: " << opened.error().description
                      << std::endl;
            return 1;
        }
        g_qtMessageHandler = qInstallMessageHandler(handleQtMessage);
        return runOnX11(app, *opened.value(), trace);
    }

    const BackendDecision decision = BackendChoice::decide(environment, [] { return false; });
    trace.write("start-up: backend X11: " + decision.reason);
    auto opened = X11Connection::open(trace);
    if (!opened)
        return runWithoutDisplay(argc, argv, opened.error().description, trace);
    std::unique_ptr<X11Connection> connection = std::move(opened.value());
    // The start of the start-up figure of scripts/bench (connection to tray icon and grabs).
    trace.write("start-up: connected to the display");

    g_qtMessageHandler = qInstallMessageHandler(handleQtMessage);
    QApplication app(argc, argv);
    setUpApplication();
    if (auto status = refuseUnknownOptions())
        return *status;
    return runOnX11(app, *connection, trace);
}
