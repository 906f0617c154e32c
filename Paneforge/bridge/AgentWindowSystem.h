// AgentWindowSystem: the window system as a compositor agent reports it over the bridge. Keeps
// the screens, windows and active window from the agent's events, turns them into the six
// events, and sends frame requests as commands. Also the source of pointer and move news for
// drag snapping, and of shortcut presses.
#pragma once

#include "bridge/AgentScreen.h"
#include "bridge/AgentWindowReport.h"
#include "bridge/AgentWindowState.h"
#include "bridge/AgentWindowTable.h"
#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/PointerLocator.h"
#include "logic/ports/WindowSystem.h"
#include "logic/zones/MonitorIdentity.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class BridgeService;
class TraceLog;

class AgentWindowSystem final : public QObject, public WindowSystem {
    Q_OBJECT

public:
    // layerName: what the fatal start-up line names ("KWin script"); traceTag: what its trace
    // lines start with ("kwin", "gnome").
    AgentWindowSystem(BridgeService& bridge, std::string layerName, std::string traceTag,
                      const TraceLog& trace);
    ~AgentWindowSystem() override;

    std::string layerName() const override { return m_layerName; }
    // Completes when the agent's first snapshot arrives, or fails after startTimeout.
    void start(std::function<void(Expected<Done>)> completion) override;
    std::vector<ScreenPtr> screens() const override;
    std::vector<WindowPtr> allWindows() const override;
    AppPtr frontmostApp() const override;

    void onWindowCreated(Handler<WindowCreatedEvent> handler) override;
    void onWindowDestroyed(Handler<WindowDestroyedEvent> handler) override;
    void onWindowFrameChanged(Handler<WindowFrameChangedEvent> handler) override;
    void onMainWindowChanged(Handler<MainWindowChangedEvent> handler) override;
    void onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> handler) override;
    void onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> handler) override;

    // The bridge's listener calls these. An event with anything BridgeMessageReader refuses is
    // refused whole (a trace line); a screen or window of a list, alone.
    void agentArrived(const QJsonObject& hello);
    void handleEvent(const QJsonObject& event);
    // The agent's compositor went away (it restarts or quits): every window is gone.
    void agentLost();

    // For the refs and the input adapters.
    const RootGeometry& geometry() const { return m_geometry; }
    std::optional<AgentScreen> screenNamed(const std::string& name) const;
    const std::vector<AgentScreen>& agentScreens() const { return m_screens; }
    WindowPtr mainWindowOf(const std::string& appKey) const;
    void requestFrame(const std::shared_ptr<AgentWindowState>& window, const Rect& frame,
                      std::function<void(Expected<Rect>)> completion);
    // The pointer as last reported (moves only), in screen space.
    Point lastPointer() const { return m_geometry.screenPointFromRoot(m_pointerX, m_pointerY); }
    bool isMoving() const { return m_movingId.has_value(); }
    // The modifiers of the move in progress as the agent last told them; none when it does not.
    std::optional<DragModifiers> lastModifiers() const { return m_modifiers; }
    // The zones (fractions of the visible frame, in number order) of a screen whose layout is
    // not Classic, empty for a Classic one: the zone table of a move follows them. Until set,
    // every screen is Classic.
    void setZonesOf(std::function<std::vector<Rect>(const ScreenRef&)> zonesOf) {
        m_zonesOf = std::move(zonesOf);
    }
    // The cells of the zone table last sent (at the latest move's start).
    QJsonArray zoneTable() const { return m_zoneTable ? m_zoneTable->cells : QJsonArray(); }
    // Runs after every move's end, after its last frame-changed event.
    void onMoveFinished(std::function<void()> handler) { m_moveFinished = std::move(handler); }
    // A registered shortcut was pressed (its name), after the active window was brought up to
    // date.
    void onShortcut(std::function<void(const std::string&)> handler) {
        m_shortcut = std::move(handler);
    }
    void onShortcutsRegistered(std::function<void()> handler) {
        m_shortcutsRegistered = std::move(handler);
    }
    // The agent said hello: it needs its shortcuts (again).
    void onAgentReady(std::function<void()> handler) { m_agentReady = std::move(handler); }
    // Whether the agent moves the active window at a shortcut's press, from the plan of frames
    // Paneforge sent it, before Paneforge has answered (it said "plan" in its hello).
    bool agentMovesEarly() const { return m_agentMovesEarly; }
    // Whether the agent draws a showZones command: one loaded before zones existed (a GNOME
    // Shell keeps the extension it started with until the next login) answers it as unknown.
    bool agentShowsZones() const { return m_agentShowsZones; }
    // Runs when what that plan depends on may have changed: the screens, the windows, the agent.
    void onPlanNeeded(std::function<void()> handler) { m_planNeeded = std::move(handler); }
    // Who each output is, for an agent that names outputs only by their index (KWin 5.27, whose
    // scripts see no output names): given every output's frame as the agent reports them, each
    // one's identity as the compositor tells its Wayland clients, or none while the two lists
    // disagree (one of them has not heard of a change yet). Without an answer an output is known
    // by its index, which is what the identities are there to avoid: a layout would follow the
    // index to another monitor.
    using OutputIdentities =
        std::function<std::optional<std::vector<MonitorIdentity>>(const std::vector<RootBox>&)>;
    void setOutputIdentities(OutputIdentities identities);
    // The compositor's outputs changed: the agent's last list is taken again with what they say.
    void outputIdentitiesChanged();

    // How long start() waits for the agent.
    void setStartTimeout(int milliseconds) { m_startTimeoutMs = milliseconds; }
    // No agent will answer (it could not be loaded): start() fails now, or at once when called.
    void failStart();

private:
    struct PendingRequest {
        std::shared_ptr<AgentWindowState> window;
        std::function<void(Expected<Rect>)> completion;
    };

    // What a frameSet event reports.
    struct FrameSet {
        bool ok = false;
        std::optional<RootBox> frame;
        std::string error;
    };

    // What each agent event does (the protocol's events, each by its name). The name is the
    // event's, for the handlers of more than one event and for their trace lines.
    using EventHandler = void (AgentWindowSystem::*)(const std::string& name,
                                                     const QJsonObject& event);
    struct EventRoute {
        std::string_view name;
        EventHandler handle;
    };
    static EventHandler handlerFor(std::string_view name);

    void refuse(const std::string& what, const Error& error) const;
    void refuseEvent(const std::string& name, const Error& error) const;
    // The event's screens; a screen the reader refuses is left out (traced).
    Expected<std::vector<AgentScreen>> readScreens(const QJsonObject& event) const;
    void takeSnapshot(const std::string& name, const QJsonObject& event);
    void screensChanged(const std::string& name, const QJsonObject& event);
    void windowAdded(const std::string& name, const QJsonObject& event);
    void windowRemoved(const std::string& name, const QJsonObject& event);
    void windowChanged(const std::string& name, const QJsonObject& event);
    void activated(const std::string& name, const QJsonObject& event);
    void frameChanged(const std::string& name, const QJsonObject& event);
    void moveReported(const std::string& name, const QJsonObject& event);
    void frameSetReported(const std::string& name, const QJsonObject& event);
    void shortcutPressed(const std::string& name, const QJsonObject& event);
    void shortcutsRegistered(const std::string& name, const QJsonObject& event);
    void setScreens(std::vector<AgentScreen> screens);
    void nameOutputs(std::vector<AgentScreen>& screens) const;
    std::shared_ptr<AgentWindowState> upsertWindow(AgentWindowReport window);
    void addWindow(AgentWindowReport window, bool announce);
    void removeWindows(const std::unordered_set<std::string>& ids);
    // The window being moved went without the end of its move (an agent that hears of the
    // removal first, or never of the end): the move ends as a release would end it, or the
    // preview would stay, the release monitor armed, and the next frame change of any window
    // would count as a drag.
    void endMoveOfGoneWindow();
    void setActive(const std::optional<std::string>& id);
    void frameReported(const std::string& id, const RootBox& frame, bool interactiveMove);
    void finishRequest(long request, const FrameSet& event);
    void failRequest(long request, const std::string& error);
    void sendZones();
    // A pending request of Paneforge's, failed if nothing completes it in time; its number.
    long openRequest(const std::shared_ptr<AgentWindowState>& window,
                     std::function<void(Expected<Rect>)> completion);
    void sendFrameRequest(const std::shared_ptr<AgentWindowState>& window, const RootBox& box,
                          std::function<void(Expected<Rect>)> completion);
    void earlyMoveFinished(const std::string& id, const FrameSet& event);
    std::shared_ptr<AgentWindowState> windowWithId(const std::string& id) const;
    void planNeeded();
    WindowPtr refFor(const std::shared_ptr<AgentWindowState>& state);
    AppPtr appFor(const std::shared_ptr<AgentWindowState>& state) const;
    std::string appKeyOf(const AgentWindowState& state) const;

    BridgeService& m_bridge;
    std::string m_layerName;
    std::string m_traceTag;
    const TraceLog& m_trace;

    std::vector<AgentScreen> m_screens;
    RootGeometry m_geometry;
    // An application's main window is its most recently active one in here.
    AgentWindowTable m_windows;
    std::optional<std::string> m_active;

    std::map<long, PendingRequest> m_pending;
    long m_nextRequest = 1;
    // How long a frame request may wait for the agent's answer (set at its hello).
    int m_requestTimeoutMs = 3000;

    // The agent moved the active window at the press being handled: to frame, from before.
    // Paneforge's placement of that window to the same frame claims it instead of asking again.
    struct EarlyMove {
        std::string id;
        RootBox frame;
        RootBox before;
        bool claimed = false;
    };
    std::optional<EarlyMove> m_earlyMove;
    // Per window, the requests that the agent's early moves complete, oldest first.
    std::map<std::string, std::deque<long>> m_earlyRequests;
    bool m_agentMovesEarly = false;
    bool m_agentShowsZones = false;

    long m_pointerX = 0;
    long m_pointerY = 0;
    // The window an interactive move is under way for.
    std::optional<std::string> m_movingId;
    std::optional<DragModifiers> m_modifiers;
    std::function<std::vector<Rect>(const ScreenRef&)> m_zonesOf;
    // The zone table last built, and what it was built from: most moves start on an unchanged
    // desktop, and a table of zones takes a while to compute.
    struct ZoneTable {
        RootGeometry geometry;
        std::vector<std::vector<Rect>> zones;
        QJsonArray cells;
    };
    std::optional<ZoneTable> m_zoneTable;

    std::function<void(Expected<Done>)> m_startCompletion;
    bool m_started = false;
    int m_startTimeoutMs = 10000;

    Handler<WindowCreatedEvent> m_created;
    Handler<WindowDestroyedEvent> m_destroyed;
    Handler<WindowFrameChangedEvent> m_frameChanged;
    Handler<MainWindowChangedEvent> m_mainWindowChanged;
    Handler<FrontmostAppChangedEvent> m_frontmostChanged;
    Handler<ScreenLayoutChangedEvent> m_screenLayoutChanged;
    std::function<void()> m_moveFinished;
    std::function<void(const std::string&)> m_shortcut;
    std::function<void()> m_shortcutsRegistered;
    std::function<void()> m_agentReady;
    std::function<void()> m_planNeeded;
    OutputIdentities m_outputIdentities;
    // The agent's last list as it came, for outputIdentitiesChanged.
    std::vector<AgentScreen> m_reportedScreens;
};
