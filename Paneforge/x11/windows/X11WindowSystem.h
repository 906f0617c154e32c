// X11WindowSystem: the window system over EWMH and RandR; the only sender of
// _NET_MOVERESIZE_WINDOW. Everything it reports is kept current by events, so a placement costs
// one request and no round trip.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/WindowSystem.h"
#include "x11/connection/X11Connection.h"
#include "x11/windows/X11WindowState.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class X11AppRef;
class X11ScreenRef;
class X11WindowRef;

class X11WindowSystem : public WindowSystem {
public:
    struct Timing {
        // How long to wait for the window manager to drop maximized or full-screen state.
        std::chrono::milliseconds restoreWait{500};
        // Quiet time after the last change before a request whose result differs from what was
        // asked (size increments, minimum sizes) completes.
        std::chrono::milliseconds settle{60};
        // The longest a request waits when the window manager changes nothing at all.
        std::chrono::milliseconds requestTimeout{500};
        // The longest a request waits for the window manager to end its own move or resize of
        // the window (it holds the keyboard on the frame until it has handled the release).
        std::chrono::milliseconds releaseWait{500};
        // The longest a request waits for a window manager that answers questions to its
        // selection: only a hung one takes that long, a busy one answers later but does answer.
        std::chrono::milliseconds answerWait{5000};
        // How long a new window manager has to answer the question asked at its start before
        // it counts as one that answers nothing; an answer that comes later still counts.
        std::chrono::milliseconds probeWait{1000};
    };

    // connection may be null (no display); start() then fails with unavailableReason.
    X11WindowSystem(X11Connection* connection, std::string unavailableReason, const TraceLog& trace,
                    Timing timing);
    X11WindowSystem(X11Connection* connection, std::string unavailableReason, const TraceLog& trace)
        : X11WindowSystem(connection, std::move(unavailableReason), trace, Timing{}) {}
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    std::string layerName() const override { return "X11WindowSystem"; }
    void start(std::function<void(Expected<Done>)> completion) override;

    std::vector<ScreenPtr> screens() const override { return m_screens; }
    std::vector<WindowPtr> allWindows() const override;
    AppPtr frontmostApp() const override { return m_frontmostApp; }
    WindowPtr activeWindow() const override;

    void onWindowCreated(Handler<WindowCreatedEvent> handler) override;
    void onWindowDestroyed(Handler<WindowDestroyedEvent> handler) override;
    void onWindowFrameChanged(Handler<WindowFrameChangedEvent> handler) override;
    void onMainWindowChanged(Handler<MainWindowChangedEvent> handler) override;
    void onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> handler) override;
    void onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> handler) override;

    // Used by X11WindowRef and X11AppRef.
    void requestFrame(const std::shared_ptr<X11WindowState>& state, const Rect& frame,
                      std::function<void(Expected<Rect>)> completion);
    ScreenPtr screenOfFrame(const Rect& windowSpaceFrame) const;
    WindowPtr mainWindowOf(const std::string& appKey) const;

    // The tracked window of a client id, or null.
    WindowPtr windowById(xcb_window_t client) const;
    // The window's title, read from the server if it changed since it was last read.
    std::string currentTitle(X11WindowState& state);
    // Whether an EWMH window manager is running (_NET_SUPPORTING_WM_CHECK names a live window).
    bool hasWindowManager() const { return m_windowManagerWindow != XCB_WINDOW_NONE; }
    // The running manager's name on its check window ("Xfwm4", "Mutter", "KWin", ...); empty
    // without one.
    const std::string& windowManagerName() const { return m_windowManagerName; }
    // Runs whenever a window manager appears or goes (after start).
    void onWindowManagerChanged(std::function<void()> handler) {
        m_windowManagerChanged = std::move(handler);
    }
    const RootGeometry& geometry() const { return m_geometry; }

private:
    struct Pending {
        std::shared_ptr<X11WindowState> state;
        // What was asked for, and the outer frame the window can take for it.
        RootBox requested;
        RootBox target;
        std::function<void(Expected<Rect>)> completion;
        bool sent = false;
        // Held back until the window manager lets go of the window.
        bool waitingForRelease = false;
        // The decorations the last request was computed with, and how often it was resent.
        std::array<long, 4> decorationsUsed{};
        std::array<long, 4> shadowUsed{};
        int resends = 0;
        // Untiled and sent again once after it settled on a frame of the window manager's own.
        bool untiled = false;
        // The question sent behind the last request (0: none), and whether the window manager
        // has answered it, which it does only after it has handled the request.
        std::uint32_t question = 0;
        bool answered = false;
        X11Connection::Subscription timer;
        X11Connection::Subscription settleTimer;
    };
    struct Tracked {
        std::shared_ptr<X11WindowState> state;
        std::shared_ptr<X11WindowRef> ref;
    };

    void initialize();
    void subscribe();
    void selectRootEvents();

    void onProperty(const xcb_generic_event_t& event);
    void onConfigure(const xcb_generic_event_t& event);
    void onDestroy(const xcb_generic_event_t& event);
    void onReparent(const xcb_generic_event_t& event);
    void onRootChildMapping(const xcb_generic_event_t& event);
    void onFrameFocus(const xcb_generic_event_t& event);
    void onError(const xcb_generic_event_t& event);
    void onSelectionNotify(const xcb_generic_event_t& event);

    void readWindowManager();
    void readMonitors(bool report);
    // Returns whether the change may concern a panel (a window that joined the list has a
    // strut, or one that left it had).
    bool readClientList(bool report);
    void readActiveWindow(bool report);
    void readCurrentDesktop();
    void readDesktop(X11WindowState& state);
    void readStruts();
    void readTitle(X11WindowState& state);
    void readState(X11WindowState& state);
    void readExtents(X11WindowState& state);
    void readSizeHints(X11WindowState& state);
    void resolveTopLevel(X11WindowState& state);

    std::shared_ptr<X11WindowState> track(xcb_window_t client);
    // Leaves a window of the client list alone (a dock, a menu, one of Paneforge's own...).
    void ignore(xcb_window_t client);
    void forget(xcb_window_t client, bool report);
    Tracked* findClient(xcb_window_t client);
    Tracked* findTopLevel(xcb_window_t topLevel);
    void refreshFrame(X11WindowState& state, bool report);
    void refreshAllFrames();

    std::string appKeyOf(const X11WindowState& state) const;
    std::shared_ptr<X11AppRef> appFor(const X11WindowState& state);
    void updateMainWindows(bool report);

    // Restores a maximized or full-screen window first if need be, then sends the request.
    void startRequest(xcb_window_t client);
    void sendRestore(const X11WindowState& state);
    void sendMoveResize(Pending& pending);
    // The visible frame of the monitor a root box lies on (most of it), in root coordinates.
    RootBox visibleBoxAround(const RootBox& box) const;
    void checkPending(xcb_window_t client);
    // The window has been quiet at a frame other than the request's.
    void settledElsewhere(xcb_window_t client);
    // Maximized and restored at once: the window leaves a tiling of the manager's own.
    void sendUntile(const X11WindowState& state);
    // Asks the window manager's selection (WM_S0) for its targets; returns the question's number.
    std::uint32_t askWindowManager();

public:
    // Whether the running window manager answers questions to its selection (requests then
    // complete on its answers); none while that is not known yet.
    std::optional<bool> windowManagerAnswers() const {
        if (m_windowManagerAnswers == Answers::unknown)
            return std::nullopt;
        return m_windowManagerAnswers == Answers::yes;
    }

private:
    // Learns whether a new window manager answers: until it is known, requests wait for answers
    // as if it did; one that never answers keeps the fixed waits.
    void probeWindowManager();
    // The quiet time before an inexact request completes: the timing's, or longer where the
    // window manager needs it.
    std::chrono::milliseconds settleTime() const;
    void completePending(xcb_window_t client, std::optional<std::string> error);
    void deferCompletion(std::function<void()> call);

    void trace(const std::string& line) const;

    X11Connection* m_connection;
    std::string m_unavailableReason;
    const TraceLog& m_trace;
    Timing m_timing;
    long m_ownPid = 0;

    std::vector<X11Connection::Subscription> m_subscriptions;
    std::vector<X11Connection::Subscription> m_deferred;
    std::shared_ptr<X11WindowSystem*> m_self;

    xcb_window_t m_windowManagerWindow = XCB_WINDOW_NONE;
    std::string m_windowManagerName;
    std::set<xcb_atom_t> m_supported;
    std::optional<long> m_currentDesktop;

    RootGeometry m_geometry;
    std::vector<ScreenPtr> m_screens;
    std::vector<Strut> m_struts;
    std::set<xcb_window_t> m_strutWatched;
    // Root children mapped since the loop was last idle that may be panels.
    std::set<xcb_window_t> m_unknownMapped;
    X11Connection::Subscription m_unknownMappedCheck;

    // Client-list order.
    std::vector<xcb_window_t> m_order;
    std::map<xcb_window_t, Tracked> m_windows;
    // Clients in the list that Paneforge leaves alone (docks, menus, its own windows...).
    std::set<xcb_window_t> m_ignored;
    // Most recently active first.
    std::vector<xcb_window_t> m_activation;
    std::map<std::string, std::shared_ptr<X11AppRef>> m_apps;
    std::map<std::string, WindowPtr> m_mainWindows;
    AppPtr m_frontmostApp;

    std::map<xcb_window_t, Pending> m_pending;
    // Where answers to questions to the window manager arrive (an unmapped window of our own),
    // the last question's number, and whether the running manager answers at all.
    xcb_window_t m_questioner = XCB_WINDOW_NONE;
    std::uint32_t m_lastQuestion = 0;
    enum class Answers { unknown, yes, no };
    Answers m_windowManagerAnswers = Answers::unknown;
    X11Connection::Subscription m_probeWait;

    Handler<WindowCreatedEvent> m_created;
    Handler<WindowDestroyedEvent> m_destroyed;
    Handler<WindowFrameChangedEvent> m_frameChanged;
    Handler<MainWindowChangedEvent> m_mainChanged;
    Handler<FrontmostAppChangedEvent> m_frontmostChanged;
    Handler<ScreenLayoutChangedEvent> m_layoutChanged;
    std::function<void()> m_windowManagerChanged;
};
