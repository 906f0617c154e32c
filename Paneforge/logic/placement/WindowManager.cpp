// WindowManager: placement, tile-all, the six event handlers and drag snapping.
#include "logic/placement/WindowManager.h"

#include "logic/zones/ZoneGeometry.h"

#include "logic/placement/DropZones.h"
#include "logic/placement/TargetGeometry.h"
#include "logic/ports/PointerLocator.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/ExcludedApplications.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <algorithm>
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
    if (!event.external)
        return;
    // A window that opens without focus (iconic, on another workspace, held back by the window
    // manager) is not the one the user works in: where the window system knows the active
    // window, that one stays current.
    const WindowPtr active = m_deps.windowSystem.activeWindow();
    m_currentWindow = active ? active : event.window;
}

void WindowManager::onWindowDestroyed(const WindowDestroyedEvent& event) {
    traceLazy([&] { return "window destroyed: " + titleOrNil(event.window); });
    if (event.window) {
        m_memory.forget(*event.window);
        m_zoneMemory.forget(*event.window);
    }
}

void WindowManager::onMainWindowChanged(const MainWindowChangedEvent& event) {
    traceLazy([&] {
        return "new main window: " + titleOrNil(event.newMainWindow) +
               ". [old: " + titleOrNil(event.oldMainWindow) + "]";
    });
    if (!event.external)
        return;
    // Only the frontmost application's main window is the user's; a background application's
    // new main window leaves the active window current where the window system knows it.
    const WindowPtr active = m_deps.windowSystem.activeWindow();
    const AppPtr frontmost = m_deps.windowSystem.frontmostApp();
    const bool frontmostsOwn = frontmost && event.app && event.app->sameApp(*frontmost);
    m_currentWindow = !active || frontmostsOwn ? event.newMainWindow : active;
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
    std::vector<ScreenPtr> comeOrChanged = event.added;
    comeOrChanged.insert(comeOrChanged.end(), event.changed.begin(), event.changed.end());
    if (comeOrChanged.empty())
        return;
    if (!snapBackIntoZones()) {
        trace("windows stay where they are: snapping back into zones is off");
        return;
    }
    resnapZones(comeOrChanged, true);
}

void WindowManager::snapWindowsBackIntoZones() {
    if (!m_windowSystemReady) {
        trace("no window is put back into its zone: the window system is not ready");
        return;
    }
    // No monitor changed: the desktop has no move of its own to make, and a later move of a
    // zoned window is the user's.
    resnapZones(m_deps.windowSystem.screens(), false);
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

namespace {

void finish(const WindowManager::PlacementDone& done, Expected<Done> outcome) {
    if (done)
        done(std::move(outcome));
}

constexpr const char* kExcludedWindow = "the window's application is one Paneforge leaves alone";

} // namespace

void WindowManager::applyPlacement(WindowTargetPosition target, PlacementDone done) {
    if (target == WindowTargetPosition::tileAll) {
        // Callers route tile-all elsewhere; one that does not still gets exactly one event.
        tileAllWindows(std::move(done));
        return;
    }
    traceLazy([&] { return std::string(TargetPositions::rawValue(target)) + " clicked!"; });
    m_deps.usage.recordEvent(kChangeWindowEvent,
                             {{kPositionProperty, std::string(TargetPositions::rawValue(target))}});
    const Expected<WindowPtr> resolved = windowAndScreenToPlace();
    if (!resolved)
        return finish(done, resolved.error());
    const WindowPtr window = resolved.value();
    if (target == WindowTargetPosition::unknown)
        return finish(done, Error{"no target to place at"});
    if (const std::optional<Error> leftAlone = leftAloneError(*window))
        return finish(done, *leftAlone);
    // A repeated press while the window is still where the last press put it takes the next
    // size of the cycle.
    std::size_t sizeStep = 0;
    if (TargetGeometry::cyclesSize(target) && cycleSizesOnRepeat()) {
        if (auto placement = m_memory.placementAt(*window, window->frame());
            placement && placement->target == target)
            sizeStep = (placement->sizeStep + 1) % TargetGeometry::kCycleLength;
    }
    placeWindow(window, target, m_currentScreen, sizeStep, std::move(done));
}

Expected<WindowPtr> WindowManager::windowAndScreenToPlace() {
    if (!m_windowSystemReady)
        return Error{"the window system is not ready"};
    const WindowPtr window = resolveCurrentWindow();
    if (!window)
        return Error{"there is no window to place"};
    m_currentScreen = screenOfWindow(*window);
    if (!m_currentScreen)
        return Error{"the window is on no screen"};
    traceLazy([&] {
        return "Current window = " + window->title() +
               ", current screen = " + m_currentScreen->description();
    });
    return window;
}

std::optional<Error> WindowManager::leftAloneError(const WindowRef& window) const {
    if (!isExcluded(window))
        return std::nullopt;
    traceLazy([&] { return "left alone: " + window.title() + " (excluded application)"; });
    return Error{kExcludedWindow};
}

WindowPtr WindowManager::resolveCurrentWindow() {
    WindowSystem& ws = m_deps.windowSystem;
    // A closed window is nobody's to place: where no event named its successor (a compositor
    // that activates the next window of the same application says nothing of it), the window
    // the user now has in front takes its place.
    if (m_currentWindow && !m_currentWindow->isValid()) {
        traceLazy([&] { return "current window gone: " + titleOrNil(m_currentWindow); });
        m_currentWindow = ws.activeWindow();
    }
    if (!m_currentWindow) {
        if (AppPtr app = ws.frontmostApp())
            m_currentWindow = app->mainWindow();
    }
    if (!m_currentWindow) {
        std::vector<WindowPtr> windows = ws.allWindows();
        if (!windows.empty())
            m_currentWindow = windows.front();
    }
    return m_currentWindow;
}

void WindowManager::applyAction(WindowAction action, PlacementDone done) {
    const std::string name(WindowActions::rawValue(action));
    traceLazy([&] { return name + " clicked!"; });
    m_deps.usage.recordEvent(kChangeWindowEvent, {{kPositionProperty, name}});
    if (!m_windowSystemReady)
        return finish(done, Error{"the window system is not ready"});
    const WindowPtr window = resolveCurrentWindow();
    if (!window)
        return finish(done, Error{"there is no window to move"});
    if (const std::optional<Error> leftAlone = leftAloneError(*window))
        return finish(done, *leftAlone);
    switch (action) {
    case WindowAction::restore:
        restoreWindow(window, std::move(done));
        break;
    case WindowAction::nextScreen:
        moveToNeighbourScreen(window, 1, std::move(done));
        break;
    case WindowAction::previousScreen:
        moveToNeighbourScreen(window, -1, std::move(done));
        break;
    }
}

void WindowManager::applyZone(const ZoneRequest& request, PlacementDone done) {
    traceLazy([&] { return request.name() + " clicked!"; });
    const Expected<WindowPtr> resolved = windowAndScreenToPlace();
    if (!resolved)
        return finish(done, resolved.error());
    const WindowPtr window = resolved.value();
    if (const std::optional<Error> leftAlone = leftAloneError(*window))
        return finish(done, *leftAlone);
    const ZoneLayout& layout = zoneLayoutOf(*m_currentScreen);
    const Rect visible = m_currentScreen->visibleFrame();
    const double offset = windowSpaceOffset();
    const double gap = windowGap();
    const Rect current = window->frame();
    const Expected<std::size_t> zone = request.zoneOn(
        layout, visible, gap, {current.x, current.y - offset, current.width, current.height});
    if (!zone)
        return finish(done, zone.error());
    const Rect r = ZoneGeometry::frame(layout.zones()[zone.value()], visible, gap);
    const Rect frame{r.x, r.y + offset, r.width, r.height};
    traceLazy([&] {
        return "screen: " + m_currentScreen->description() + ", layout: " + layout.name() +
               ", zone " + std::to_string(zone.value() + 1) + ", rect: " + frame.description();
    });
    requestFrame(window, frame, PlacementMemory::Placement{std::nullopt, 0, frame}, std::move(done),
                 ZoneMemory::Placement{m_currentScreen->identity(),
                                       layout.name(),
                                       {zone.value()},
                                       layout.zones()[zone.value()],
                                       {}});
}

void WindowManager::resnapZones(const std::vector<ScreenPtr>& screens, bool monitorsChanged) {
    const double offset = windowSpaceOffset();
    const double gap = windowGap();
    for (const ScreenPtr& screen : screens) {
        const ZoneLayout& layout = zoneLayoutOf(*screen);
        if (layout.usesTargets())
            continue;
        if (monitorsChanged)
            m_zoneMemory.monitorChanged(screen->identity());
        for (const ZoneMemory::Resnap& back :
             m_zoneMemory.resnap(screen->identity(), layout.name(), screen->visibleFrame(), gap)) {
            const Rect frame{back.frame.x, back.frame.y + offset, back.frame.width,
                             back.frame.height};
            traceLazy([&] {
                return "back to its zone on " + screen->description() + ": " +
                       back.window->title() + " " + frame.description();
            });
            requestFrame(back.window, frame, PlacementMemory::Placement{std::nullopt, 0, frame}, {},
                         m_zoneMemory.placement(*back.window));
        }
    }
}

void WindowManager::putBackAfterDesktopMove(const WindowPtr& window, const Rect& frame) {
    // Checked in this order so that most frame changes cost nothing here.
    if (!m_zoneMemory.awaitsDesktopMove(*window) || m_mouseMonitor ||
        m_deps.pointer.isLeftButtonDown())
        return;
    const std::optional<ZoneMemory::Placement> placement = m_zoneMemory.placement(*window);
    if (!placement)
        return;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens()) {
        if (screen->identity() != placement->monitor)
            continue;
        const double offset = windowSpaceOffset();
        const Rect windowFrame{frame.x, frame.y - offset, frame.width, frame.height};
        const std::optional<Rect> back =
            m_zoneMemory.movedByDesktop(*window, windowFrame, zoneLayoutOf(*screen).name(),
                                        screen->visibleFrame(), windowGap());
        if (!back)
            return;
        const Rect request{back->x, back->y + offset, back->width, back->height};
        traceLazy([&] {
            return "back to its zone after the desktop moved it on " + screen->description() +
                   ": " + window->title() + " " + request.description();
        });
        requestFrame(window, request, PlacementMemory::Placement{std::nullopt, 0, request}, {},
                     placement);
        return;
    }
}

ScreenPtr WindowManager::screenOfCurrentWindow() {
    if (!m_windowSystemReady)
        return nullptr;
    const WindowPtr window = resolveCurrentWindow();
    return window ? screenOfWindow(*window) : nullptr;
}

const ZoneLayout& WindowManager::zoneLayoutOf(const ScreenRef& screen) const {
    const LayoutLibrary* library = m_zoneLayouts ? m_zoneLayouts() : nullptr;
    if (!library)
        return m_classicOnly.classic();
    const std::vector<ScreenPtr> screens = m_deps.windowSystem.screens();
    std::vector<MonitorIdentity> present;
    std::optional<std::size_t> index;
    for (const ScreenPtr& each : screens) {
        if (!index && each->sameScreen(screen))
            index = present.size();
        present.push_back(each->identity());
    }
    if (!index)
        return library->classic();
    return library->layoutFor(present, *index);
}

void WindowManager::restoreWindow(const WindowPtr& window, PlacementDone done) {
    const std::optional<Rect> frame = m_memory.frameToRestore(*window);
    if (!frame) {
        traceLazy([&] { return "nothing to restore for " + window->title(); });
        return finish(done, Error{"Paneforge has not placed this window"});
    }
    requestFrame(window, *frame, std::nullopt, std::move(done));
}

void WindowManager::moveToNeighbourScreen(const WindowPtr& window, int step, PlacementDone done) {
    const ScreenPtr from = screenOfWindow(*window);
    if (!from)
        return finish(done, Error{"the window is on no screen"});
    const std::vector<ScreenPtr> screens = m_deps.windowSystem.screens();
    const std::vector<Rect> frames = framesOf(screens);
    std::size_t fromIndex = 0;
    while (fromIndex < screens.size() && !screens[fromIndex]->sameScreen(*from))
        ++fromIndex;
    if (screens.size() < 2 || fromIndex == screens.size())
        return finish(done, Error{"there is no other monitor"});
    const ScreenPtr to = screens[TargetGeometry::neighbourScreen(frames, fromIndex, step)];
    m_currentScreen = to;
    // A window on a target stays on it (a left half stays a left half, at its cycled size).
    if (auto placement = m_memory.placementAt(*window, window->frame());
        placement && placement->target) {
        placeWindow(window, *placement->target, to, placement->sizeStep, std::move(done));
        return;
    }
    m_memory.rememberBeforePlacing(window, window->frame());
    const double offset = windowSpaceOffset();
    Rect inScreenSpace = window->frame();
    inScreenSpace.y -= offset;
    const Rect moved =
        TargetGeometry::transferFrame(inScreenSpace, from->visibleFrame(), to->visibleFrame());
    requestFrame(window, {moved.x, moved.y + offset, moved.width, moved.height}, std::nullopt,
                 std::move(done));
}

std::vector<RunningApplication> WindowManager::runningApplications() const {
    std::vector<RunningApplication> running;
    if (!m_windowSystemReady)
        return running;
    for (const WindowPtr& window : m_deps.windowSystem.allWindows()) {
        const std::optional<std::string> identifier = window->applicationId();
        if (!identifier || identifier->empty())
            continue;
        const bool known = std::any_of(running.begin(), running.end(), [&](const auto& app) {
            return app.identifier == *identifier;
        });
        if (!known)
            running.push_back({*identifier, window->title()});
    }
    std::sort(running.begin(), running.end(),
              [](const auto& a, const auto& b) { return a.identifier < b.identifier; });
    return running;
}

Rect WindowManager::placedFrame(WindowTargetPosition target, const Rect& visible,
                                std::size_t sizeStep) const {
    const Rect r =
        TargetGeometry::cyclesSize(target)
            ? TargetGeometry::targetFrame(target, visible, TargetGeometry::cycleFraction(sizeStep))
            : TargetGeometry::targetFrame(target, visible);
    return TargetGeometry::withGap(r, visible, windowGap());
}

std::vector<WindowManager::PlannedPlacement> WindowManager::plannedPlacements() {
    std::vector<PlannedPlacement> plan;
    const double offset = windowSpaceOffset();
    const auto toWindowSpace = [offset](const Rect& r) {
        return Rect{r.x, r.y + offset, r.width, r.height};
    };
    const bool cycles = cycleSizesOnRepeat();
    for (const ScreenPtr& screen : m_deps.windowSystem.screens()) {
        const Rect visible = screen->visibleFrame();
        for (WindowTargetPosition target : TargetPositions::all()) {
            if (target == WindowTargetPosition::unknown)
                break;
            if (target == WindowTargetPosition::tileAll)
                continue;
            PlannedPlacement placement{
                target, screen, toWindowSpace(placedFrame(target, visible, 0)), {}};
            if (cycles && TargetGeometry::cyclesSize(target))
                for (std::size_t step = 0; step < TargetGeometry::kCycleLength; ++step)
                    placement.waitFrames.push_back(
                        toWindowSpace(placedFrame(target, visible, step)));
            plan.push_back(std::move(placement));
        }
    }
    return plan;
}

std::vector<WindowPtr> WindowManager::windowsLeftAlone() const {
    std::vector<WindowPtr> leftAlone;
    for (const WindowPtr& window : m_deps.windowSystem.allWindows())
        if (isExcluded(*window))
            leftAlone.push_back(window);
    return leftAlone;
}

void WindowManager::placeWindow(const WindowPtr& window, WindowTargetPosition target,
                                const ScreenPtr& screen, std::size_t sizeStep, PlacementDone done) {
    const Rect visible = screen->visibleFrame();
    const Rect r = placedFrame(target, visible, sizeStep);
    const double offset = windowSpaceOffset();
    const Rect request{r.x, r.y + offset, r.width, r.height};
    traceLazy([&] {
        return "screen: " + screen->description() + ", rect: " + request.description() +
               ", position: (" + number(r.x) + ", " + number(visible.maxY() - r.maxY()) + ")";
    });
    requestFrame(window, request, PlacementMemory::Placement{target, sizeStep, request},
                 std::move(done));
}

void WindowManager::requestFrame(const WindowPtr& window, const Rect& request,
                                 std::optional<PlacementMemory::Placement> placement,
                                 PlacementDone done, std::optional<ZoneMemory::Placement> zone) {
    if (!zone)
        m_zoneMemory.left(*window);
    if (placement) {
        m_memory.rememberBeforePlacing(window, window->frame());
        m_memory.placed(*window, *placement);
    } else {
        m_memory.unplaced(*window);
    }
    m_isManipulating = true;
    std::weak_ptr<bool> alive = m_alive;
    window->setFrame(request, [this, alive, window, done = std::move(done),
                               zone = std::move(zone)](Expected<Rect> result) mutable {
        if (alive.expired())
            return finish(done, Error{"Paneforge is ending"});
        m_isManipulating = false;
        if (result)
            m_memory.settled(*window, result.value());
        if (result && zone) {
            zone->frame = result.value();
            m_zoneMemory.placed(window, std::move(*zone));
        }
        traceLazy([&] {
            if (result)
                return "done with " + window->title() + ", valid: " + boolText(window->isValid()) +
                       ", newValue: " + result.value().description();
            return "failed to change window frame: " + window->title() +
                   ", valid: " + boolText(window->isValid()) +
                   ", error: " + result.error().description;
        });
        finish(done, result ? Expected<Done>(Done{}) : Expected<Done>(result.error()));
    });
}

void WindowManager::tileAllWindows(PlacementDone done) {
    m_deps.usage.recordEvent(kChangeWindowEvent, {{kPositionProperty, "tileAll"}});
    if (!m_windowSystemReady)
        return finish(done, Error{"the window system is not ready"});

    WindowSystem& ws = m_deps.windowSystem;
    const std::vector<ScreenPtr> screens = ws.screens();
    const std::vector<WindowPtr> windows = ws.allWindows();
    // Every list is built before any window moves.
    std::vector<std::vector<WindowPtr>> perScreen(screens.size());
    const ExcludedApplications excluded(m_deps.settings);
    for (const WindowPtr& window : windows) {
        if (auto identifier = window->applicationId(); identifier && excluded.contains(*identifier))
            continue;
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

    // Done once the last window reports its frame; the first failure is the one told.
    struct Progress {
        std::size_t pending = 0;
        std::optional<Error> failure;
        PlacementDone done;
    };
    auto progress = std::make_shared<Progress>();
    progress->done = std::move(done);
    std::weak_ptr<bool> alive = m_alive;
    const double gap = windowGap();
    std::vector<std::vector<WindowPtr>> lists(screens.size());
    for (std::size_t s = 0; s < screens.size(); ++s) {
        for (const WindowPtr& window : perScreen[s])
            if (!window->isMinimized())
                lists[s].push_back(window);
        progress->pending += lists[s].size();
    }
    if (progress->pending == 0)
        return finish(progress->done, Done{});
    for (std::size_t s = 0; s < screens.size(); ++s) {
        const std::vector<WindowPtr>& list = lists[s];
        if (list.empty())
            continue;
        const Rect frame = screens[s]->frame();
        for (std::size_t k = 0; k < list.size(); ++k) {
            const Rect cell = TargetGeometry::withGap(
                TargetGeometry::tileCell(frame, list.size(), k), frame, gap);
            const double offset = windowSpaceOffset();
            const WindowPtr& window = list[k];
            const Rect request{cell.x, cell.y + offset, cell.width, cell.height};
            m_memory.rememberBeforePlacing(window, window->frame());
            m_memory.placed(*window, {std::nullopt, 0, request});
            m_isManipulating = true;
            window->setFrame(request, [this, alive, window, progress](Expected<Rect> result) {
                if (!result && !progress->failure)
                    progress->failure = result.error();
                if (--progress->pending == 0)
                    finish(progress->done, progress->failure ? Expected<Done>(*progress->failure)
                                                             : Expected<Done>(Done{}));
                if (alive.expired())
                    return;
                m_isManipulating = false;
                if (result)
                    m_memory.settled(*window, result.value());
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

bool WindowManager::snapBackIntoZones() const {
    return m_deps.settings.flagDefaultOn(SettingsKeys::snapBackIntoZones);
}

bool WindowManager::restoreSizeOnDragAway() const {
    return m_deps.settings.flagDefaultOn(SettingsKeys::restoreSizeOnDragAway);
}

bool WindowManager::cycleSizesOnRepeat() const {
    return m_deps.settings.boolForKey(SettingsKeys::cycleSizesOnRepeat);
}

double WindowManager::windowGap() const {
    const std::int64_t gap =
        m_deps.settings.integerForKey(SettingsKeys::windowGap.name).value_or(0);
    // A hand-edited file may hold anything; the preferences offer 0 to 64.
    return std::clamp(static_cast<double>(gap), 0.0, TargetGeometry::kMaxGap);
}

bool WindowManager::isExcluded(const WindowRef& window) const {
    const std::optional<std::string> identifier = window.applicationId();
    return identifier && ExcludedApplications(m_deps.settings).contains(*identifier);
}

void WindowManager::onWindowFrameChanged(const WindowFrameChangedEvent& event) {
    traceLazy([&] {
        return "frame changed: " + event.newFrame.description() +
               ", external = " + boolText(event.external);
    });
    // Our own request settling (a window manager may adjust a frame after the read-back).
    if (!event.external && event.window) {
        m_memory.settled(*event.window, event.newFrame);
        m_zoneMemory.settled(*event.window, event.newFrame);
    }
    if (m_isManipulating)
        return;
    if (event.external && event.window)
        putBackAfterDesktopMove(event.window, event.newFrame);
    if (event.oldFrame.width != event.newFrame.width ||
        event.oldFrame.height != event.newFrame.height) {
        // The dragged window resized mid-drag (the window manager's own tiling at an edge): the
        // target stays the one computed before, also at the release.
        if (m_mouseMonitor && event.window == m_currentWindow)
            m_dragResized = true;
        return;
    }
    if (!event.external)
        return;
    // A drag starts only under a held button. Window managers also move windows at constant
    // size on their own (placing a new window, moving windows off a monitor that went away), and
    // other programs do; taken for a drag, such a move would leave the release monitor armed and
    // the user's next click anywhere would snap that window.
    const bool dragStarts = !m_mouseMonitor;
    if (dragStarts) {
        if (!m_deps.pointer.isLeftButtonDown())
            return;
        if (event.window && isExcluded(*event.window))
            return;
        // The user drags it: the zone it was on is no longer its place.
        if (event.window)
            m_zoneMemory.left(*event.window);
        m_dragFromPlacement =
            event.window && m_memory.placementAt(*event.window, event.oldFrame).has_value();
    }
    if (dragStarts)
        beginZoneDrag();
    const Point pointer = pointerDuringDrag(event.newFrame, event.oldFrame, dragStarts);
    if (aimAtZones(pointer, dragStarts ? ZoneAim::start : ZoneAim::follow)) {
        if (dragStarts)
            m_dragResized = false;
        m_currentWindow = event.window;
        startMouseMonitor();
        return;
    }
    const WindowTargetPosition target = targetAt(pointer);
    const std::optional<WindowTargetPosition> previous = m_currentWindowTargetPosition;
    m_currentWindowTargetPosition = target;
    // The target of the last drop stays stored, but the preview of that drop is long gone: a new
    // drag shows its first target even when it is the same one (a quick flick back to the edge
    // the window came from would otherwise snap without any preview).
    if (dragStarts)
        m_dragResized = false;
    if (dragStarts || !previous || *previous != target)
        updateOverlay();
    m_currentWindow = event.window;
    startMouseMonitor();
}

Point WindowManager::pointerDuringDrag(const Rect& frame, const Rect& dragStartFrame,
                                       bool dragStarts) {
    if (!m_deps.pointer.readsByRoundTrip())
        return m_deps.pointer.pointerLocation();
    if (dragStarts) {
        m_dragPointer.start(dragStartFrame);
        const double offset = windowSpaceOffset();
        m_dragEdges.clear();
        for (const ScreenPtr& screen : m_deps.windowSystem.screens())
            for (Rect area : {screen->frame(), screen->visibleFrame()}) {
                area.y += offset;
                m_dragEdges.push_back(area);
            }
    }
    const std::optional<Point> derived = m_dragPointer.at(frame);
    const bool alongEdge = DragPointer::runsAlongEdge(frame, m_dragEdges);
    if (derived && !alongEdge && !m_dragPointer.freshReadingPays() &&
        !answerMayChangeNear(*derived, m_dragPointer.reach()))
        return *derived;
    const Point pointer = m_deps.pointer.pointerLocation();
    m_dragPointer.read(pointer, frame, alongEdge);
    return pointer;
}

bool WindowManager::answerMayChangeNear(Point p, Point reach) {
    if (m_zoneDrag) {
        if (m_zoneDrag->hasEdgeNear(p, reach))
            return true;
        // Well inside a zoned monitor, its zones alone decide.
        if (m_zoneDrag->zonedMonitorAt(p))
            return false;
    }
    // The pointer never leaves the monitors: a point outside them all is no pointer's.
    bool onAMonitor = false;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens()) {
        const Rect f = screen->frame();
        if (f.hasEdgeNear(p, reach))
            return true;
        if (!f.containsHalfOpen(p))
            continue;
        onAMonitor = true;
        if (DropZones::hasEdgeNear({(p.x - f.x) / f.width * 100, (p.y - f.y) / f.height * 100},
                                   {reach.x / f.width * 100, reach.y / f.height * 100}))
            return true;
    }
    return !onAMonitor;
}

void WindowManager::followModifiers(bool on) {
    if (on == m_followingModifiers)
        return;
    m_followingModifiers = on;
    m_deps.pointer.followModifiers(on);
}

WindowTargetPosition WindowManager::targetUnderPointer() {
    return targetAt(m_deps.pointer.pointerLocation());
}

WindowTargetPosition WindowManager::targetAt(Point p) {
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
    const Rect r = placedFrame(target, m_currentScreen->visibleFrame(), 0);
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
        // The target of the last frame change may be stale: the pointer can move on while the
        // window stays put (edge resistance, a window held below a panel). The release counts
        // where it happens, unless the window was resized since.
        if (!m_dragResized) {
            const Point pointer = m_deps.pointer.pointerLocation();
            if (!aimAtZones(pointer, ZoneAim::release))
                m_currentWindowTargetPosition = targetAt(pointer);
        }
        applyDropTarget();
        m_zoneDrag.reset();
        followModifiers(false);
    });
}

void WindowManager::stopMouseMonitor() {
    m_mouseMonitor.reset();
}

void WindowManager::applyDropTarget() {
    if (!m_currentWindow || !m_currentScreen)
        return;
    if (m_zoneDrag && m_zoneDrag->isOverZones()) {
        if (const std::optional<ZoneDrag::Drop> drop = m_zoneDrag->drop())
            placeOnZones(*drop);
        else if (!restoreAtDrop())
            traceLazy([&] {
                return std::string("drop over zones places nothing: ") +
                       (m_zoneDrag->isShowing() ? "no zone under the pointer"
                                                : "the zones were not showing");
            });
        return;
    }
    const bool inZone =
        m_currentWindowTargetPosition &&
        *m_currentWindowTargetPosition != WindowTargetPosition::unknown &&
        !(*m_currentWindowTargetPosition == WindowTargetPosition::center && !autoCenterWindow());
    if (!inZone) {
        restoreAtDrop();
        return;
    }
    placeWindow(m_currentWindow, *m_currentWindowTargetPosition, m_currentScreen);
}

// A placed window dragged away and dropped where no zone applies gets its own size back, as
// the big desktops do, around the pointer.
bool WindowManager::restoreAtDrop() {
    // A window the window manager resized during the drag (its own edge tiling) is left to it.
    if (!m_dragFromPlacement || m_dragResized)
        return false;
    m_dragFromPlacement = false;
    const WindowPtr window = m_currentWindow;
    const std::optional<Rect> remembered = m_memory.frameToRestore(*window);
    if (!remembered || !restoreSizeOnDragAway())
        return false;
    const Rect dropped = window->frame();
    Point pointer = m_deps.pointer.pointerLocation();
    pointer.y += windowSpaceOffset();
    const Rect request =
        TargetGeometry::restoredAround(dropped, pointer, remembered->width, remembered->height);
    traceLazy(
        [&] { return "restore after drag: " + window->title() + " to " + request.description(); });
    requestFrame(window, request, std::nullopt);
    return true;
}

void WindowManager::beginZoneDrag() {
    m_zoneDrag.reset();
    followModifiers(false);
    m_dragScreens.clear();
    m_dragLayoutNames.clear();
    const LayoutLibrary* library = m_zoneLayouts ? m_zoneLayouts() : nullptr;
    if (!library)
        return;
    m_dragScreens = m_deps.windowSystem.screens();
    std::vector<MonitorIdentity> present;
    present.reserve(m_dragScreens.size());
    for (const ScreenPtr& screen : m_dragScreens)
        present.push_back(screen->identity());
    std::vector<ZoneDrag::Monitor> monitors;
    monitors.reserve(m_dragScreens.size());
    bool anyZones = false;
    for (std::size_t i = 0; i < m_dragScreens.size(); ++i) {
        const ZoneLayout& layout = library->layoutFor(present, i);
        m_dragLayoutNames.push_back(layout.name());
        const bool zoned = !layout.usesTargets() && !layout.zones().empty();
        anyZones = anyZones || zoned;
        monitors.push_back({m_dragScreens[i]->frame(), m_dragScreens[i]->visibleFrame(),
                            zoned ? layout.zones() : std::vector<Rect>{}});
    }
    if (!anyZones)
        return;
    followModifiers(true);
    m_zoneDrag.emplace(
        std::move(monitors),
        ZoneDrag::Options{m_deps.settings.boolForKey(SettingsKeys::showZonesOnEveryDrag),
                          windowGap()});
}

bool WindowManager::aimAtZones(Point pointer, ZoneAim aim) {
    if (!m_zoneDrag)
        return false;
    const bool wasOverZones = m_zoneDrag->isOverZones();
    const std::optional<std::size_t> monitor = m_zoneDrag->zonedMonitorAt(pointer);
    // The modifiers are asked only over zones: the targets do not read them.
    const bool changed = m_zoneDrag->follow(pointer, monitor ? m_deps.pointer.dragModifiers()
                                                             : std::optional<DragModifiers>());
    if (!monitor) {
        if (wasOverZones) {
            // Back over a Classic monitor: its target is shown anew, even the one shown before.
            if (m_overlayWindow)
                m_overlayWindow->close();
            m_currentWindowTargetPosition.reset();
        }
        return false;
    }
    m_currentScreen = m_dragScreens[*monitor];
    m_currentWindowTargetPosition = WindowTargetPosition::unknown;
    // The release has closed the preview already; the drop needs none.
    if (aim == ZoneAim::start || (changed && aim == ZoneAim::follow))
        showZonePreview();
    return true;
}

void WindowManager::showZonePreview() {
    if (!displayOverlayWindow())
        return;
    if (!m_zoneDrag->isShowing()) {
        if (m_overlayWindow)
            m_overlayWindow->close();
        return;
    }
    if (!m_overlayWindow && m_deps.overlayFactory)
        m_overlayWindow = m_deps.overlayFactory();
    if (m_overlayWindow)
        m_overlayWindow->showZones(m_zoneDrag->preview());
}

void WindowManager::placeOnZones(const ZoneDrag::Drop& drop) {
    const ScreenPtr& screen = m_dragScreens[drop.monitor];
    const double offset = windowSpaceOffset();
    const Rect frame{drop.frame.x, drop.frame.y + offset, drop.frame.width, drop.frame.height};
    std::vector<std::size_t> zones = drop.zones;
    std::sort(zones.begin(), zones.end());
    traceLazy([&] {
        std::string numbers;
        for (std::size_t zone : zones)
            numbers += (numbers.empty() ? "" : "+") + std::to_string(zone + 1);
        return "drop on " + screen->description() + ", layout: " + m_dragLayoutNames[drop.monitor] +
               ", zone " + numbers + ", rect: " + frame.description();
    });
    requestFrame(m_currentWindow, frame, PlacementMemory::Placement{std::nullopt, 0, frame}, {},
                 ZoneMemory::Placement{screen->identity(),
                                       m_dragLayoutNames[drop.monitor],
                                       std::move(zones),
                                       drop.fraction,
                                       {}});
}
