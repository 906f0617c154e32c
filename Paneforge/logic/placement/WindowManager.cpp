// WindowManager: placement, tile-all, the six event handlers and drag snapping.
#include "logic/placement/WindowManager.h"

#include "logic/placement/DropZones.h"
#include "logic/placement/TargetGeometry.h"
#include "logic/ports/PointerLocator.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <charconv>
#include <ostream>

namespace {

constexpr const char* kChangeWindowEvent = "ChangeWindow";
constexpr const char* kPositionProperty = "position";

std::string titleOrNil(const WindowPtr& window) {
    return window ? window->title() : "nil";
}
std::string bundleOrUnknown(const AppPtr& app) {
    if (!app)
        return "unknown";
    return app->bundleIdentifier().value_or("unknown");
}
std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string number(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string describe(const std::vector<ScreenPtr>& screens) {
    std::string text = "[";
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += screens[i]->description();
    }
    return text + "]";
}

std::vector<Rect> framesOf(const std::vector<ScreenPtr>& screens) {
    std::vector<Rect> frames;
    frames.reserve(screens.size());
    for (const ScreenPtr& screen : screens)
        frames.push_back(screen->frame());
    return frames;
}

} // namespace

WindowManager::WindowManager(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

WindowManager::~WindowManager() {
    *m_alive = false;
}

void WindowManager::trace(const std::string& line) const {
    m_deps.trace.write(line);
}

// Trace lines read titles through the window system; compose them only when someone listens.
void WindowManager::traceLazy(const std::function<std::string()>& compose) const {
    if (m_deps.trace.enabled())
        m_deps.trace.write(compose());
}

void WindowManager::start() {
    std::weak_ptr<bool> alive = m_alive;
    m_deps.windowSystem.start([this, alive](Expected<Done> result) {
        if (alive.expired())
            return;
        if (!result) {
            m_deps.output << "Fatal error: failed to initialize " << m_deps.windowSystem.layerName()
                          << ": " << result.error().description << std::endl;
            m_deps.terminate();
            return;
        }
        m_windowSystemReady = true;
        m_screens = m_deps.windowSystem.screens();
        registerEventHandlers();
    });
}

void WindowManager::registerEventHandlers() {
    traceLazy([&] { return describe(m_deps.windowSystem.screens()); });
    WindowSystem& ws = m_deps.windowSystem;
    ws.onWindowCreated([this](const WindowCreatedEvent& e) { onWindowCreated(e); });
    ws.onWindowDestroyed([this](const WindowDestroyedEvent& e) { onWindowDestroyed(e); });
    ws.onWindowFrameChanged([this](const WindowFrameChangedEvent& e) { onWindowFrameChanged(e); });
    ws.onMainWindowChanged([this](const MainWindowChangedEvent& e) { onMainWindowChanged(e); });
    ws.onFrontmostAppChanged(
        [this](const FrontmostAppChangedEvent& e) { onFrontmostAppChanged(e); });
    ws.onScreenLayoutChanged(
        [this](const ScreenLayoutChangedEvent& e) { onScreenLayoutChanged(e); });
}

void WindowManager::onWindowCreated(const WindowCreatedEvent& event) {
    traceLazy([&] { return "new window: " + titleOrNil(event.window); });
    if (event.external)
        m_currentWindow = event.window;
}

void WindowManager::onWindowDestroyed(const WindowDestroyedEvent& event) {
    traceLazy([&] { return "window destroyed: " + titleOrNil(event.window); });
}

void WindowManager::onMainWindowChanged(const MainWindowChangedEvent& event) {
    traceLazy([&] {
        return "new main window: " + titleOrNil(event.newMainWindow) +
               ". [old: " + titleOrNil(event.oldMainWindow) + "]";
    });
    if (event.external)
        m_currentWindow = event.newMainWindow;
}

void WindowManager::onFrontmostAppChanged(const FrontmostAppChangedEvent& event) {
    traceLazy([&] {
        return "new frontmost app: " + bundleOrUnknown(event.newApp) +
               ". [old: " + bundleOrUnknown(event.oldApp) + "]";
    });
    if (!event.external)
        return;
    m_currentWindow = event.newApp ? event.newApp->mainWindow() : nullptr;
    traceLazy([&] { return "currentWindow = " + titleOrNil(m_currentWindow); });
}

void WindowManager::onScreenLayoutChanged(const ScreenLayoutChangedEvent& event) {
    traceLazy([&] {
        return "screen changed: changed:" + describe(event.changed) +
               ", removed:" + describe(event.removed) + ", added: " + describe(event.added) +
               ", unchanged: " + describe(event.unchanged);
    });
}

double WindowManager::windowSpaceOffset() {
    if (auto offset = TargetGeometry::windowSpaceOffset(framesOf(m_deps.windowSystem.screens())))
        m_baseY = *offset;
    return m_baseY;
}

ScreenPtr WindowManager::leftmostScreen() const {
    ScreenPtr result;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens())
        if (!result || screen->frame().x < result->frame().x)
            result = screen;
    return result;
}

ScreenPtr WindowManager::rightmostScreen() const {
    ScreenPtr result;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens())
        if (!result || screen->frame().maxX() > result->frame().maxX())
            result = screen;
    return result;
}

ScreenPtr WindowManager::screenOfWindow(const WindowRef& window) const {
    const Rect w = window.frame();
    const std::vector<ScreenPtr> screens = m_deps.windowSystem.screens();
    const double offset = TargetGeometry::windowSpaceOffset(framesOf(screens)).value_or(0.0);
    const Point centre{w.midX(), w.midY() - offset};

    ScreenPtr candidate;
    int candidates = 0;
    for (const ScreenPtr& screen : screens) {
        if (screen->frame().containsHalfOpen(centre)) {
            candidate = screen;
            ++candidates;
        }
    }
    if (candidates == 1)
        return candidate;
    if (screens.empty())
        return nullptr;
    if (ScreenPtr leftmost = leftmostScreen(); leftmost->frame().x > w.x)
        return leftmost;
    if (ScreenPtr rightmost = rightmostScreen(); w.maxX() > rightmost->frame().maxX())
        return rightmost;
    return nullptr;
}

void WindowManager::applyPlacement(WindowTargetPosition target) {
    if (target == WindowTargetPosition::tileAll) {
        // Callers route tile-all elsewhere; one that does not still gets exactly one event.
        tileAllWindows();
        return;
    }
    traceLazy([&] { return std::string(TargetPositions::rawValue(target)) + " clicked!"; });
    m_deps.usage.recordEvent(kChangeWindowEvent,
                             {{kPositionProperty, std::string(TargetPositions::rawValue(target))}});
    if (!m_windowSystemReady)
        return;

    WindowSystem& ws = m_deps.windowSystem;
    if (!m_currentWindow) {
        if (AppPtr app = ws.frontmostApp())
            m_currentWindow = app->mainWindow();
    }
    if (!m_currentWindow) {
        std::vector<WindowPtr> windows = ws.allWindows();
        if (!windows.empty())
            m_currentWindow = windows.front();
    }
    if (!m_currentWindow)
        return;
    const WindowPtr window = m_currentWindow;
    m_currentScreen = screenOfWindow(*window);
    if (!m_currentScreen)
        return;
    traceLazy([&] {
        return "Current window = " + window->title() +
               ", current screen = " + m_currentScreen->description();
    });
    if (target == WindowTargetPosition::unknown)
        return;
    placeWindow(window, target, m_currentScreen);
}

void WindowManager::placeWindow(const WindowPtr& window, WindowTargetPosition target,
                                const ScreenPtr& screen) {
    const Rect visible = screen->visibleFrame();
    const Rect r = TargetGeometry::targetFrame(target, visible);
    const double offset = windowSpaceOffset();
    const Rect request{r.x, r.y + offset, r.width, r.height};
    traceLazy([&] {
        return "screen: " + screen->description() + ", rect: " + request.description() +
               ", position: (" + number(r.x) + ", " + number(visible.maxY() - r.maxY()) + ")";
    });
    m_isManipulating = true;
    std::weak_ptr<bool> alive = m_alive;
    window->setFrame(request, [this, alive, window](Expected<Rect> result) {
        if (alive.expired())
            return;
        m_isManipulating = false;
        traceLazy([&] {
            if (result)
                return "done with " + window->title() + ", valid: " + boolText(window->isValid()) +
                       ", newValue: " + result.value().description();
            return "failed to change window frame: " + window->title() +
                   ", valid: " + boolText(window->isValid()) +
                   ", error: " + result.error().description;
        });
    });
}

void WindowManager::tileAllWindows() {
    m_deps.usage.recordEvent(kChangeWindowEvent, {{kPositionProperty, "tileAll"}});
    if (!m_windowSystemReady)
        return;

    WindowSystem& ws = m_deps.windowSystem;
    const std::vector<ScreenPtr> screens = ws.screens();
    const std::vector<WindowPtr> windows = ws.allWindows();
    // Every list is built before any window moves.
    std::vector<std::vector<WindowPtr>> perScreen(screens.size());
    for (const WindowPtr& window : windows) {
        ScreenPtr home = window->screen();
        if (!home)
            continue;
        for (std::size_t s = 0; s < screens.size(); ++s) {
            if (screens[s]->sameScreen(*home)) {
                perScreen[s].push_back(window);
                break;
            }
        }
    }

    std::weak_ptr<bool> alive = m_alive;
    for (std::size_t s = 0; s < screens.size(); ++s) {
        std::vector<WindowPtr> list;
        for (const WindowPtr& window : perScreen[s])
            if (!window->isMinimized())
                list.push_back(window);
        if (list.empty())
            continue;
        const Rect frame = screens[s]->frame();
        for (std::size_t k = 0; k < list.size(); ++k) {
            const Rect cell = TargetGeometry::tileCell(frame, list.size(), k);
            const double offset = windowSpaceOffset();
            const WindowPtr& window = list[k];
            m_isManipulating = true;
            window->setFrame({cell.x, cell.y + offset, cell.width, cell.height},
                             [this, alive, window](Expected<Rect> result) {
                                 if (alive.expired())
                                     return;
                                 m_isManipulating = false;
                                 traceLazy([&] {
                                     if (result)
                                         return "done with " + window->title() +
                                                ", valid: " + boolText(window->isValid()) +
                                                ", newValue: " + result.value().description();
                                     return "failed to resize " + window->title() +
                                            ", valid: " + boolText(window->isValid()) +
                                            ", error: " + result.error().description;
                                 });
                             });
        }
    }
}

bool WindowManager::displayOverlayWindow() const {
    return m_deps.settings.flagDefaultOn(SettingsKeys::displayOverlayWindow);
}

bool WindowManager::autoCenterWindow() const {
    return m_deps.settings.flagDefaultOn(SettingsKeys::autoCenterWindow);
}

void WindowManager::onWindowFrameChanged(const WindowFrameChangedEvent& event) {
    traceLazy([&] {
        return "frame changed: " + event.newFrame.description() +
               ", external = " + boolText(event.external);
    });
    if (m_isManipulating)
        return;
    if (event.oldFrame.width != event.newFrame.width ||
        event.oldFrame.height != event.newFrame.height)
        return;
    if (!event.external)
        return;
    // A drag starts only under a held button. Window managers also move windows at constant
    // size on their own (placing a new window, moving windows off a monitor that went away), and
    // other programs do; taken for a drag, such a move would leave the release monitor armed and
    // the user's next click anywhere would snap that window.
    const bool dragStarts = !m_mouseMonitor;
    if (dragStarts && !m_deps.pointer.isLeftButtonDown())
        return;
    const WindowTargetPosition target = targetUnderPointer();
    const std::optional<WindowTargetPosition> previous = m_currentWindowTargetPosition;
    m_currentWindowTargetPosition = target;
    // The target of the last drop stays stored, but the preview of that drop is long gone: a new
    // drag shows its first target even when it is the same one (a quick flick back to the edge
    // the window came from would otherwise snap without any preview).
    if (dragStarts || !previous || *previous != target)
        updateOverlay();
    m_currentWindow = event.window;
    startMouseMonitor();
}

WindowTargetPosition WindowManager::targetUnderPointer() {
    const Point p = m_deps.pointer.pointerLocation();
    for (const ScreenPtr& screen : m_deps.windowSystem.screens()) {
        const Rect f = screen->frame();
        if (!f.containsHalfOpen(p) && p.y != f.maxY())
            continue;
        m_currentScreen = screen;
        const Point percent{(p.x - f.x) / f.width * 100, (p.y - f.y) / f.height * 100};
        const WindowTargetPosition target = DropZones::targetAt(percent);
        if (target != WindowTargetPosition::unknown)
            return target;
    }
    return WindowTargetPosition::unknown;
}

void WindowManager::updateOverlay() {
    if (!displayOverlayWindow())
        return;
    if (m_currentWindowTargetPosition == WindowTargetPosition::unknown) {
        if (m_overlayWindow)
            m_overlayWindow->close();
        return;
    }
    if (!m_currentScreen || !m_currentWindowTargetPosition)
        return;
    const WindowTargetPosition target = *m_currentWindowTargetPosition;
    if (target == WindowTargetPosition::center && !autoCenterWindow())
        return;
    // The overlay is one of our own windows, placed in screen space: no window-space offset.
    const Rect r = TargetGeometry::targetFrame(target, m_currentScreen->visibleFrame());
    if (!m_overlayWindow && m_deps.overlayFactory)
        m_overlayWindow = m_deps.overlayFactory();
    if (m_overlayWindow)
        m_overlayWindow->showAt(r);
}

void WindowManager::startMouseMonitor() {
    if (m_mouseMonitor)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_mouseMonitor = m_deps.mouseUpMonitor.install([this, alive] {
        if (alive.expired())
            return;
        if (m_overlayWindow)
            m_overlayWindow->close();
        stopMouseMonitor();
        applyDropTarget();
    });
}

void WindowManager::stopMouseMonitor() {
    m_mouseMonitor.reset();
}

void WindowManager::applyDropTarget() {
    if (!m_currentWindow || !m_currentScreen)
        return;
    if (!m_currentWindowTargetPosition ||
        *m_currentWindowTargetPosition == WindowTargetPosition::unknown)
        return;
    if (*m_currentWindowTargetPosition == WindowTargetPosition::center && !autoCenterWindow())
        return;
    placeWindow(m_currentWindow, *m_currentWindowTargetPosition, m_currentScreen);
}
