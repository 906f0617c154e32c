// ApplicationSession: see the header.
#include "desktops/ApplicationSession.h"

#include "desktops/InformationalOptions.h"
#include "logic/app/InstanceRequest.h"
#include "logic/app/PlacementCommands.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/services/LocaleName.h"
#include "logic/shortcuts/DesktopKeybindings.h"
#include "logic/zoneeditor/EditedLayoutTarget.h"
#include "ui/adapters/QtMachineIdentity.h"
#include "ui/zoneeditor/ZoneEditorWindow.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSysInfo>
#include <QTimer>

#include <chrono>
#include <iostream>

// Joins the parts a desktop supplies to the settings, layouts, menu, shortcuts and update prompts,
// and runs the application until it quits. run() sets up the menu and its shortcuts, listens on
// the single-instance socket and queues the launch, which the desktop may hold back further. A
// request from another process arrives as a line of text, is sorted by kind in answerRequest() and
// ends in a reply whose last line tells the outcome. Many callbacks capture this, so the session
// must outlive whatever may still call them.
ApplicationSession::ApplicationSession(QCoreApplication& app, ApplicationBasics& basics,
                                       DesktopParts desktop, const TraceLog& trace)
    : m_app(app)
    , m_basics(basics)
    , m_desktop(std::move(desktop))
    , m_trace(trace)
    , m_build(BuildSettings::fromEnvironment())
    , m_http(QtHttpClient::Options::fromEnvironment(), trace)
    , m_usage(LocalUsageReporter::Dependencies{
          m_http, trace, [] { return std::chrono::system_clock::now(); },
          LocalUsageReporter::Options{LocalUsageReporter::defaultFolder(),
                                      m_build.usageCollectorAddress, PANEFORGE_VERSION}})
    , m_localize(
          [&localizer = basics.localizer()](const std::string& key) { return localizer.text(key); })
    , m_comUtil(ComUtil::Dependencies{
          m_http, basics.settings(), m_build,
          ApplicationInfo{PANEFORGE_VERSION, "com.brightfen.Paneforge", "Paneforge"},
          [] { return LocaleName::fromEnvironment(); },
          [] { return QtMachineIdentity::applicationSpecificId(); },
          QSysInfo::prettyProductName().toStdString(), m_localize, std::cout, trace})
    , m_updatePrompts(UpdatePrompts::Dependencies{m_comUtil, basics.settings(), m_usage, m_alerts,
                                                  m_browser, m_localize, trace})
    , m_layouts(LayoutStore::defaultFile(), std::cerr)
    , m_windowManager(WindowManager::Dependencies{
          m_desktop.windowSystem, basics.settings(), m_usage, trace, m_desktop.pointer,
          m_desktop.mouseUpMonitor, m_desktop.overlayFactory, std::cout,
          [&app] {
              // The fatal line is out; exit status 1 tells a session manager that start failed.
              QMetaObject::invokeMethod(
                  &app, [&app] { app.exit(1); }, Qt::QueuedConnection);
          }})
    , m_layoutCommands({m_layouts, m_desktop.windowSystem, m_windowManager})
    , m_attachedToWindowManager(startWindowManager())
    , m_shortcutManager(basics.settings())
    , m_executablePath(QCoreApplication::applicationFilePath().toStdString())
    , m_autostart(XdgAutostart::defaultFolder(), m_executablePath)
    , m_launchAtLogin(m_autostart, basics.settings(), m_usage, trace)
    // A logout (SIGHUP), a service manager (SIGTERM) and Ctrl+C end Paneforge the same way.
    , m_terminationSignals([this](int signal) {
        m_trace.write("signal " + std::to_string(signal) + ": quitting");
        quit();
    })
    , m_windows(uiContext())
    , m_statusMenuController(
          {m_windowManager, m_shortcutManager, basics.settings(), m_desktop.shortcutBinder},
          {m_desktop.menuView ? *m_desktop.menuView : m_statusMenu, m_windows, m_windows,
           m_notifications, m_state, basics.localizer(), m_desktop.keyboardLayout, trace,
           [this] {
               // The address is asked for at each click, so the menu opens the one that is current
               // then.
               if (!m_browser.open(m_comUtil.currentToolsPageAddress()))
                   m_trace.write("menu: the tools page address cannot be opened");
           },
           [this] { m_updatePrompts.checkFromMenu(); }, [this] { quit(); }, &m_layoutCommands})
    , m_zoneShortcuts({m_desktop.shortcutBinder, m_windowManager, m_layoutCommands, trace})
    , m_desktopName(
          DesktopKeybindings::desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString()))
    , m_conflictCheck(ShortcutConflictCheck::Dependencies{
          basics.settings(), m_desktop.shortcutBinder, m_desktop.shortcutConflicts,
          m_desktop.grabProbe,
          [this](DesktopKeybindings::BindingsRead done) {
              // Hands the completion on instead of returning a result: the check goes on when the
              // reader calls done.
              DesktopKeybindings::read(m_desktopName, m_programRunner, m_trace, std::move(done));
          },
          m_alerts, m_localize, [this] { m_statusMenuController.openPreferences(); }, trace})
    , m_appDelegate(
          AppDelegate::Dependencies{basics.settings(),
                                    m_usage,
                                    m_notifications,
                                    m_state,
                                    m_windows,
                                    trace,
                                    m_desktop.canControlWindows,
                                    PreferredLanguages::languageCode(basics.preferredLanguages()),
                                    m_build.applicationSecret,
                                    [this] { m_comUtil.sendFirstInstallGAEvent(); },
                                    [this] { m_updatePrompts.checkAtStartup(); },
                                    {}}) {
    // Without these handlers SIGTERM ends the process by its default action: neither quit() nor a
    // destructor runs, so nothing here would write the pending settings.
    if (!m_terminationSignals.isActive())
        trace.write("start-up: termination signals cannot be caught; settings written "
                    "without a flush are lost if Paneforge is killed");
}

// Called from the initializer of m_attachedToWindowManager, so it may use only members that are
// initialized before that one, such as m_layouts, m_desktop and m_windowManager. Moving one of
// these behind it would use an object that does not exist yet.
std::shared_ptr<void> ApplicationSession::startWindowManager() {
    m_windowManager.setZoneLayouts([this] {
        // Hand edits of layouts.json count from the next use.
        m_layouts.reloadFromDisk();
        // The address of the store's own library, not of a copy made for the caller.
        return &m_layouts.library();
    });
    // Started after the layout source is set, so the window manager has it from the beginning, and
    // before the desktop attaches its own parts to it.
    m_windowManager.start();
    // The caller keeps the returned pointer as a member, so what the desktop attached can live as
    // long as the session. A desktop without this hook gives null.
    return m_desktop.attachToWindowManager ? m_desktop.attachToWindowManager(m_windowManager)
                                           : nullptr;
}

// Called once to build m_windows and again for each zone editor. The first call comes before
// m_statusMenuController is built, since that controller is given m_windows; the callbacks
// therefore reach it through this when they run, and must not be run during construction.
UiContext ApplicationSession::uiContext() {
    return UiContext{m_basics.settings(),
                     m_basics.localizer(),
                     m_usage,
                     m_launchAtLogin,
                     m_desktop.keyboardLayout,
                     m_trace,
                     m_processLauncher,
                     &m_desktop.shortcutBinder,
                     m_executablePath,
                     [this] { quit(); },
                     [this] { return m_windowManager.runningApplications(); },
                     m_desktop.doubleSnappingDesktop,
                     m_desktop.installGnomeExtension,
                     &m_layouts,
                     [this] { return m_layoutCommands.presentMonitors(); },
                     [this](const MonitorIdentity& monitor) -> std::optional<MonitorArea> {
                         // The screens are searched at each call, so a monitor that has gone since
                         // the last one gives none. Both rectangles come from the same screen
                         // object and so belong together.
                         for (const ScreenPtr& screen : m_desktop.windowSystem.screens())
                             if (screen->identity() == monitor)
                                 return MonitorArea{screen->frame(), screen->visibleFrame()};
                         return std::nullopt;
                     },
                     [this] { return m_layoutCommands.presentMonitorFrames(); },
                     [this] { m_statusMenuController.openLayouts(); },
                     [this](const std::string& layout, const MonitorIdentity& monitor) {
                         return openZoneEditor(layout, monitor);
                     }};
}

// Quitting saves what was written without a flush and lets go of the single-instance socket at
// once: the guide's relaunch starts the next Paneforge 0.2 s later, and it must not find this one
// still answering. It ends every event loop, a modal window's too: QCoreApplication::quit() first
// asks each window to close and gives up when one refuses, as the update alert does until a
// button is pressed, so a logout waited for the user and then killed Paneforge. An alert ended
// this way reports no choice.
void ApplicationSession::quit() {
    // Saved before the socket is closed, so that a Paneforge that starts as soon as the socket is
    // free finds these settings on disk.
    m_basics.settings().synchronizeIfPending();
    m_basics.singleInstance().close();
    // This returns to its caller, unlike the C function exit(): the loops end once control is back
    // in them, so code after a call of quit() still runs.
    QCoreApplication::exit(0);
}

// Returns the exit status: 0 after quit(), 1 after the window manager's fatal error. That error
// can already come in the constructor, where the manager is started and no loop runs yet; its
// exit(1) is queued for this reason, because a direct one before exec() would have no effect.
int ApplicationSession::run() {
    connectStatusMenu();
    if (m_desktop.onKeyboardMappingChanged)
        m_desktop.onKeyboardMappingChanged([this] {
            // A mapping change before the first check is ignored, so this hook cannot bring the
            // check forward to a time when windows cannot be controlled.
            if (m_conflictCheckStarted)
                m_conflictCheck.check();
        });
    if (!m_basics.singleInstance().listen(
            [this](const QByteArray& line, QtSingleInstance::Reply reply) {
                answerRequest(line, std::move(reply));
            }))
        m_trace.write("single instance: cannot listen: " +
                      m_basics.singleInstance().errorString().toStdString());
    // An autostart entry may run Paneforge before the window manager (or GNOME Shell loads its
    // extension only after the next log-in): when control comes, the guide closes, the
    // placement items are enabled and the shortcuts are checked.
    if (m_desktop.onWindowControlMayChange)
        m_desktop.onWindowControlMayChange([this] {
            // The delegate goes first because it shares m_state with startConflictCheck(), which
            // reads from it whether control was granted.
            m_appDelegate.windowControlMayHaveChanged();
            startConflictCheck();
        });
    // Start-up runs once the loop runs, after the menu's set-up, as "launching finished".
    QTimer::singleShot(0, &m_app, [this] { launchWhenReady(); });
    return m_app.exec();
}

// The handlers are set before awakeFromNib(), so the menu can reach its controller from the start.
// They are set even when the desktop brings a menu view of its own; such a desktop can join that
// view to the same controller through connectMenu.
void ApplicationSession::connectStatusMenu() {
    m_statusMenu.setHandlers(
        {[this] { m_statusMenuController.menuNeedsUpdate(); },
         [this] { m_statusMenuController.menuWillOpen(); },
         [this](MenuItem item) { m_statusMenuController.itemChosen(item); },
         [this](const std::string& layout) { m_statusMenuController.layoutChosen(layout); }});
    m_statusMenuController.awakeFromNib();
    // After the menu's set-up, which registers the defaults.
    m_zoneShortcuts.bindShortcuts();
    if (m_desktop.connectMenu)
        m_desktop.connectMenu(m_statusMenuController);
    if (m_desktop.watchTrayHost)
        m_desktop.watchTrayHost(m_statusMenu);
    // A desktop with its own menu view does not depend on a tray, so a missing one is worth a line
    // only for StatusMenu.
    if (!m_desktop.menuView && !StatusMenu::trayHostRuns())
        m_trace.write("start-up: no system tray yet; the icon appears when a tray starts, and "
                      "starting Paneforge again opens its preferences");
}

// Shortcuts that never reach Paneforge are worth a notice only where it can place windows at
// all; the guide says what matters elsewhere.
void ApplicationSession::startConflictCheck() {
    // Reached after the launch and again whenever window control may have changed. A call without
    // control leaves the flag unset, so a later call can still start the check; once started, it
    // is not started again.
    if (!m_state.accessibilityGranted || m_conflictCheckStarted)
        return;
    // Set before start(), so a call that comes back here while start() runs ends at the test
    // above.
    m_conflictCheckStarted = true;
    m_conflictCheck.start();
}

// Takes the reply by value because a placement may be answered after this function has returned.
// The layout requests are answered before it returns and only borrow the reply.
void ApplicationSession::answerRequest(const QByteArray& line, QtSingleInstance::Reply reply) {
    const auto request = InstanceRequest::parse(line.toStdString());
    if (!request) {
        m_trace.write("single instance: refused a request outside the known set");
        reply("failed: unknown request\n");
        return;
    }
    switch (request->kind) {
    case InstanceRequest::Kind::openPreferences:
        // Answered before the window is opened, so the asking process does not depend on how long
        // that takes.
        reply("ok\n");
        m_statusMenuController.openPreferences();
        return;
    case InstanceRequest::Kind::editLayouts:
        reply("ok\n");
        m_statusMenuController.openLayouts();
        return;
    case InstanceRequest::Kind::shortcuts:
        reply(QByteArray::fromStdString(
            ShortcutConflictCheck::reportText(m_conflictCheck.listing()) + "ok\n"));
        return;
    case InstanceRequest::Kind::place:
        place(request->target, std::move(reply));
        return;
    case InstanceRequest::Kind::listLayouts:
    case InstanceRequest::Kind::assignLayout:
    case InstanceRequest::Kind::importLayouts:
    case InstanceRequest::Kind::exportLayouts:
        answerLayouts(*request, reply);
        return;
    case InstanceRequest::Kind::editLayout:
        editLayout(*request, reply);
        return;
    }
}

// Here request.target is a layout's name and request.monitor a connector's name. An unknown layout
// and a missing monitor get different prefixes, so the asking process can tell them apart.
void ApplicationSession::editLayout(const InstanceRequest& request,
                                    const QtSingleInstance::Reply& reply) {
    m_layouts.reloadFromDisk();
    const ZoneLayout* layout = m_layouts.library().find(request.target);
    if (layout == nullptr) {
        reply(QByteArray::fromStdString(std::string(InstanceAnswer::kUnknownPrefix) +
                                        "no layout is named " + request.target + "\n"));
        return;
    }
    std::optional<MonitorIdentity> monitor;
    // The search does not stop at a match: if two monitors had the same connector name, the last
    // one listed would be taken.
    for (const MonitorIdentity& present : m_layoutCommands.presentMonitors())
        if (present.connector == request.monitor)
            monitor = present;
    if (!monitor || !openZoneEditor(layout->name(), *monitor)) {
        reply(QByteArray::fromStdString(std::string(InstanceAnswer::kFailedPrefix) +
                                        "no screen shows the monitor " + request.monitor + "\n"));
        return;
    }
    reply("ok\n");
}

// Looks the layout up by name because the callback in uiContext() has nothing else to give. It
// works on the library as loaded; editLayout() reads the file again before it calls this. False
// means that no editor was opened.
bool ApplicationSession::openZoneEditor(const std::string& name, const MonitorIdentity& monitor) {
    const ZoneLayout* layout = m_layouts.library().find(name);
    if (layout == nullptr) {
        m_trace.write("zone editor: no layout is named " + name);
        return false;
    }
    // The layout manager may rename or delete the layout while the editor is open: Save goes
    // to the layout that was opened, wherever it is now, or nowhere and says so.
    auto save = [this, target = EditedLayoutTarget(*layout)](ZoneLayout edited) -> Expected<Done> {
        // Read again at the moment of saving, so the edit is applied to the layouts as they are on
        // disk now and not as they were when the editor opened. The target is held by value, so
        // Save does not need the layout pointer from above after this reload.
        m_layouts.reloadFromDisk();
        // Gives either the place of the layout now or the reason why it is missing. The reason
        // goes to the trace as a description and to the editor as a text in the user's language.
        const auto where = target.nameIn(m_layouts.library());
        if (const auto* missing = std::get_if<EditedLayoutTarget::Missing>(&where)) {
            m_trace.write("zone editor: " + target.describe(missing->why));
            return Error{m_localize(EditedLayoutTarget::messageKey(missing->why))};
        }
        // The edited layout is moved into the library inside change(), so it must not be used
        // after this call.
        const auto stored = m_layouts.change(
            [&](LayoutLibrary& library) { return target.save(library, std::move(edited)); });
        if (!stored)
            return Error{stored.error().description};
        return Done{};
    };
    // Null from open() becomes false, which editLayout() reports as a failure.
    return ZoneEditorWindow::open(uiContext(), *layout, monitor, save) != nullptr;
}

void ApplicationSession::answerLayouts(const InstanceRequest& request,
                                       const QtSingleInstance::Reply& reply) {
    // Hand edits of layouts.json count.
    m_layouts.reloadFromDisk();
    LayoutCommands::Answer answer;
    // answerRequest() sends four kinds here, and three are named below, so the default stands for
    // listLayouts.
    switch (request.kind) {
    case InstanceRequest::Kind::assignLayout:
        answer = m_layoutCommands.assign(request.target);
        break;
    case InstanceRequest::Kind::importLayouts:
        answer = m_layoutCommands.importFile(request.target);
        break;
    case InstanceRequest::Kind::exportLayouts:
        answer = m_layoutCommands.exportFile(request.target, request.format);
        break;
    default:
        answer = m_layoutCommands.list();
        break;
    }
    // The lines come first and the outcome last. The lines "a" and "b" without a failure give
    // "a\nb\nok\n"; with a failure they are still sent, and the prefix with the reason takes the
    // place of "ok".
    std::string text;
    for (const std::string& line : answer.lines)
        text += line + "\n";
    if (!answer.failure)
        text += "ok\n";
    else
        text += std::string(answer.unknown ? InstanceAnswer::kUnknownPrefix
                                           : InstanceAnswer::kFailedPrefix) +
                *answer.failure + "\n";
    reply(QByteArray::fromStdString(text));
}

// Answers at once when windows cannot be controlled, so no request reaches the window manager in
// that state. Otherwise one of the three branches at the end receives the answer callback.
void ApplicationSession::place(const std::string& target, QtSingleInstance::Reply reply) {
    if (!m_state.accessibilityGranted) {
        reply("failed: Paneforge cannot control windows here\n");
        return;
    }
    // Holds its own copy of the reply, since the window manager may call it after place() has
    // returned.
    const auto answer = [reply](Expected<Done> done) {
        std::string line = "ok\n";
        if (!done) {
            // The outcome has to stay on one line, so line breaks inside the reason become spaces:
            // "no window\nfound" is sent as "failed: no window found\n".
            std::string reason = done.error().description;
            for (char& c : reason)
                if (c == '\n' || c == '\r')
                    c = ' ';
            line = "failed: " + reason + "\n";
        }
        reply(QByteArray::fromStdString(line));
    };
    // Named commands are tried before zones, so a text that both would accept counts as a command.
    // A text that neither knows is answered here, without the window manager.
    if (const PlacementCommand* command = PlacementCommands::find(target))
        command->perform(m_windowManager, answer);
    else if (const std::optional<ZoneRequest> zone = ZoneRequest::parse(target))
        m_windowManager.applyZone(*zone, answer);
    else
        answer(Error{"unknown target"});
}

void ApplicationSession::launchWhenReady() {
    // Captures nothing but this, so the desktop may keep a copy and run it after launchWhenReady()
    // has returned, as long as the session exists.
    const auto launch = [this] {
        // Comes before the conflict check because the delegate shares m_state, and the check
        // starts only if control is granted there.
        m_appDelegate.applicationDidFinishLaunching();
        startConflictCheck();
        // `paneforge --edit-layouts` that found no Paneforge running: this one opens it.
        std::vector<std::string> arguments;
        const QStringList given = QCoreApplication::arguments();
        // Starts at 1 because the first argument is the program itself: `paneforge --edit-layouts`
        // leaves a list with just the option.
        for (qsizetype i = 1; i < given.size(); ++i)
            arguments.push_back(given[i].toStdString());
        if (InformationalOptions::startRequest(arguments) == InstanceRequest::Kind::editLayouts)
            m_statusMenuController.openLayouts();
    };
    // With this hook the desktop decides when the launch happens; without it the launch runs at
    // once, already inside the event loop because run() queued this call.
    if (m_desktop.whenReadyToLaunch)
        m_desktop.whenReadyToLaunch(launch);
    else
        launch();
}
