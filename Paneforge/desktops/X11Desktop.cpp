// X11Desktop: see the header.
#include "desktops/X11Desktop.h"

#include "desktops/ApplicationSession.h"
#include "desktops/LostDisplay.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/WindowControlCheck.h"
#include "logic/services/TracingUsageReporter.h"
#include "ui/adapters/QtDesktopSettings.h"
#include "ui/overlay/OverlayWindow.h"
#include "x11/windows/X11WindowManagerCheck.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <iostream>

namespace {

// Builds the X11 backend around one connection and lends its parts to the application session,
// which runs until Paneforge quits. The parts are references and callbacks into the desktop
// object, so that object has to live longer than the session. Questions such as whether windows
// can be controlled, or where the overlay goes on the root, are answered from current state at
// each call. Without a display, a bare window manager runs on null connections just to report the
// reason and end the loop with status 1.
std::unique_ptr<X11KeyboardLayout> createKeyboardLayout(X11Connection& connection,
                                                        const TraceLog& trace) {
    auto created = X11KeyboardLayout::create(connection);
    if (!created) {
        trace.write("start-up: no keyboard layout: " + created.error().description);
        return nullptr;
    }
    return std::move(created.value());
}

} // namespace

// Construction order is also the lifetime rule: the session is destroyed first, then the desktop
// that owns its parts, then the settings and other basics that the desktop refers to.
int X11Desktop::run(QCoreApplication& app, X11Connection& connection, const QString& socketPath,
                    const TraceLog& trace) {
    ApplicationBasics basics(socketPath, trace);
    X11Desktop desktop(connection, basics.settings(), trace);
    ApplicationSession session(app, basics, desktop.parts(), trace);
    return session.run();
}

int X11Desktop::runWithoutDisplay(QCoreApplication& app, const std::string& reason,
                                  const TraceLog& trace) {
    // The null connection and the reason stand in for a display; the overlay factory below returns
    // null because there is nowhere to draw.
    X11WindowSystem windowSystem(nullptr, reason, trace);
    X11PointerLocator pointer(nullptr, windowSystem);
    X11MouseUpMonitor mouseUpMonitor(nullptr);
    SettingsStore settings(SettingsStore::defaultFile(), std::cerr);
    TracingUsageReporter usage(trace);
    WindowManager windowManager(
        WindowManager::Dependencies{windowSystem, settings, usage, trace, pointer, mouseUpMonitor,
                                    [] { return std::unique_ptr<OverlayView>(); }, std::cout,
                                    [&app] {
                                        // The exit is queued because the callback may run inside
                                        // start(), before exec() has begun. Calling exit() with no
                                        // loop running has no effect, and exec() would then wait
                                        // for ever; a queued call is delivered once the loop runs.
                                        QMetaObject::invokeMethod(
                                            &app, [&app] { app.exit(1); }, Qt::QueuedConnection);
                                    }});
    windowManager.start();
    return app.exec();
}

// The header's declaration order decides the construction order. The loss handler is subscribed
// before the window system and the other users of the connection are built, so a display lost
// during their construction is already handled. The key conflict probe reads the modifier mapping
// through m_hotkeys on demand, so the grabber is declared ahead of it.
X11Desktop::X11Desktop(X11Connection& connection, SettingsStore& settings, const TraceLog& trace)
    : m_connection(connection)
    , m_trace(trace)
    , m_pump(connection)
    , m_lost(connection.onConnectionLost([] { LostDisplay::leave(); }))
    , m_windowSystem(&connection, "", trace)
    , m_pointer(&connection, m_windowSystem)
    , m_mouseUpMonitor(&connection)
    , m_compositor(connection)
    , m_hotkeys(connection)
    , m_grabbingBinder(settings, m_hotkeys, trace)
    , m_shortcutBinder(m_grabbingBinder, m_shortcutConflicts, settings)
    , m_keyConflictProbe(connection, [this] { return m_hotkeys.modifierMapping(); })
    , m_keyboardLayout(createKeyboardLayout(connection, trace))
    , m_trayHost(connection, "_NET_SYSTEM_TRAY_S%d") {}

// Each callback captures this object, and each reference names one of its members; none of them
// owns anything.
DesktopParts X11Desktop::parts() {
    return DesktopParts{
        .windowSystem = m_windowSystem,
        .pointer = m_pointer,
        .mouseUpMonitor = m_mouseUpMonitor,
        .overlayFactory = [this] { return makeOverlay(); },
        .shortcutBinder = m_shortcutBinder,
        .keyboardLayout = keyboardLayout(),
        .grabProbe = m_keyConflictProbe,
        .shortcutConflicts = m_shortcutConflicts,
        .canControlWindows = [this] { return canControlWindows(); },
        .doubleSnappingDesktop =
            [this](WindowManagerQuirksTable::DesktopFound done) {
                QtDesktopSettings::findDoubleSnappingDesktop(
                    m_desktopTools, m_windowSystem.windowManagerName(), std::move(done));
            },
        .watchTrayHost =
            [this](StatusMenu& statusMenu) {
                m_trayHost.onNewOwner([&statusMenu] { statusMenu.trayHostAppeared(); });
            },
        .onWindowControlMayChange =
            [this](std::function<void()> changed) {
                m_windowSystem.onWindowManagerChanged(std::move(changed));
            },
        .onKeyboardMappingChanged =
            [this](std::function<void()> changed) {
                m_keyConflictProbe.onKeyboardMappingChanged(std::move(changed));
            },
    };
}

std::unique_ptr<OverlayView> X11Desktop::makeOverlay() {
    // The overlay calls this conversion whenever it needs a place, so the geometry is read afresh
    // and a changed screen arrangement counts from the next call.
    return std::make_unique<OverlayWindow>(m_compositor, [this](const Rect& r) {
        // The preview is placed in screen space; the root is reached through window space.
        const RootGeometry& geometry = m_windowSystem.geometry();
        // Only y is shifted between the two spaces: with an offset of 30, a preview at y 100 is
        // looked up at window-space y 130, while x, width and height pass through unchanged.
        const RootBox box = geometry.rootFromWindowSpace(
            {r.x, r.y + geometry.windowSpaceOffset(), r.width, r.height});
        return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                    static_cast<double>(box.width), static_cast<double>(box.height)};
    });
}

// Nothing is cached: each call asks the X server again and writes a trace line, so a window
// manager that starts later is found when the question is repeated. The x11Display fact is fixed
// at true because this class cannot be built without a connection.
bool X11Desktop::canControlWindows() const {
    DesktopFacts facts;
    facts.x11Display = true;
    facts.ewmhWindowManager = X11WindowManagerCheck::hasEwmhWindowManager(m_connection);
    facts.waylandSession =
        WindowControlCheck::isWaylandSession(PreferredLanguages::processEnvironment());
    m_trace.write(std::string("start-up: window manager ") +
                  (facts.ewmhWindowManager ? "found" : "missing") +
                  (facts.waylandSession ? ", Wayland session" : ""));
    return WindowControlCheck::canControlWindows(facts);
}

// The parts need a reference, so when the layout could not be created the member that knows no
// characters takes its place. Both live as long as this object.
const KeyboardLayout& X11Desktop::keyboardLayout() const {
    if (m_keyboardLayout)
        return *m_keyboardLayout;
    return m_noLayout;
}
