// Paneforge's entry point: builds the adapters, wires them and runs the main loop. The one place
// that knows every concrete class; decides nothing the classes it wires could decide.
#include "gnome/GnomeExtensionInstaller.h"
#include "gnome/GsettingsCommand.h"
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/CommandLine.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/StatusMenuController.h"
#include "logic/app/Translations.h"
#include "logic/app/WindowControlCheck.h"
#include "logic/placement/WindowManager.h"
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
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtAlerts.h"
#include "ui/adapters/QtBrowser.h"
#include "ui/adapters/QtHttpClient.h"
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
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>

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

// Needs no display: a user may run it from a text console or over ssh before logging in again.
int installGnomeExtension(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<std::filesystem::path> sources = GnomeExtensionInstaller::findSources();
    if (!sources) {
        std::cerr << "paneforge: Paneforge's GNOME Shell extension is not installed with it"
                  << std::endl;
        return 1;
    }
    const std::optional<int> shellVersion = GnomeExtensionInstaller::installedShellVersion();
    if (!shellVersion) {
        std::cerr
            << "paneforge: GNOME Shell is not installed (gnome-shell --version gave no version)"
            << std::endl;
        return 1;
    }
    const GsettingsCommand settings;
    const GnomeExtensionInstaller installer(
        {*sources, GnomeExtensionInstaller::userExtensionsFolder()}, settings);
    const Expected<std::string> installed = installer.install(*shellVersion);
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

} // namespace

int main(int argc, char** argv) {
    if (auto status = answerInformationalOptions(argc, argv))
        return *status;

    const TraceLog trace = TraceLog::fromEnvironment();
    auto opened = X11Connection::open(trace);
    if (!opened)
        return runWithoutDisplay(argc, argv, opened.error().description, trace);
    std::unique_ptr<X11Connection> connection = std::move(opened.value());
    // The start of the start-up figure of scripts/bench (connection to tray icon and grabs).
    trace.write("start-up: connected to the display");

    g_qtMessageHandler = qInstallMessageHandler(handleQtMessage);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paneforge"));
    QApplication::setApplicationVersion(QStringLiteral(PANEFORGE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.brightfen.Paneforge"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/paneforge.svg")));
    // A tray application lives on when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    if (auto status = refuseUnknownOptions())
        return *status;

    // One Paneforge per user and display: a second start asks the first for its preferences.
    QtSingleInstance singleInstance(QtSingleInstance::socketPath(qEnvironmentVariable("DISPLAY")));
    if (singleInstance.sendToRunningInstance(QtSingleInstance::kOpenPreferences)) {
        trace.write("start-up: Paneforge already runs; asked it to open its preferences");
        return 0;
    }

    QtX11EventPump pump(*connection);
    X11Connection::Subscription lost = connection->onConnectionLost([] { leaveForLostDisplay(); });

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
    UpdatePrompts updatePrompts(
        UpdatePrompts::Dependencies{comUtil, settings, usage, alerts, browser, localize, trace});
    ApplicationState state;
    NotificationCenter notifications;

    X11WindowSystem windowSystem(connection.get(), "", trace);
    X11PointerLocator pointer(connection.get(), windowSystem);
    X11MouseUpMonitor mouseUpMonitor(connection.get());
    // Outlives the window manager, which owns the preview that listens to it.
    X11CompositorWatcher compositor(*connection);
    OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
        return std::make_unique<OverlayWindow>(compositor, [&windowSystem](const Rect& r) {
            // The preview is placed in screen space; the root is reached through window space.
            const RootGeometry& geometry = windowSystem.geometry();
            const RootBox box = geometry.rootFromWindowSpace(
                {r.x, r.y + geometry.windowSpaceOffset(), r.width, r.height});
            return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                        static_cast<double>(box.width), static_cast<double>(box.height)};
        });
    };
    WindowManager windowManager(
        WindowManager::Dependencies{windowSystem, settings, usage, trace, pointer, mouseUpMonitor,
                                    overlayFactory, std::cout, [&app] {
                                        // The fatal line is out; exit status 1 tells a session
                                        // manager that start failed.
                                        QMetaObject::invokeMethod(
                                            &app, [&app] { app.exit(1); }, Qt::QueuedConnection);
                                    }});
    windowManager.start();

    X11HotkeyGrabber hotkeys(*connection);
    SettingsShortcutBinder shortcutBinder(settings, hotkeys, trace);
    ShortcutManager shortcutManager(settings);
    NoKeyboardLayout noLayout;
    auto createdLayout = X11KeyboardLayout::create(*connection);
    if (!createdLayout)
        trace.write("start-up: no keyboard layout: " + createdLayout.error().description);
    std::unique_ptr<X11KeyboardLayout> x11Layout =
        createdLayout ? std::move(createdLayout.value()) : nullptr;
    const KeyboardLayout& keyboardLayout =
        x11Layout ? static_cast<const KeyboardLayout&>(*x11Layout) : noLayout;

    const std::string executablePath = QCoreApplication::applicationFilePath().toStdString();
    XdgAutostart autostart(XdgAutostart::defaultFolder(), executablePath);
    LaunchAtLogin launchAtLogin(autostart, settings, usage, trace);
    QtProcessLauncher processLauncher;
    // Quitting lets go of the single-instance socket at once: the guide's relaunch starts the
    // next Paneforge 0.2 s later, and it must not find this one still answering.
    const auto quit = [&singleInstance] {
        singleInstance.close();
        QCoreApplication::quit();
    };
    UiContext uiContext{settings, localizer,       usage,           launchAtLogin,  keyboardLayout,
                        trace,    processLauncher, &shortcutBinder, executablePath, quit};
    ApplicationWindows windows(uiContext);

    StatusMenu statusMenu;
    StatusMenuController statusMenuController(
        {windowManager, shortcutManager, settings, shortcutBinder},
        {statusMenu, windows, windows, notifications, state, localizer, keyboardLayout, trace,
         [&] {
             if (!browser.open(comUtil.currentToolsPageAddress()))
                 trace.write("menu: the tools page address cannot be opened");
         },
         [&] { updatePrompts.checkFromMenu(); }, quit});
    statusMenu.setHandlers({[&] { statusMenuController.menuNeedsUpdate(); },
                            [&] { statusMenuController.menuWillOpen(); },
                            [&](MenuItem item) { statusMenuController.itemChosen(item); }});
    statusMenuController.awakeFromNib();
    // A tray that starts after Paneforge (autostart entries often run before the panel) or
    // restarts after a crash gets the icon docked again.
    X11SelectionOwnerWatcher trayHost(*connection, "_NET_SYSTEM_TRAY_S%d");
    trayHost.onNewOwner([&statusMenu] { statusMenu.trayHostAppeared(); });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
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

    AppDelegate appDelegate(AppDelegate::Dependencies{
        settings,
        usage,
        notifications,
        state,
        windows,
        trace,
        [&] {
            DesktopFacts facts;
            facts.x11Display = true;
            facts.ewmhWindowManager = X11WindowManagerCheck::hasEwmhWindowManager(*connection);
            facts.waylandSession =
                WindowControlCheck::isWaylandSession(PreferredLanguages::processEnvironment());
            trace.write(std::string("start-up: window manager ") +
                        (facts.ewmhWindowManager ? "found" : "missing") +
                        (facts.waylandSession ? ", Wayland session" : ""));
            return WindowControlCheck::canControlWindows(facts);
        },
        PreferredLanguages::languageCode(preferredLanguages),
        build.applicationSecret,
        [&] { comUtil.sendFirstInstallGAEvent(); },
        [&] { updatePrompts.checkAtStartup(); },
        {}});
    // Start-up runs once the loop runs, after the menu's set-up, as "launching finished".
    QTimer::singleShot(0, &app, [&] { appDelegate.applicationDidFinishLaunching(); });

    return app.exec();
}
