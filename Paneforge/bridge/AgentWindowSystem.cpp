// AgentWindowSystem: the agent's events become Paneforge's six events; our own frame requests
// are recognised by their request number, never guessed from timing.
#include "bridge/AgentWindowSystem.h"

#include "bridge/AgentAppRef.h"
#include "bridge/AgentScreenRef.h"
#include "bridge/AgentWindowRef.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeService.h"
#include "logic/placement/DropZoneCells.h"
#include "logic/support/TraceLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

namespace {

using BridgeJson::boxFrom;
using BridgeJson::jsonFrom;

std::string text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

std::optional<std::string> optionalId(const QJsonValue& value) {
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString().toStdString();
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
    for (const auto& window : m_windows)
        result.push_back(
            std::make_shared<AgentWindowRef>(const_cast<AgentWindowSystem&>(*this), window));
    return result;
}

AppPtr AgentWindowSystem::frontmostApp() const {
    if (!m_active)
        return nullptr;
    for (const auto& window : m_windows)
        if (window->id == *m_active)
            return appFor(window);
    return nullptr;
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
    for (const std::string& id : m_activation)
        for (const auto& window : m_windows)
            if (window->id == id && appKeyOf(*window) == appKey)
                return std::make_shared<AgentWindowRef>(const_cast<AgentWindowSystem&>(*this),
                                                        window);
    // Never active yet: its first window.
    for (const auto& window : m_windows)
        if (appKeyOf(*window) == appKey)
            return std::make_shared<AgentWindowRef>(const_cast<AgentWindowSystem&>(*this), window);
    return nullptr;
}

void AgentWindowSystem::agentArrived(const QJsonObject& hello) {
    // Whatever a previous agent said is void: its windows' ids mean nothing to the new one.
    agentLost();
    m_agentMovesEarly = hello.value(QStringLiteral("capabilities"))
                            .toArray()
                            .contains(QJsonValue(QStringLiteral("plan")));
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
    const auto windows = std::move(m_windows);
    m_windows.clear();
    m_activation.clear();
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

void AgentWindowSystem::setScreens(const QJsonArray& screens) {
    std::vector<AgentScreen> updated;
    for (const QJsonValue& value : screens) {
        const QJsonObject screen = value.toObject();
        AgentScreen parsed{text(screen, "name"),
                           boxFrom(screen.value(QStringLiteral("frame")).toObject()),
                           boxFrom(screen.value(QStringLiteral("workArea")).toObject())};
        if (parsed.frame.width <= 0 || parsed.frame.height <= 0)
            continue;
        updated.push_back(std::move(parsed));
    }
    if (updated.empty())
        return; // an agent in the middle of an output change; keep what was known
    std::vector<ScreenPtr> before = this->screens();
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
        } else if (!(old->frame == screen.frame) || !(old->workArea == screen.workArea)) {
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

std::shared_ptr<AgentWindowState> AgentWindowSystem::upsertWindow(const QJsonObject& window) {
    const std::string id = text(window, "id");
    if (id.empty())
        return nullptr;
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const auto& w) { return w->id == id; });
    std::shared_ptr<AgentWindowState> state =
        it != m_windows.end() ? *it : std::make_shared<AgentWindowState>();
    state->id = id;
    state->title = text(window, "title");
    state->app = text(window, "app");
    state->pid = window.value(QStringLiteral("pid")).toInteger();
    state->minimized = window.value(QStringLiteral("minimized")).toBool();
    if (window.contains(QStringLiteral("frame")))
        state->frame = boxFrom(window.value(QStringLiteral("frame")).toObject());
    if (it == m_windows.end())
        m_windows.push_back(state);
    return state;
}

void AgentWindowSystem::addWindow(const QJsonObject& window, bool announce) {
    // Paneforge's own windows (preferences, guide) are never placed or tiled.
    if (window.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid())
        return;
    const bool known = std::any_of(m_windows.begin(), m_windows.end(),
                                   [&](const auto& w) { return w->id == text(window, "id"); });
    auto state = upsertWindow(window);
    if (state && !known && announce && m_started && m_created)
        m_created(WindowCreatedEvent{true, refFor(state)});
}

void AgentWindowSystem::removeWindow(const std::string& id) {
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const auto& w) { return w->id == id; });
    if (it == m_windows.end())
        return;
    std::shared_ptr<AgentWindowState> state = *it;
    m_windows.erase(it);
    state->valid = false;
    const AppPtr app = appFor(state);
    const WindowPtr oldMain = app ? mainWindowOf(appKeyOf(*state)) : nullptr;
    m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), id),
                       m_activation.end());
    if (m_movingId == id)
        endMoveOfGoneWindow();
    if (m_started && m_destroyed)
        m_destroyed(WindowDestroyedEvent{true, refFor(state)});
    if (m_active == id)
        setActive(std::nullopt);
    (void)oldMain;
}

void AgentWindowSystem::setActive(const std::optional<std::string>& id) {
    if (id == m_active)
        return;
    std::shared_ptr<AgentWindowState> oldState, newState;
    for (const auto& window : m_windows) {
        if (m_active && window->id == *m_active)
            oldState = window;
        if (id && window->id == *id)
            newState = window;
    }
    if (id && !newState)
        return; // a window the agent does not report (a panel, the agent's own)
    const AppPtr oldApp = appFor(oldState);
    const AppPtr newApp = appFor(newState);
    const WindowPtr oldMain = newApp ? mainWindowOf(appKeyOf(*newState)) : nullptr;
    m_active = id;
    if (id) {
        m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), *id),
                           m_activation.end());
        m_activation.push_front(*id);
    }
    if (!m_started)
        return;
    if (newApp && m_mainWindowChanged) {
        const WindowPtr newMain = mainWindowOf(appKeyOf(*newState));
        if (!oldMain || !newMain || !oldMain->sameWindow(*newMain))
            m_mainWindowChanged(MainWindowChangedEvent{true, newApp, oldMain, newMain});
    }
    const bool sameApp = oldApp && newApp && oldApp->sameApp(*newApp);
    if (!sameApp && (oldApp || newApp) && m_frontmostChanged)
        m_frontmostChanged(FrontmostAppChangedEvent{true, oldApp, newApp});
}

void AgentWindowSystem::frameReported(const std::string& id, const QJsonObject& frame,
                                      bool interactiveMove) {
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const auto& w) { return w->id == id; });
    if (it == m_windows.end())
        return;
    std::shared_ptr<AgentWindowState> state = *it;
    RootBox oldBox = state->frame;
    state->frame = boxFrom(frame);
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

void AgentWindowSystem::shortcutPressed(const QJsonObject& event) {
    setScreens(event.value(QStringLiteral("screens")).toArray());
    setActive(optionalId(event.value(QStringLiteral("active"))));
    const QJsonObject moved = event.value(QStringLiteral("moved")).toObject();
    if (!moved.isEmpty() && m_active)
        m_earlyMove = EarlyMove{*m_active, boxFrom(moved.value(QStringLiteral("frame")).toObject()),
                                boxFrom(moved.value(QStringLiteral("from")).toObject())};
    if (m_shortcut)
        m_shortcut(text(event, "name"));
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

void AgentWindowSystem::earlyMoveFinished(const std::string& id, const QJsonObject& event) {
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
    for (const auto& window : m_windows)
        if (window->id == id)
            return window;
    return nullptr;
}

void AgentWindowSystem::planNeeded() {
    if (m_planNeeded && m_agentMovesEarly && m_bridge.hasSession())
        m_planNeeded();
}

void AgentWindowSystem::finishRequest(long request, const QJsonObject& event) {
    auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    PendingRequest pending = std::move(it->second);
    m_pending.erase(it);
    if (pending.window->pendingRequests > 0)
        --pending.window->pendingRequests;
    if (event.contains(QStringLiteral("frame")))
        pending.window->frame = boxFrom(event.value(QStringLiteral("frame")).toObject());
    if (!pending.completion)
        return;
    if (!event.value(QStringLiteral("ok")).toBool())
        pending.completion(Error{text(event, "error").empty() ? "the agent refused the frame"
                                                              : text(event, "error")});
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
    QJsonArray cells;
    for (const DropZoneCell& cell : DropZoneCells::cells(m_geometry))
        cells.append(jsonFrom(cell.box));
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("zones")},
                              {QStringLiteral("cells"), cells}});
}

void AgentWindowSystem::readPointer(const QJsonObject& event) {
    const QJsonObject pointer = event.value(QStringLiteral("pointer")).toObject();
    m_pointerX = pointer.value(QStringLiteral("x")).toInteger();
    m_pointerY = pointer.value(QStringLiteral("y")).toInteger();
}

void AgentWindowSystem::handleEvent(const QJsonObject& event) {
    const QString name = event.value(QStringLiteral("event")).toString();
    if (name == QLatin1String("snapshot")) {
        setScreens(event.value(QStringLiteral("screens")).toArray());
        std::vector<std::string> reported;
        for (const QJsonValue& value : event.value(QStringLiteral("windows")).toArray()) {
            addWindow(value.toObject(), true);
            reported.push_back(text(value.toObject(), "id"));
        }
        std::vector<std::string> stale;
        for (const auto& window : m_windows)
            if (std::find(reported.begin(), reported.end(), window->id) == reported.end())
                stale.push_back(window->id);
        for (const std::string& id : stale)
            removeWindow(id);
        setActive(optionalId(event.value(QStringLiteral("active"))));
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
    } else if (name == QLatin1String("screensChanged")) {
        setScreens(event.value(QStringLiteral("screens")).toArray());
    } else if (name == QLatin1String("windowAdded")) {
        addWindow(event.value(QStringLiteral("window")).toObject(), true);
        // Its application may be one placements leave alone.
        planNeeded();
    } else if (name == QLatin1String("windowRemoved")) {
        removeWindow(text(event, "id"));
    } else if (name == QLatin1String("windowChanged")) {
        const QJsonObject window = event.value(QStringLiteral("window")).toObject();
        // Only news of a window already known: an unknown one was left out on purpose.
        if (std::any_of(m_windows.begin(), m_windows.end(),
                        [&](const auto& w) { return w->id == text(window, "id"); }))
            upsertWindow(window);
    } else if (name == QLatin1String("activated")) {
        setActive(optionalId(event.value(QStringLiteral("id"))));
    } else if (name == QLatin1String("frameChanged")) {
        frameReported(text(event, "id"), event.value(QStringLiteral("frame")).toObject(), false);
    } else if (name == QLatin1String("frameSet")) {
        if (event.value(QStringLiteral("early")).toBool())
            earlyMoveFinished(text(event, "id"), event);
        else
            finishRequest(static_cast<long>(event.value(QStringLiteral("request")).toInteger()),
                          event);
    } else if (name == QLatin1String("moveStarted")) {
        setScreens(event.value(QStringLiteral("screens")).toArray());
        readPointer(event);
        m_movingId = text(event, "id");
        sendZones();
        // The drag counts from its first moment: a release without crossing a zone still drops
        // on the zone it started in.
        frameReported(text(event, "id"), event.value(QStringLiteral("frame")).toObject(), true);
    } else if (name == QLatin1String("moveStep")) {
        readPointer(event);
        frameReported(text(event, "id"), event.value(QStringLiteral("frame")).toObject(), true);
    } else if (name == QLatin1String("moveFinished")) {
        readPointer(event);
        frameReported(text(event, "id"), event.value(QStringLiteral("frame")).toObject(), true);
        m_movingId.reset();
        if (m_moveFinished)
            m_moveFinished();
    } else if (name == QLatin1String("shortcut")) {
        shortcutPressed(event);
    } else if (name == QLatin1String("shortcutsRegistered")) {
        if (m_shortcutsRegistered)
            m_shortcutsRegistered();
    } else {
        m_trace.write(m_traceTag + ": ignored agent event " + name.toStdString());
    }
}
