// RigDesktop: a private X desktop for one test program (Xvfb, a window manager, real clients),
// started through tests/rig/rig and torn down by process id when the object goes away. It reads
// windows on a connection of its own, independently of Paneforge's adapters.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

struct RigOptions {
    // single, side, above or mixed (see tests/rig/README.md).
    std::string layout = "single";
    // openbox, icewm, a desktop's own (xfwm4, xfwm4-nocompositor, marco, marco-notiling, mutter,
    // kwin, kwin-notiling, muffin, muffin-notiling) or none; `tests/rig/rig wms` lists them.
    std::string windowManager = "openbox";
    // "MONITOR:EDGE:SIZE", e.g. "RIGHT:bottom:40".
    std::vector<std::string> panels;
    bool compositor = false;
    // Extra Xvfb arguments, e.g. {"-extension", "RANDR"}.
    std::vector<std::string> serverOptions;

    static RigOptions withLayout(std::string layout) {
        RigOptions options;
        options.layout = std::move(layout);
        return options;
    }
};

// A rectangle in X root coordinates (top-left origin, y down), in pixels.
struct RootRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const RootRect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RootRect& rect);

class RigDesktop {
public:
    using Milliseconds = std::chrono::milliseconds;

    // Starts the desktop and points this process's DISPLAY at it; throws std::runtime_error
    // when the rig cannot start.
    explicit RigDesktop(RigOptions options = {});
    ~RigDesktop();
    RigDesktop(const RigDesktop&) = delete;
    RigDesktop& operator=(const RigDesktop&) = delete;

    const std::string& display() const { return m_display; }
    const std::string& directory() const { return m_directory; }
    const RigOptions& options() const { return m_options; }
    // One of the desktops' own window managers (they run with a session bus of their own).
    static bool isDesktopWindowManager(const std::string& name);

    // Desktop changes, each finished when it returns.
    void setLayout(const std::string& layout);
    void stopWindowManager();
    void startWindowManager(const std::string& name = "");
    void addPanel(const std::string& panel);
    // Kills the X server (SIGKILL); the rig is unusable afterwards.
    void killServer();
    // The newest process the rig started in a role ("server", "wm", "panel", ...).
    std::optional<pid_t> recordedPid(const std::string& role);

    // Starts a client on the desktop; it is killed at teardown if still running.
    pid_t spawn(const std::vector<std::string>& argv);
    // Starts xlogo with a unique instance name; returns its client window once it is managed.
    xcb_window_t spawnLogo(const std::string& geometry = "300x200+100+100");
    xcb_window_t spawnTerminal(const std::string& geometry = "80x24+100+100");
    void terminate(pid_t pid);
    // Waits for a spawned process to end; its wait status (see waitpid), none on time-out.
    std::optional<int> waitForExit(pid_t pid, Milliseconds timeout = Milliseconds(10000));
    // Terminates every client spawned so far and waits until the client list has none of them.
    void terminateClients();
    // Runs a tool (xdotool, wmctrl, xprop, ...) to completion; returns its exit status.
    int run(const std::vector<std::string>& argv);
    // Runs a tool and returns its standard output.
    std::string capture(const std::vector<std::string>& argv);

    // The rig's own connection.
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const std::string& name);
    // A round trip: every request sent so far has been processed by the server.
    void sync();

    // Polls the condition (after pump(), if given) until it holds or the time is up.
    bool waitUntil(const std::function<bool()>& condition,
                   Milliseconds timeout = Milliseconds(10000),
                   const std::function<void()>& pump = {});

    std::vector<xcb_window_t> clientList();
    // The managed client whose WM_CLASS instance is the name, once it appears.
    std::optional<xcb_window_t> waitForClient(const std::string& instance,
                                              Milliseconds timeout = Milliseconds(10000));
    std::optional<xcb_window_t> activeWindow();
    // A compositing manager owns the screen's selection: GTK draws client-side shadows then.
    bool compositing();
    // The outer frame the user sees: the client grown by _NET_FRAME_EXTENTS, less the
    // client-side shadows of _GTK_FRAME_EXTENTS; without either, the client's ancestor just
    // below the root, borders included.
    std::optional<RootRect> outerFrame(xcb_window_t client);
    // The client window itself, in root coordinates.
    std::optional<RootRect> clientGeometry(xcb_window_t client);
    std::vector<long> cardinals(xcb_window_t window, const std::string& property);
    bool exists(xcb_window_t window);
    // Mapped, and every ancestor too (the window manager's frame included).
    bool isViewable(xcb_window_t window);
    // The monitors as RandR reports them (primary first), in root coordinates.
    std::vector<RootRect> monitors();

private:
    void connect();
    void joinSession();
    std::string rig(const std::vector<std::string>& arguments);

    RigOptions m_options;
    std::string m_directory;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::vector<pid_t> m_clients;
    int m_nextClientNumber = 0;
};
