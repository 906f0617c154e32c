// AgentWindowSystem: the agent's events become Paneforge's six events; our own frame requests
// are recognised by their request number, never guessed from timing.
#include "bridge/AgentWindowSystem.h"

#include "bridge/AgentAppRef.h"
#include "bridge/AgentScreenRef.h"
#include "bridge/AgentWindowRef.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeMessageReader.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"
#include "logic/placement/DropZoneCells.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/ZoneCells.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace {

using BridgeJson::jsonFrom;
using Reader = BridgeMessageReader;

// The first error among parts read from one event, if any.
template <typename... T> std::optional<Error> firstError(const Expected<T>&... parts) {
    std::optional<Error> error;
    ((error = error ? error : (parts ? std::nullopt : std::optional<Error>(parts.error()))), ...);
    return error;
}

// Start-up's failure when no agent came: the fatal line names the layer before it.
constexpr const char* kAgentDidNotAnswer = "the agent inside the compositor did not answer";

// How long Paneforge waits for a frameSet: the agent's own limit, which its hello announces, and
// a margin for the bus, so that the agent always answers first. Without an announced limit (an
// older agent), or with one beyond reason, the default.
constexpr int kDefaultAgentFrameTimeoutMs = 1000;
constexpr int kLongestAgentFrameTimeoutMs = 30000;
constexpr int kRequestMarginMs = 2000;

int requestTimeoutFor(const QJsonObject& hello) {
    const QJsonValue announced = hello.value(QStringLiteral("frameTimeoutMs"));
    const double value = announced.toDouble(-1);
    if (!announced.isDouble() || value < 0 || value > kLongestAgentFrameTimeoutMs)
        return kDefaultAgentFrameTimeoutMs + kRequestMarginMs;
    return static_cast<int>(value) + kRequestMarginMs;
}

} // namespace

AgentWindowSystem::AgentWindowSystem(BridgeService& bridge, std::string layerName,
                                     std::string traceTag, const TraceLog& trace)
    : m_bridge(bridge)
    , m_layerName(std::move(layerName))
    , m_traceTag(std::move(traceTag))
    , m_trace(trace) {}

AgentWindowSystem::~AgentWindowSystem() = default;

void AgentWindowSystem::start(std::function<void(Expected<Done>)> completion) {
    m_startCompletion = std::move(completion);
    QTimer::singleShot(m_startTimeoutMs, this, [this] {
        if (m_started || !m_startCompletion)
            return;
        auto completion = std::move(m_startCompletion);
        m_startCompletion = nullptr;
        completion(Error{kAgentDidNotAnswer});
    });
}

void AgentWindowSystem::failStart() {
    m_startTimeoutMs = 0;
    if (m_started || !m_startCompletion)
        return;
    auto completion = std::move(m_startCompletion);
    m_startCompletion = nullptr;
    completion(Error{kAgentDidNotAnswer});
}

std::vector<ScreenPtr> AgentWindowSystem::screens() const {
    std::vector<ScreenPtr> result;
    for (const AgentScreen& screen : m_screens)
        result.push_back(std::make_shared<AgentScreenRef>(*this, screen.name));
    return result;
}

std::vector<WindowPtr> AgentWindowSystem::allWindows() const {
    std::vector<WindowPtr> result;
    result.reserve(m_windows.size());
    m_windows.forEachInAgentOrder([&](const std::shared_ptr<AgentWindowState>& window) {
        result.push_back(
            std::make_shared<AgentWindowRef>(const_cast<AgentWindowSystem&>(*this), window));
    });
    return result;
}

AppPtr AgentWindowSystem::frontmostApp() const {
    if (!m_active)
        return nullptr;
    return appFor(windowWithId(*m_active));
}

void AgentWindowSystem::onWindowCreated(Handler<WindowCreatedEvent> handler) {
    m_created = std::move(handler);
}
void AgentWindowSystem::onWindowDestroyed(Handler<WindowDestroyedEvent> handler) {
    m_destroyed = std::move(handler);
}
void AgentWindowSystem::onWindowFrameChanged(Handler<WindowFrameChangedEvent> handler) {
    m_frameChanged = std::move(handler);
}
void AgentWindowSystem::onMainWindowChanged(Handler<MainWindowChangedEvent> handler) {
    m_mainWindowChanged = std::move(handler);
}
void AgentWindowSystem::onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> handler) {
    m_frontmostChanged = std::move(handler);
}
void AgentWindowSystem::onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> handler) {
    m_screenLayoutChanged = std::move(handler);
}

std::optional<AgentScreen> AgentWindowSystem::screenNamed(const std::string& name) const {
    for (const AgentScreen& screen : m_screens)
        if (screen.name == name)
            return screen;
    return std::nullopt;
}

std::string AgentWindowSystem::appKeyOf(const AgentWindowState& state) const {
    return state.pid > 0 ? "pid:" + std::to_string(state.pid) : "app:" + state.app;
}

AppPtr AgentWindowSystem::appFor(const std::shared_ptr<AgentWindowState>& state) const {
    if (!state)
        return nullptr;
    return std::make_shared<AgentAppRef>(*this, appKeyOf(*state), state->app);
}

WindowPtr AgentWindowSystem::refFor(const std::shared_ptr<AgentWindowState>& state) {
    if (!state)
        return nullptr;
    return std::make_shared<AgentWindowRef>(*this, state);
}

WindowPtr AgentWindowSystem::mainWindowOf(const std::string& appKey) const {
    const auto ofApp = [&](const AgentWindowState& window) { return appKeyOf(window) == appKey; };
    std::shared_ptr<AgentWindowState> window = m_windows.mostRecentlyActive(ofApp);
    // Never active yet: its first window.
    if (!window)
        window = m_windows.firstInAgentOrder(ofApp);
    if (!window)
        return nullptr;
    return std::make_shared<AgentWindowRef>(const_cast<AgentWindowSystem&>(*this), window);
}

void AgentWindowSystem::agentArrived(const QJsonObject& hello) {
    // Whatever a previous agent said is void: its windows' ids mean nothing to the new one.
    agentLost();
    const QJsonArray capabilities = hello.value(QStringLiteral("capabilities")).toArray();
    m_agentMovesEarly = capabilities.contains(QJsonValue(QStringLiteral("plan")));
    m_agentShowsZones = capabilities.contains(QJsonValue(QStringLiteral("zones")));
    m_requestTimeoutMs = requestTimeoutFor(hello);
    if (m_agentReady)
        m_agentReady();
}

void AgentWindowSystem::agentLost() {
    for (auto& [request, pending] : m_pending)
        if (pending.completion)
            pending.completion(Error{"the agent went away"});
    m_pending.clear();
    m_earlyMove.reset();
    m_earlyRequests.clear();
    const std::vector<std::shared_ptr<AgentWindowState>> windows = m_windows.takeAll();
    m_active.reset();
    for (const auto& window : windows) {
        window->valid = false;
        window->pendingRequests = 0;
        if (m_started && m_destroyed)
            m_destroyed(WindowDestroyedEvent{true, refFor(window)});
    }
    if (m_movingId)
        endMoveOfGoneWindow();
}

void AgentWindowSystem::endMoveOfGoneWindow() {
    m_trace.write(m_traceTag + ": window " + *m_movingId + " went during its move: the move ends");
    m_movingId.reset();
    if (m_moveFinished)
        m_moveFinished();
}

void AgentWindowSystem::refuse(const std::string& what, const Error& error) const {
    m_trace.write(m_traceTag + ": refused " + what + ": " + error.description);
}

void AgentWindowSystem::refuseEvent(const std::string& name, const Error& error) const {
    refuse("the agent's " + name + " event", error);
}

Expected<std::vector<AgentScreen>> AgentWindowSystem::readScreens(const QJsonObject& event) const {
    const Expected<QJsonArray> list = Reader::list(event, "screens", BridgeProtocol::kMaxScreens);
    if (!list)
        return list.error();
    std::vector<AgentScreen> screens;
    for (qsizetype i = 0; i < list.value().size(); ++i) {
        Expected<AgentScreen> screen = Reader::screen(list.value().at(i));
        if (screen)
            screens.push_back(std::move(screen.value()));
        else
            refuse("screen " + std::to_string(i) + " of the agent's list", screen.error());
    }
    return screens;
}

namespace {

bool sameIdentity(const AgentScreen& a, const AgentScreen& b) {
    return a.connector == b.connector && a.make == b.make && a.model == b.model &&
           a.serial == b.serial;
}

} // namespace

void AgentWindowSystem::setOutputIdentities(OutputIdentities identities) {
    m_outputIdentities = std::move(identities);
}

void AgentWindowSystem::outputIdentitiesChanged() {
    if (m_outputIdentities && !m_reportedScreens.empty())
        setScreens(m_reportedScreens);
}

void AgentWindowSystem::nameOutputs(std::vector<AgentScreen>& screens) const {
    std::vector<RootBox> frames;
    for (const AgentScreen& screen : screens)
        frames.push_back(screen.frame);
    const std::optional<std::vector<MonitorIdentity>> identities = m_outputIdentities(frames);
    if (!identities || identities->size() != screens.size()) {
        m_trace.write(m_traceTag +
                      ": the agent's outputs and the compositor's differ for now: outputs are "
                      "known by their index until they agree");
        return;
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        screens[i].connector = (*identities)[i].connector;
        screens[i].make = (*identities)[i].make;
        screens[i].model = (*identities)[i].model;
        screens[i].serial = (*identities)[i].serial;
    }
}

void AgentWindowSystem::setScreens(std::vector<AgentScreen> screens) {
    if (m_outputIdentities)
        m_reportedScreens = screens;
    std::vector<AgentScreen> updated;
    for (AgentScreen& screen : screens) {
        if (screen.frame.width <= 0 || screen.frame.height <= 0)
            continue;
        updated.push_back(std::move(screen));
    }
    if (updated.empty())
        return; // an agent in the middle of an output change; keep what was known
    if (m_outputIdentities)
        nameOutputs(updated);
    const std::vector<AgentScreen> previous = m_screens;
    m_screens = std::move(updated);
    std::vector<RootMonitor> monitors;
    long right = 0, bottom = 0;
    for (const AgentScreen& screen : m_screens) {
        monitors.push_back(RootMonitor{screen.name, screen.frame});
        right = std::max(right, screen.frame.x + screen.frame.width);
        bottom = std::max(bottom, screen.frame.y + screen.frame.height);
    }
    m_geometry = RootGeometry(std::move(monitors), right, bottom);
    if (!std::equal(previous.begin(), previous.end(), m_screens.begin(), m_screens.end(),
                    [](const AgentScreen& a, const AgentScreen& b) {
                        return a.name == b.name && a.frame == b.frame && a.workArea == b.workArea;
                    }))
        planNeeded();

    if (!m_started || !m_screenLayoutChanged)
        return;
    ScreenLayoutChangedEvent event;
    bool anyChange = false;
    for (const AgentScreen& screen : m_screens) {
        const auto old = std::find_if(previous.begin(), previous.end(),
                                      [&](const AgentScreen& s) { return s.name == screen.name; });
        auto ref = std::make_shared<AgentScreenRef>(*this, screen.name);
        if (old == previous.end()) {
            event.added.push_back(ref);
            anyChange = true;
        } else if (!(old->frame == screen.frame) || !(old->workArea == screen.workArea) ||
                   !sameIdentity(*old, screen)) {
            // A monitor named only now (GNOME asks mutter after the change) is a monitor whose
            // layout may differ from what was assumed.
            event.changed.push_back(ref);
            anyChange = true;
        } else {
            event.unchanged.push_back(ref);
        }
    }
    for (const AgentScreen& old : previous)
        if (!screenNamed(old.name)) {
            event.removed.push_back(std::make_shared<AgentScreenRef>(*this, old.name));
            anyChange = true;
        }
    if (anyChange)
        m_screenLayoutChanged(event);
}

std::shared_ptr<AgentWindowState> AgentWindowSystem::upsertWindow(AgentWindowReport window) {
    const std::shared_ptr<AgentWindowState> state = m_windows.findOrAdd(window.id).first;
    state->id = std::move(window.id);
    state->title = std::move(window.title);
    state->app = std::move(window.app);
    state->pid = window.pid;
    state->minimized = window.minimized;
    if (window.frame)
        state->frame = *window.frame;
    return state;
}

void AgentWindowSystem::addWindow(AgentWindowReport window, bool announce) {
    // Paneforge's own windows (preferences, guide) are never placed or tiled.
    if (window.pid == QCoreApplication::applicationPid())
        return;
    const bool known = m_windows.contains(window.id);
    auto state = upsertWindow(std::move(window));
    if (!known && announce && m_started && m_created)
        m_created(WindowCreatedEvent{true, refFor(state)});
}

void AgentWindowSystem::removeWindows(const std::unordered_set<std::string>& ids) {
    // Every one is out of the table before the first is announced: a handler sees none of them.
    const std::vector<std::shared_ptr<AgentWindowState>> removed = m_windows.remove(ids);
    for (const auto& state : removed) {
        state->valid = false;
        if (m_movingId == state->id)
            endMoveOfGoneWindow();
        if (m_started && m_destroyed)
            m_destroyed(WindowDestroyedEvent{true, refFor(state)});
        if (m_active == state->id)
            setActive(std::nullopt);
    }
}

void AgentWindowSystem::setActive(const std::optional<std::string>& id) {
    if (id == m_active)
        return;
    const std::shared_ptr<AgentWindowState> oldState = m_active ? windowWithId(*m_active) : nullptr;
    const std::shared_ptr<AgentWindowState> newState = id ? windowWithId(*id) : nullptr;
    if (id && !newState)
        return; // a window the agent does not report (a panel, the agent's own)
    const AppPtr oldApp = appFor(oldState);
    const AppPtr newApp = appFor(newState);
    const bool announcesMain = m_started && newApp && m_mainWindowChanged;
    const WindowPtr oldMain = announcesMain ? mainWindowOf(appKeyOf(*newState)) : nullptr;
    m_active = id;
    if (id)
        m_windows.activate(*id);
    if (!m_started)
        return;
    if (announcesMain) {
        const WindowPtr newMain = mainWindowOf(appKeyOf(*newState));
        if (!oldMain || !newMain || !oldMain->sameWindow(*newMain))
            m_mainWindowChanged(MainWindowChangedEvent{true, newApp, oldMain, newMain});
    }
    const bool sameApp = oldApp && newApp && oldApp->sameApp(*newApp);
    if (!sameApp && (oldApp || newApp) && m_frontmostChanged)
        m_frontmostChanged(FrontmostAppChangedEvent{true, oldApp, newApp});
}

void AgentWindowSystem::frameReported(const std::string& id, const RootBox& frame,
                                      bool interactiveMove) {
    const std::shared_ptr<AgentWindowState> state = windowWithId(id);
    if (!state)
        return;
    RootBox oldBox = state->frame;
    state->frame = frame;
    // In an interactive move KWin changes the size by itself: it gives a tiled or maximized
    // window its earlier size back as the drag begins, and tiles it at the release. The compositor
    // says this is a move, so it is reported as one (drag snapping ignores resizes).
    if (interactiveMove) {
        oldBox.width = state->frame.width;
        oldBox.height = state->frame.height;
    }
    const Rect oldFrame = m_geometry.windowSpaceFromRoot(oldBox);
    const Rect newFrame = m_geometry.windowSpaceFromRoot(state->frame);
    if (m_started && m_frameChanged)
        m_frameChanged(WindowFrameChangedEvent{state->pendingRequests == 0, refFor(state), oldFrame,
                                               newFrame});
}

void AgentWindowSystem::requestFrame(const std::shared_ptr<AgentWindowState>& window,
                                     const Rect& frame,
                                     std::function<void(Expected<Rect>)> completion) {
    if (!window->valid || !m_bridge.hasSession()) {
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            if (completion)
                completion(Error{"the window is gone"});
        });
        return;
    }
    const RootBox box = m_geometry.rootFromWindowSpace(frame);
    if (m_earlyMove && !m_earlyMove->claimed && m_earlyMove->id == window->id) {
        m_earlyMove->claimed = true;
        if (box == m_earlyMove->frame) {
            // The agent is moving it there already: its completion completes this request.
            m_earlyRequests[window->id].push_back(openRequest(window, std::move(completion)));
            return;
        }
        m_trace.write(m_traceTag + ": the agent's early move of " + window->id +
                      " is not Paneforge's frame (its plan was out of date): placing it again");
    }
    sendFrameRequest(window, box, std::move(completion));
}

void AgentWindowSystem::sendFrameRequest(const std::shared_ptr<AgentWindowState>& window,
                                         const RootBox& box,
                                         std::function<void(Expected<Rect>)> completion) {
    const long request = openRequest(window, std::move(completion));
    const bool sent =
        m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("setFrame")},
                                  {QStringLiteral("request"), static_cast<qint64>(request)},
                                  {QStringLiteral("id"), QString::fromStdString(window->id)},
                                  {QStringLiteral("frame"), jsonFrom(box)}});
    // No agent will ever answer it: it fails now, not at its time-out.
    if (!sent)
        QTimer::singleShot(0, this, [this, request] {
            failRequest(request, "the request could not be sent to the agent");
        });
}

long AgentWindowSystem::openRequest(const std::shared_ptr<AgentWindowState>& window,
                                    std::function<void(Expected<Rect>)> completion) {
    const long request = m_nextRequest++;
    ++window->pendingRequests;
    m_pending.emplace(request, PendingRequest{window, std::move(completion)});
    QTimer::singleShot(m_requestTimeoutMs, this,
                       [this, request] { failRequest(request, "the agent did not answer"); });
    return request;
}

void AgentWindowSystem::shortcutPressed(const std::string& name, const QJsonObject& event) {
    Expected<std::vector<AgentScreen>> screens = readScreens(event);
    const Expected<std::optional<std::string>> active = Reader::optionalId(event, "active");
    const Expected<std::string> shortcut = Reader::text(event, "name");
    // The agent's early move: {frame, from}, or nothing.
    const QJsonValue movedValue = event.value(QStringLiteral("moved"));
    const QJsonObject moved = movedValue.toObject();
    const bool hasMove = movedValue.isObject() && !moved.isEmpty();
    const Expected<RootBox> to =
        hasMove ? Reader::box(moved, "frame") : Expected<RootBox>(RootBox{});
    const Expected<RootBox> from =
        hasMove ? Reader::box(moved, "from") : Expected<RootBox>(RootBox{});
    std::optional<Error> error = firstError(screens, active, shortcut, to, from);
    if (!error && !movedValue.isUndefined() && !movedValue.isNull() && !movedValue.isObject())
        error = Error{"moved is not an object"};
    if (error)
        return refuseEvent(name, *error);
    setScreens(std::move(screens.value()));
    setActive(active.value());
    if (hasMove && m_active)
        m_earlyMove = EarlyMove{*m_active, to.value(), from.value()};
    if (m_shortcut)
        m_shortcut(shortcut.value());
    const std::optional<EarlyMove> early = std::move(m_earlyMove);
    m_earlyMove.reset();
    if (!early || early->claimed)
        return;
    // Paneforge placed nothing there (the window is left alone, or the press meant another
    // window): the window goes back where it was.
    const auto window = windowWithId(early->id);
    if (!window || !window->valid)
        return;
    m_trace.write(m_traceTag + ": the agent moved " + early->id +
                  " early, but Paneforge places it nowhere: moving it back");
    sendFrameRequest(window, early->before, [this, id = early->id](Expected<Rect> result) {
        if (!result)
            m_trace.write(m_traceTag + ": " + id +
                          " could not be moved back: " + result.error().description);
    });
}

void AgentWindowSystem::earlyMoveFinished(const std::string& id, const FrameSet& event) {
    auto it = m_earlyRequests.find(id);
    // A move Paneforge did not claim, or placed again itself: only news of a frame, which the
    // frame-changed events carry.
    if (it == m_earlyRequests.end() || it->second.empty())
        return;
    const long request = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        m_earlyRequests.erase(it);
    finishRequest(request, event);
}

std::shared_ptr<AgentWindowState> AgentWindowSystem::windowWithId(const std::string& id) const {
    return m_windows.find(id);
}

void AgentWindowSystem::planNeeded() {
    if (m_planNeeded && m_agentMovesEarly && m_bridge.hasSession())
        m_planNeeded();
}

void AgentWindowSystem::finishRequest(long request, const FrameSet& event) {
    auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    PendingRequest pending = std::move(it->second);
    m_pending.erase(it);
    if (pending.window->pendingRequests > 0)
        --pending.window->pendingRequests;
    if (event.frame)
        pending.window->frame = *event.frame;
    if (!pending.completion)
        return;
    if (!event.ok)
        pending.completion(
            Error{event.error.empty() ? "the agent refused the frame" : event.error});
    else
        pending.completion(m_geometry.windowSpaceFromRoot(pending.window->frame));
}

void AgentWindowSystem::failRequest(long request, const std::string& error) {
    auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    PendingRequest pending = std::move(it->second);
    m_pending.erase(it);
    if (pending.window->pendingRequests > 0)
        --pending.window->pendingRequests;
    if (auto early = m_earlyRequests.find(pending.window->id); early != m_earlyRequests.end())
        std::erase(early->second, request);
    m_trace.write(m_traceTag + ": frame request " + std::to_string(request) + " failed: " + error);
    if (pending.completion)
        pending.completion(Error{error});
}

void AgentWindowSystem::sendZones() {
    // Zoned screens get cells that follow their zones; the others keep the targets' cells.
    std::vector<ScreenPtr> screenRefs = screens();
    std::vector<std::vector<Rect>> zones(screenRefs.size());
    if (m_zonesOf)
        for (std::size_t i = 0; i < screenRefs.size(); ++i)
            zones[i] = m_zonesOf(*screenRefs[i]);
    if (!m_zoneTable || !(m_zoneTable->geometry == m_geometry) || m_zoneTable->zones != zones) {
        QJsonArray cells;
        std::size_t targetCells = 0;
        for (const DropZoneCell& cell : DropZoneCells::cells(m_geometry)) {
            if (cell.screenIndex < zones.size() && !zones[cell.screenIndex].empty())
                continue;
            cells.append(jsonFrom(cell.box));
            ++targetCells;
        }
        std::vector<ZoneLookup::Monitor> monitors;
        monitors.reserve(screenRefs.size());
        for (std::size_t i = 0; i < screenRefs.size(); ++i)
            monitors.push_back({screenRefs[i]->visibleFrame(), zones[i]});
        for (const ZoneCell& cell :
             ZoneCells::cells(m_geometry, monitors, BridgeProtocol::kMaxZoneCells - targetCells))
            cells.append(jsonFrom(cell.box));
        m_zoneTable = ZoneTable{m_geometry, std::move(zones), std::move(cells)};
    }
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("zones")},
                              {QStringLiteral("cells"), m_zoneTable->cells}});
}

void AgentWindowSystem::takeSnapshot(const std::string& name, const QJsonObject& event) {
    // Over the cap the snapshot is refused whole, not cut: it is the whole truth, and a cut one
    // would report the windows beyond the cut as gone. What was known stays.
    const Expected<QJsonArray> windows =
        Reader::list(event, "windows", BridgeProtocol::kMaxWindows);
    const Expected<std::optional<std::string>> active = Reader::optionalId(event, "active");
    if (const auto error = firstError(windows, active))
        return refuseEvent(name, *error);
    Expected<std::vector<AgentScreen>> screens = readScreens(event);
    if (!screens)
        return refuseEvent(name, screens.error());
    setScreens(std::move(screens.value()));
    std::unordered_set<std::string> reported;
    for (qsizetype i = 0; i < windows.value().size(); ++i) {
        Expected<AgentWindowReport> window = Reader::window(windows.value().at(i));
        if (!window) {
            refuse("window " + std::to_string(i) + " of the agent's snapshot", window.error());
            continue;
        }
        reported.insert(window.value().id);
        addWindow(std::move(window.value()), true);
    }
    std::unordered_set<std::string> stale;
    m_windows.forEachInAgentOrder([&](const std::shared_ptr<AgentWindowState>& window) {
        if (!reported.contains(window->id))
            stale.insert(window->id);
    });
    removeWindows(stale);
    setActive(active.value());
    if (!m_started && !m_screens.empty()) {
        m_started = true;
        m_trace.write(m_traceTag + ": agent ready with " + std::to_string(m_screens.size()) +
                      " screens and " + std::to_string(m_windows.size()) + " windows");
        if (auto completion = std::move(m_startCompletion)) {
            m_startCompletion = nullptr;
            completion(Done{});
        }
    }
    // A new agent has no plan yet, whether or not anything changed.
    planNeeded();
}

void AgentWindowSystem::moveReported(const std::string& name, const QJsonObject& event) {
    const bool started = name == "moveStarted";
    const Expected<std::string> id = Reader::text(event, "id");
    const Expected<RootBox> frame = Reader::box(event, "frame");
    const Expected<std::pair<long, long>> pointer = Reader::point(event, "pointer");
    const Expected<std::optional<DragModifiers>> modifiers =
        Reader::optionalModifiers(event, "modifiers");
    if (const auto error = firstError(id, frame, pointer, modifiers))
        return refuseEvent(name, *error);
    if (started || modifiers.value())
        m_modifiers = modifiers.value();
    if (started) {
        Expected<std::vector<AgentScreen>> screens = readScreens(event);
        if (!screens)
            return refuseEvent(name, screens.error());
        setScreens(std::move(screens.value()));
    }
    std::tie(m_pointerX, m_pointerY) = pointer.value();
    if (started) {
        m_movingId = id.value();
        sendZones();
    }
    // In moveStarted: the drag counts from its first moment, so a release without crossing a
    // zone still drops on the zone it started in.
    frameReported(id.value(), frame.value(), true);
    if (name == "moveFinished") {
        m_movingId.reset();
        if (m_moveFinished)
            m_moveFinished();
    }
}

void AgentWindowSystem::frameSetReported(const std::string& name, const QJsonObject& event) {
    // Paneforge's request numbers count up from 1; JSON holds whole numbers exactly to 2^53.
    constexpr long kMaxRequest = 1L << 53;
    const bool early = event.value(QStringLiteral("early")).toBool();
    const Expected<std::string> id = Reader::text(event, "id");
    const Expected<long> request =
        early ? Expected<long>(0L) : Reader::integer(event, "request", 0, kMaxRequest);
    // A frameSet that is not ok may carry no frame (null).
    const Expected<std::optional<RootBox>> frame = Reader::optionalBox(event, "frame");
    const Expected<std::string> error = Reader::text(event, "error");
    if (const auto refusal = firstError(id, request, frame, error))
        return refuseEvent(name, *refusal);
    const FrameSet result{event.value(QStringLiteral("ok")).toBool(), frame.value(), error.value()};
    if (early)
        earlyMoveFinished(id.value(), result);
    else
        finishRequest(request.value(), result);
}

void AgentWindowSystem::screensChanged(const std::string& name, const QJsonObject& event) {
    Expected<std::vector<AgentScreen>> screens = readScreens(event);
    if (!screens)
        return refuseEvent(name, screens.error());
    setScreens(std::move(screens.value()));
}

void AgentWindowSystem::windowAdded(const std::string& name, const QJsonObject& event) {
    Expected<AgentWindowReport> window = Reader::window(event.value(QStringLiteral("window")));
    if (!window)
        return refuseEvent(name, window.error());
    if (!m_windows.contains(window.value().id) &&
        m_windows.size() >= static_cast<std::size_t>(BridgeProtocol::kMaxWindows))
        return refuseEvent(name,
                           Error{"Paneforge keeps " + std::to_string(BridgeProtocol::kMaxWindows) +
                                 " windows already"});
    addWindow(std::move(window.value()), true);
    // Its application may be one placements leave alone.
    planNeeded();
}

void AgentWindowSystem::windowRemoved(const std::string& name, const QJsonObject& event) {
    const Expected<std::string> id = Reader::text(event, "id");
    if (!id)
        return refuseEvent(name, id.error());
    removeWindows({id.value()});
}

void AgentWindowSystem::windowChanged(const std::string& name, const QJsonObject& event) {
    Expected<AgentWindowReport> window = Reader::window(event.value(QStringLiteral("window")));
    if (!window)
        return refuseEvent(name, window.error());
    // Only news of a window already known: an unknown one was left out on purpose.
    if (m_windows.contains(window.value().id))
        upsertWindow(std::move(window.value()));
}

void AgentWindowSystem::activated(const std::string& name, const QJsonObject& event) {
    const Expected<std::optional<std::string>> id = Reader::optionalId(event, "id");
    if (!id)
        return refuseEvent(name, id.error());
    setActive(id.value());
}

void AgentWindowSystem::frameChanged(const std::string& name, const QJsonObject& event) {
    const Expected<std::string> id = Reader::text(event, "id");
    const Expected<RootBox> frame = Reader::box(event, "frame");
    if (const auto error = firstError(id, frame))
        return refuseEvent(name, *error);
    frameReported(id.value(), frame.value(), false);
}

void AgentWindowSystem::shortcutsRegistered(const std::string&, const QJsonObject&) {
    if (m_shortcutsRegistered)
        m_shortcutsRegistered();
}

AgentWindowSystem::EventHandler AgentWindowSystem::handlerFor(std::string_view name) {
    static constexpr EventRoute kRoutes[] = {
        {"snapshot", &AgentWindowSystem::takeSnapshot},
        {"screensChanged", &AgentWindowSystem::screensChanged},
        {"windowAdded", &AgentWindowSystem::windowAdded},
        {"windowRemoved", &AgentWindowSystem::windowRemoved},
        {"windowChanged", &AgentWindowSystem::windowChanged},
        {"activated", &AgentWindowSystem::activated},
        {"frameChanged", &AgentWindowSystem::frameChanged},
        {"frameSet", &AgentWindowSystem::frameSetReported},
        {"moveStarted", &AgentWindowSystem::moveReported},
        {"moveStep", &AgentWindowSystem::moveReported},
        {"moveFinished", &AgentWindowSystem::moveReported},
        {"shortcut", &AgentWindowSystem::shortcutPressed},
        {"shortcutsRegistered", &AgentWindowSystem::shortcutsRegistered},
    };
    const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [&](const EventRoute& entry) { return entry.name == name; });
    return route == std::end(kRoutes) ? nullptr : route->handle;
}

void AgentWindowSystem::handleEvent(const QJsonObject& event) {
    const Expected<std::string> named = Reader::text(event, "event");
    if (!named)
        return refuse("an agent event", named.error());
    const std::string& name = named.value();
    if (const EventHandler handle = handlerFor(name))
        (this->*handle)(name, event);
    else
        m_trace.write(m_traceTag + ": ignored agent event " + name);
}
