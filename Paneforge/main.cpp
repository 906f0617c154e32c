// Paneforge's entry point: builds the adapters, wires them and runs the main loop. The one place
// that knows every concrete class; decides nothing the classes it wires could decide.
#include "bridge/AgentMouseUpMonitor.h"
#include "bridge/AgentOverlayView.h"
#include "bridge/AgentPlacementPlan.h"
#include "bridge/AgentPointerLocator.h"
#include "bridge/AgentShortcutBinder.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "gnome/GnomeExtensionInstaller.h"
#include "gnome/GnomeTopBarMenu.h"
#include "gnome/GsettingsCommand.h"
#include "kwin/KGlobalAccelKeys.h"
#include "kwin/KWinQuickTiling.h"
#include "kwin/KWinScriptLoader.h"
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/BackendChoice.h"
#include "logic/app/CommandLine.h"
#include "logic/app/InstanceClient.h"
#include "logic/app/InstanceLock.h"
#include "logic/app/InstanceRequest.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/PlacementCommands.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/StatusMenuController.h"
#include "logic/app/Translations.h"
#include "logic/app/WindowControlCheck.h"
#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowManager.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/ports/InputGrabProbe.h"
#include "logic/services/BuildSettings.h"
#include "logic/services/ComUtil.h"
#include "logic/services/LocalUsageReporter.h"
#include "logic/services/TracingUsageReporter.h"
#include "logic/services/UpdatePrompts.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/settings/XdgAutostart.h"
#include "logic/shortcuts/ConflictAwareShortcutBinder.h"
#include "logic/shortcuts/DesktopKeybindings.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutConflictCheck.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/UsKeyboardLayout.h"
#include "logic/support/TraceLog.h"
#include "logic/desktoprules/WindowManagerQuirks.h"
#include "ui/adapters/EventLoopStallMonitor.h"
#include "ui/adapters/QtAlerts.h"
#include "ui/adapters/QtBackgroundWork.h"
#include "ui/adapters/QtBrowser.h"
#include "ui/adapters/QtDesktopSettings.h"
#include "ui/adapters/QtHttpClient.h"
#include "ui/adapters/QtKeyEquivalent.h"
#include "ui/adapters/QtMachineIdentity.h"
#include "ui/adapters/QtProcessLauncher.h"
#include "ui/adapters/QtProgramRunner.h"
#include "ui/adapters/QtSettingsFileWatcher.h"
#include "ui/adapters/QtSingleInstance.h"
#include "ui/adapters/QtTerminationSignals.h"
#include "ui/adapters/QtTranslationFiles.h"
#include "ui/adapters/QtX11EventPump.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/tray/StatusMenu.h"
#include "ui/windows/ApplicationWindows.h"
#include "x11/connection/X11Connection.h"
#include "x11/connection/X11SelectionOwnerWatcher.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/input/X11KeyConflictProbe.h"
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
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QStandardPaths>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <thread>

namespace {

// The settings to save when the display goes away, and the thread that may touch them.
std::atomic<SettingsStore*> g_settingsToSave{nullptr};
std::thread::id g_mainThread;

// Paneforge's one line when the X server goes away, then the exit. Our own connection and Qt's
// (on its event thread) can notice the loss at the same moment: the first caller prints, and
// the exit comes from the main thread after a best-effort save of settings written without a
// flush ("ignore this version"). Nothing else runs: everything else talks to the dead display.
[[noreturn]] void leaveForLostDisplay() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::cout << "Fatal error: lost the connection to the X server" << std::endl;
    if (std::this_thread::get_id() == g_mainThread) {
        if (SettingsStore* settings = g_settingsToSave.exchange(nullptr))
            settings->synchronizeIfPending();
        std::_Exit(1);
    }
    // Qt's event thread: the store belongs to the main thread, which is asked to save and
    // leave; if it cannot (it is stuck), this thread leaves without the save.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { leaveForLostDisplay(); }, Qt::QueuedConnection);
    std::this_thread::sleep_for(std::chrono::seconds(2));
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

// The name of this session's one Paneforge: its Wayland display in a Wayland session (never
// Xwayland's), else its X display. The command line and the running Paneforge agree on it.
QString instanceKey() {
    if (WindowControlCheck::isWaylandSession(PreferredLanguages::processEnvironment()))
        return QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return qEnvironmentVariable("DISPLAY");
}

// --place and --shortcuts ask the Paneforge that runs on this display, over its socket.
int askRunningPaneforge(const CommandLineRequest& request) {
    const QString display = instanceKey();
    const std::string socketPath = QtSingleInstance::socketPath(display).toStdString();
    const bool place = request.action == CommandLineRequest::Action::place;
    const InstanceRequest message =
        place ? InstanceRequest{InstanceRequest::Kind::place, request.target}
              : InstanceRequest{InstanceRequest::Kind::shortcuts, {}};
    // A placement is answered once the window reports its new frame; the window system gives up
    // on a silent window well before this.
    const auto reply = InstanceClient::send(socketPath, message, std::chrono::seconds(15));
    if (!reply) {
        const std::string where = display.isEmpty() ? std::string("no display is set")
                                                    : "display " + display.toStdString();
        if (reply.error().description.starts_with("connect") || socketPath.empty())
            std::cerr << "paneforge: no Paneforge runs on this display (" << where << ")"
                      << std::endl;
        else
            std::cerr << "paneforge: Paneforge did not answer: " << reply.error().description
                      << std::endl;
        return 1;
    }
    for (const std::string& line : reply.value().lines)
        std::cout << line << "\n";
    std::cout.flush();
    if (!reply.value().ok) {
        std::cerr << "paneforge: " << (place ? "the placement failed: " : "")
                  << reply.value().failure << std::endl;
        return 1;
    }
    return 0;
}

// One Paneforge per user and display, settled before anything else is touched: the holder of
// the lock is the Paneforge; any other start asks it for its preferences and ends. A start
// while the holder is still starting (not answering yet) or ending (the guide's relaunch)
// waits for one or the other. Returns the exit status of a start that is not the Paneforge.
std::optional<int> becomeTheInstance(const QString& socketPath, std::unique_ptr<InstanceLock>& lock,
                                     const TraceLog& trace) {
    if (socketPath.isEmpty()) {
        trace.write("start-up: no private folder for the single-instance lock and socket");
        return std::nullopt;
    }
    const std::filesystem::path lockPath = socketPath.toStdString() + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        auto taken = InstanceLock::tryTake(lockPath);
        if (!taken) {
            trace.write("start-up: no single-instance lock: " + taken.error().description);
            return std::nullopt;
        }
        if (taken.value()) {
            lock = std::move(taken.value());
            return std::nullopt;
        }
        const auto reply = InstanceClient::send(socketPath.toStdString(),
                                                {InstanceRequest::Kind::openPreferences, {}},
                                                std::chrono::seconds(2));
        if (reply && reply.value().ok) {
            trace.write("start-up: Paneforge already runs; asked it to open its preferences");
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::cerr << "paneforge: another Paneforge holds this display but does not answer"
                      << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Installs Paneforge's GNOME Shell extension for this user: from the command line and from the
// guide on GNOME.
Expected<std::string> installGnomeExtensionForUser() {
    const std::optional<std::filesystem::path> sources = GnomeExtensionInstaller::findSources();
    if (!sources)
        return Error{"Paneforge's GNOME Shell extension is not installed with it"};
    const Expected<std::filesystem::path> userExtensions =
        GnomeExtensionInstaller::userExtensionsFolder();
    if (!userExtensions)
        return userExtensions.error();
    const std::optional<int> shellVersion = GnomeExtensionInstaller::installedShellVersion();
    if (!shellVersion)
        return Error{"GNOME Shell is not installed (gnome-shell --version gave no version)"};
    const Expected<std::filesystem::path> program = GnomeExtensionInstaller::runningProgram();
    if (!program)
        return program.error();
    const GsettingsCommand settings;
    return GnomeExtensionInstaller({*sources, userExtensions.value()}, program.value(), settings)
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

// --help, --version and --install-gnome-extension must work without a display, before Qt is
// started; so must the requests to the running Paneforge.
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
    if (request.action == CommandLineRequest::Action::place ||
        request.action == CommandLineRequest::Action::listShortcuts)
        return askRunningPaneforge(request);
    // A wrong target is refused here: there may be no display to start Qt on.
    if (request.action == CommandLineRequest::Action::refuse &&
        std::find(arguments.begin(), arguments.end(), "--place") != arguments.end()) {
        std::cerr << "paneforge: " << request.message;
        if (!request.message.ends_with("\n"))
            std::cerr << std::endl;
        return 2;
    }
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
    // Finds the desktop whose window manager tiles dragged windows itself, or none.
    std::function<void(WindowManagerQuirksTable::DesktopFound)> doubleSnappingDesktop;
    // Calls back when the right to control windows may have changed (a window manager came);
    // may be empty.
    std::function<void(std::function<void()>)> onWindowControlMayChange;
    // Who else holds Paneforge's shortcuts, and where the binder counts them as taken.
    InputGrabProbe& grabProbe;
    ShortcutConflicts& shortcutConflicts;
    // Calls back after a keyboard mapping change, when shortcuts may have been taken; may be
    // empty.
    std::function<void(std::function<void()>)> onKeyboardMappingChanged;
    // A menu in place of the tray icon's (GNOME's top bar); null for the tray.
    StatusMenuView* menuView;
    // Runs once the menu exists, to connect what the desktop reports to it; may be empty.
    std::function<void(StatusMenuController&)> connectMenu;
    // For the guide on GNOME: installs Paneforge's Shell extension, off the interface thread.
    std::function<void(std::function<void(Expected<std::string>)>)> installGnomeExtension;
    // Runs once the window manager exists; what it returns is kept until just before the window
    // manager ends. May be empty.
    std::function<std::shared_ptr<void>(WindowManager&)> attachToWindowManager;
    // Holds "launching finished" back until what canControlWindows needs has answered, calling
    // the launch then; may be empty (launch at once).
    std::function<void(std::function<void()>)> whenReadyToLaunch;
};

using ContinueWith = std::function<int(DesktopParts)>;
// Builds a desktop's parts on its own stack, then runs the application through the
// continuation, so the parts outlive the main loop.
using DesktopBuilder = std::function<int(SettingsStore&, const Localizer&, const ContinueWith&)>;

// Runs once this process holds the single-instance lock (so a socket file that is there is a
// crashed one's).
int runApplication(QApplication& app, const TraceLog& trace, const QString& socketPath,
                   const DesktopBuilder& buildDesktop) {
    // For the tests and benchmarks that measure how long the loop is kept from a click.
    const std::unique_ptr<EventLoopStallMonitor> stallMonitor =
        EventLoopStallMonitor::fromEnvironment(trace);
    QtSingleInstance singleInstance(socketPath);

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
    g_settingsToSave = &settings;
    // Edits by hand while Paneforge runs take effect (shortcuts are grabbed again).
    QtSettingsFileWatcher settingsWatcher(settings);
    const int status = buildDesktop(settings, localizer, [&](DesktopParts desktop) {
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
        const std::shared_ptr<void> attached =
            desktop.attachToWindowManager ? desktop.attachToWindowManager(windowManager) : nullptr;

        ShortcutManager shortcutManager(settings);
        const std::string executablePath = QCoreApplication::applicationFilePath().toStdString();
        XdgAutostart autostart(XdgAutostart::defaultFolder(), executablePath);
        LaunchAtLogin launchAtLogin(autostart, settings, usage, trace);
        QtProcessLauncher processLauncher;
        // Quitting saves what was written without a flush and lets go of the single-instance
        // socket at once: the guide's relaunch starts the next Paneforge 0.2 s later, and it
        // must not find this one still answering. It ends every event loop, a modal window's
        // too: QCoreApplication::quit() first asks each window to close and gives up when one
        // refuses, as the update alert does until a button is pressed, so a logout waited for
        // the user and then killed Paneforge. An alert ended this way reports no choice.
        const auto quit = [&singleInstance, &settings] {
            settings.synchronizeIfPending();
            singleInstance.close();
            QCoreApplication::exit(0);
        };
        // A logout (SIGHUP), a service manager (SIGTERM) and Ctrl+C end Paneforge the same way.
        QtTerminationSignals terminationSignals([&quit, &trace](int signal) {
            trace.write("signal " + std::to_string(signal) + ": quitting");
            quit();
        });
        if (!terminationSignals.isActive())
            trace.write("start-up: termination signals cannot be caught; settings written "
                        "without a flush are lost if Paneforge is killed");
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
                            [&windowManager] { return windowManager.runningApplications(); },
                            desktop.doubleSnappingDesktop,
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
        if (desktop.connectMenu)
            desktop.connectMenu(statusMenuController);
        if (desktop.watchTrayHost)
            desktop.watchTrayHost(statusMenu);
        if (!desktop.menuView && !QSystemTrayIcon::isSystemTrayAvailable())
            trace.write("start-up: no system tray yet; the icon appears when a tray starts, and "
                        "starting Paneforge again opens its preferences");

        QtProgramRunner programRunner;
        const std::string desktopName = DesktopKeybindings::desktopOf(
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString());
        ShortcutConflictCheck conflictCheck(ShortcutConflictCheck::Dependencies{
            settings, desktop.shortcutBinder, desktop.shortcutConflicts, desktop.grabProbe,
            [&](DesktopKeybindings::BindingsRead done) {
                DesktopKeybindings::read(desktopName, programRunner, trace, std::move(done));
            },
            alerts, localize, [&] { statusMenuController.openPreferences(); }, trace});
        // Shortcuts that never reach Paneforge are worth a notice only where it can place
        // windows at all; the guide says what matters elsewhere.
        bool conflictCheckStarted = false;
        const auto startConflictCheck = [&] {
            if (!state.accessibilityGranted || conflictCheckStarted)
                return;
            conflictCheckStarted = true;
            conflictCheck.start();
        };
        if (desktop.onKeyboardMappingChanged)
            desktop.onKeyboardMappingChanged([&] {
                if (conflictCheckStarted)
                    conflictCheck.check();
            });

        const auto answerRequest = [&](const QByteArray& line, QtSingleInstance::Reply reply) {
            const auto request = InstanceRequest::parse(line.toStdString());
            if (!request) {
                trace.write("single instance: refused a request outside the known set");
                reply("failed: unknown request\n");
                return;
            }
            switch (request->kind) {
            case InstanceRequest::Kind::openPreferences:
                reply("ok\n");
                statusMenuController.openPreferences();
                return;
            case InstanceRequest::Kind::shortcuts:
                reply(QByteArray::fromStdString(
                    ShortcutConflictCheck::reportText(conflictCheck.listing()) + "ok\n"));
                return;
            case InstanceRequest::Kind::place:
                if (!state.accessibilityGranted) {
                    reply("failed: Paneforge cannot control windows here\n");
                    return;
                }
                PlacementCommands::find(request->target)
                    ->perform(windowManager, [reply](Expected<Done> done) {
                        std::string answer = "ok\n";
                        if (!done) {
                            std::string reason = done.error().description;
                            for (char& c : reason)
                                if (c == '\n' || c == '\r')
                                    c = ' ';
                            answer = "failed: " + reason + "\n";
                        }
                        reply(QByteArray::fromStdString(answer));
                    });
                return;
            }
        };
        if (!singleInstance.listen(answerRequest))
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
        // An autostart entry may run Paneforge before the window manager (or GNOME Shell loads
        // its extension only after the next log-in): when control comes, the guide closes, the
        // placement items are enabled and the shortcuts are checked.
        if (desktop.onWindowControlMayChange)
            desktop.onWindowControlMayChange([&] {
                appDelegate.windowControlMayHaveChanged();
                startConflictCheck();
            });
        // Start-up runs once the loop runs, after the menu's set-up, as "launching finished".
        QTimer::singleShot(0, &app, [&] {
            const auto launch = [&] {
                appDelegate.applicationDidFinishLaunching();
                startConflictCheck();
            };
            if (desktop.whenReadyToLaunch)
                desktop.whenReadyToLaunch(launch);
            else
                launch();
        });

        return app.exec();
    });
    if (auto written = settings.synchronizeIfPending(); !written)
        trace.write("quit: could not save the settings: " + written.error().description);
    g_settingsToSave = nullptr;
    return status;
}

int runOnX11(QApplication& app, X11Connection& connection, const QString& socketPath,
             const TraceLog& trace) {
    return runApplication(
        app, trace, socketPath,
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
            SettingsShortcutBinder grabbingBinder(settings, hotkeys, trace);
            // Everything that asks whether a shortcut works asks through this one: a grab that
            // succeeded is still taken when the window manager gets the presses.
            ShortcutConflicts shortcutConflicts;
            ConflictAwareShortcutBinder shortcutBinder(grabbingBinder, shortcutConflicts, settings);
            X11KeyConflictProbe keyConflictProbe(connection,
                                                 [&hotkeys] { return hotkeys.modifierMapping(); });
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
            QtProgramRunner desktopTools;
            return proceed(DesktopParts{
                windowSystem,
                pointer,
                mouseUpMonitor,
                overlayFactory,
                shortcutBinder,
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
                },
                [&windowSystem, &desktopTools](WindowManagerQuirksTable::DesktopFound done) {
                    WindowManagerQuirksTable::doubleSnappingDesktop(
                        windowSystem.windowManagerName(),
                        [&desktopTools](const DesktopSetting& setting,
                                        WindowManagerQuirksTable::SettingRead read) {
                            QtDesktopSettings::readFlag(desktopTools, setting, std::move(read));
                        },
                        std::move(done));
                },
                [&windowSystem](std::function<void()> changed) {
                    windowSystem.onWindowManagerChanged(std::move(changed));
                },
                keyConflictProbe,
                shortcutConflicts,
                [&keyConflictProbe](std::function<void()> changed) {
                    keyConflictProbe.onKeyboardMappingChanged(std::move(changed));
                },
                nullptr,
                {},
                {},
                {},
                {}});
        });
}

// The name a compositor's shortcut settings show for one of Paneforge's shortcut keys: a
// placement's or an action's title in the user's language.
std::string agentShortcutTitle(const Localizer& localizer, const std::string& key) {
    std::optional<std::string> textKey;
    if (const auto target = TargetPositions::fromRawValue(key))
        textKey = TargetPositions::localizationKey(*target);
    else if (const auto action = WindowActions::fromRawValue(key))
        textKey = std::string(WindowActions::titleKey(*action));
    return "Paneforge: " + (textKey ? localizer.text(*textKey) : key);
}

bool kwinOnSessionBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const auto registered =
        bus->isServiceRegistered(QString::fromLatin1(KWinScriptLoader::kKWinService));
    return registered.isValid() && registered.value();
}

// On Wayland no client can probe the compositor's grabs: KDE's shortcut service reports shortcuts
// held by other KDE programs itself, and on GNOME the shell's keybinding settings say it.
class NoGrabProbe final : public InputGrabProbe {
public:
    std::vector<std::string> holders(const std::vector<Shortcut>& shortcuts) override {
        return std::vector<std::string>(shortcuts.size());
    }
};

int runOnKWin(QApplication& app, const QString& socketPath, const TraceLog& trace) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return runApplication(
        app, trace, socketPath,
        [&](SettingsStore& settings, const Localizer& localizer, const ContinueWith& proceed) {
            BridgeService bridge(bus, QString::fromLatin1(KWinScriptLoader::kKWinService), trace);
            AgentWindowSystem windowSystem(bridge, "KWin script", "kwin", trace);
            KWinScriptLoader loader(
                bus, KWinScriptLoader::findScript(QCoreApplication::applicationDirPath()),
                QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), trace);
            bridge.requireHelloNonce(loader.nonce());
            bridge.setListener({[&](const QJsonObject& hello) {
                                    loader.agentSaidHello();
                                    windowSystem.agentArrived(hello);
                                },
                                [&](const QJsonObject& event) { windowSystem.handleEvent(event); },
                                [&](BridgeService::AgentLoss loss) {
                                    windowSystem.agentLost();
                                    // A new KWin gets the agent from the loader's own watch.
                                    if (loss == BridgeService::AgentLoss::Silent)
                                        loader.reload("it stopped pulling");
                                }});
            AgentPointerLocator pointer(windowSystem);
            AgentMouseUpMonitor mouseUpMonitor(windowSystem);
            OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
                return std::make_unique<AgentOverlayView>(bridge, windowSystem);
            };
            KGlobalAccelKeys keys(bus, trace);
            AgentShortcutBinder shortcutBinder(AgentShortcutBinder::Dependencies{
                settings, bridge, windowSystem, &keys,
                [&localizer](const std::string& key) { return agentShortcutTitle(localizer, key); },
                trace});
            UsKeyboardLayout keyboardLayout;
            NoGrabProbe grabProbe;
            ShortcutConflicts shortcutConflicts;

            // Paneforge snaps drags from now on: KWin's own quick tiling would snap them first.
            KWinQuickTiling quickTiling(
                {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/kwinrc"),
                 QString::fromStdString(
                     (SettingsStore::defaultFile().parent_path() / "kwin-quick-tiling.json")
                         .string())},
                [&bus] {
                    bus.asyncCall(QDBusMessage::createMethodCall(
                        QString::fromLatin1(KWinScriptLoader::kKWinService),
                        QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
                        QStringLiteral("reconfigure")));
                },
                trace);
            bool agentLoaded = false;
            // The loader answers after launching may have asked whether windows can be
            // controlled: the answer is told again when it comes.
            std::function<void()> controlMayHaveChanged;
            if (bridge.publish()) {
                loader.start([&](Expected<Done> loaded) {
                    agentLoaded = loaded.hasValue();
                    if (controlMayHaveChanged)
                        controlMayHaveChanged();
                    if (!loaded) {
                        trace.write("start-up: " + loaded.error().description);
                        // Without an agent nothing would ever answer: fail at once, with the
                        // fatal line.
                        windowSystem.failStart();
                        return;
                    }
                    if (Expected<Done> off = quickTiling.turnOff(); !off)
                        trace.write("start-up: KWin's quick tiling stays on: " +
                                    off.error().description);
                });
            } else {
                windowSystem.failStart();
            }
            QtProgramRunner desktopTools;
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
                bridge.endSession();
                keys.quitting();
                loader.unloadAtQuit();
                if (Expected<Done> restored = quickTiling.restore(); !restored)
                    trace.write("quit: KWin's quick tiling not restored: " +
                                restored.error().description);
            });
            return proceed(DesktopParts{
                windowSystem,
                pointer,
                mouseUpMonitor,
                overlayFactory,
                shortcutBinder,
                keyboardLayout,
                [&agentLoaded] { return agentLoaded; },
                {},
                // KWin's own quick tiling snaps a dropped window too,
                // unless the user turned it off.
                [&desktopTools](WindowManagerQuirksTable::DesktopFound done) {
                    WindowManagerQuirksTable::doubleSnappingDesktop(
                        "KWin",
                        [&desktopTools](const DesktopSetting& setting,
                                        WindowManagerQuirksTable::SettingRead read) {
                            QtDesktopSettings::readFlag(desktopTools, setting, std::move(read));
                        },
                        std::move(done));
                },
                [&](std::function<void()> changed) { controlMayHaveChanged = std::move(changed); },
                grabProbe,
                shortcutConflicts,
                {},
                nullptr,
                {},
                {},
                [&](WindowManager& windowManager) {
                    return std::make_shared<AgentPlacementPlan>(AgentPlacementPlan::Dependencies{
                        windowSystem, bridge, windowManager, settings, trace});
                },
                {}});
        });
}

// Whether the shell runs Paneforge's extension now (then it says hello in a moment): asked once
// at start-up, without waiting, so that the guide does not flash up before the hello.
QDBusPendingCall askWhetherGnomeExtensionRuns(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    call << QString::fromStdString(GnomeExtensionInstaller::uuid());
    return bus.asyncCall(call, 2000);
}

bool gnomeExtensionRunsPerReply(const QDBusMessage& reply) {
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
int runOnGnome(QApplication& app, const QString& socketPath, const TraceLog& trace) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString shellName = QStringLiteral("org.gnome.Shell");
    return runApplication(
        app, trace, socketPath,
        [&](SettingsStore& settings, const Localizer& localizer, const ContinueWith& proceed) {
            BridgeService bridge(bus, shellName, trace);
            AgentWindowSystem windowSystem(bridge, "GNOME Shell extension", "gnome", trace);
            // The extension may answer only after the next log-in: start-up waits for it
            // instead of failing.
            windowSystem.setStartTimeout(std::numeric_limits<int>::max());
            AgentPointerLocator pointer(windowSystem);
            AgentMouseUpMonitor mouseUpMonitor(windowSystem);
            OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
                return std::make_unique<AgentOverlayView>(bridge, windowSystem);
            };
            // No shortcut service to assign keys: the extension keeps them in its own schema.
            AgentShortcutBinder agentBinder(AgentShortcutBinder::Dependencies{
                settings, bridge, windowSystem, nullptr,
                [&localizer](const std::string& key) { return agentShortcutTitle(localizer, key); },
                trace});
            // GNOME binds some of the same keys itself (Ctrl+Alt+arrows switch workspaces) and
            // its own binding wins: what its keybinding settings hold counts as taken.
            ShortcutConflicts shortcutConflicts;
            ConflictAwareShortcutBinder shortcutBinder(agentBinder, shortcutConflicts, settings);
            NoGrabProbe grabProbe;
            UsKeyboardLayout keyboardLayout;
            GnomeTopBarMenu topBarMenu(
                [&bridge](const QJsonObject& command) { bridge.send(command); },
                [](const std::string& keyEquivalent, std::uint32_t modifierFlags) {
                    return QtKeyEquivalent::toKeySequence(keyEquivalent, modifierFlags)
                        .toString(QKeySequence::NativeText)
                        .toStdString();
                });

            StatusMenuController* menu = nullptr;
            std::function<void()> controlMayHaveChanged;
            std::function<void()> keysMayBeTaken;
            // Launching waits for the shell's answer (at most the call's time-out) or for the
            // hello, whichever comes first; the interface thread serves meanwhile.
            std::optional<bool> extensionRunning;
            std::function<void()> pendingLaunch;
            const auto launchIfPending = [&pendingLaunch] {
                if (!pendingLaunch)
                    return false;
                const std::function<void()> launch = std::move(pendingLaunch);
                pendingLaunch = nullptr;
                launch();
                return true;
            };
            QDBusPendingCallWatcher extensionAnswer(askWhetherGnomeExtensionRuns(bus));
            QObject::connect(&extensionAnswer, &QDBusPendingCallWatcher::finished, &extensionAnswer,
                             [&](QDBusPendingCallWatcher* answer) {
                                 extensionRunning = gnomeExtensionRunsPerReply(answer->reply());
                                 launchIfPending();
                             });
            bridge.setListener(
                {[&](const QJsonObject& hello) {
                     windowSystem.agentArrived(hello);
                     topBarMenu.republish();
                     // A hello before the shell's answer: launching finds the session.
                     if (launchIfPending())
                         return;
                     // A new shell may come with other key bindings of its own.
                     if (keysMayBeTaken)
                         keysMayBeTaken();
                     if (controlMayHaveChanged)
                         controlMayHaveChanged();
                 },
                 [&](const QJsonObject& event) {
                     const QString name = event.value(QStringLiteral("event")).toString();
                     if (name == QLatin1String("menuActivated")) {
                         const Expected<std::optional<MenuItem>> item =
                             GnomeTopBarMenu::itemActivated(event);
                         if (!item)
                             trace.write("gnome: refused a menuActivated: " +
                                         item.error().description);
                         else if (item.value() && menu)
                             menu->itemChosen(*item.value());
                         else
                             trace.write("gnome: a menu item Paneforge does not know");
                         return;
                     }
                     if (name == QLatin1String("shortcutsRegistered")) {
                         // The extension names GNOME's own binding of each key it registered.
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
                 },
                 // The shell's connection is the only caller the bridge answers; a restarted
                 // shell has a new one, and its extension says hello again.
                 [&](BridgeService::AgentLoss) { windowSystem.agentLost(); }});
            if (!bridge.publish())
                trace.write(
                    "start-up: Paneforge's bus name is taken; the extension cannot reach it");
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { bridge.endSession(); });

            return proceed(DesktopParts{
                windowSystem,
                pointer,
                mouseUpMonitor,
                overlayFactory,
                shortcutBinder,
                keyboardLayout,
                [&] { return bridge.hasSession() || extensionRunning.value_or(false); },
                {},
                // The extension turns mutter's own edge tiling off while Paneforge snaps.
                {},
                [&](std::function<void()> changed) { controlMayHaveChanged = std::move(changed); },
                grabProbe,
                shortcutConflicts,
                [&](std::function<void()> changed) { keysMayBeTaken = std::move(changed); },
                &topBarMenu,
                [&](StatusMenuController& controller) { menu = &controller; },
                [](std::function<void(Expected<std::string>)> done) {
                    // gnome-shell --version and up to five gsettings runs, each waiting for the
                    // last.
                    QtBackgroundWork::run<Expected<std::string>>(installGnomeExtensionForUser,
                                                                 std::move(done));
                },
                [&](WindowManager& windowManager) {
                    return std::make_shared<AgentPlacementPlan>(AgentPlacementPlan::Dependencies{
                        windowSystem, bridge, windowManager, settings, trace});
                },
                [&](std::function<void()> launch) {
                    if (extensionRunning || bridge.hasSession()) {
                        launch();
                        return;
                    }
                    pendingLaunch = std::move(launch);
                }});
        });
}

} // namespace

int main(int argc, char** argv) {
    if (auto status = answerInformationalOptions(argc, argv))
        return *status;

    const TraceLog trace = TraceLog::fromEnvironment();
    g_mainThread = std::this_thread::get_id();
    // Before the display, the settings and everything else: two starts at once must not both
    // get as far as grabbing keys.
    const QString socketPath = QtSingleInstance::socketPath(instanceKey());
    std::unique_ptr<InstanceLock> instanceLock;
    if (auto status = becomeTheInstance(socketPath, instanceLock, trace))
        return *status;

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
            return runOnKWin(app, socketPath, trace);
        if (decision.backend == Backend::gnome)
            return runOnGnome(app, socketPath, trace);
        // The guide: the X11 backend on Xwayland's display shows it and never gets the right to
        // place windows there.
        auto opened = X11Connection::open(trace);
        if (!opened) {
            std::cout << "Fatal error: failed to initialize X11: " << opened.error().description
                      << std::endl;
            return 1;
        }
        g_qtMessageHandler = qInstallMessageHandler(handleQtMessage);
        return runOnX11(app, *opened.value(), socketPath, trace);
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
    return runOnX11(app, *connection, socketPath, trace);
}
