// RigDesktop: drives tests/rig/rig and reads the desktop on its own connection; it never uses
// Paneforge's adapters, so what it reads is an independent check of them.
#include "RigDesktop.h"

#include "x11/connection/XcbReply.h"

#include <xcb/randr.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct ProcessResult {
    int status = -1;
    std::string output;
};

// Runs argv with this process's environment; captures stdout when asked.
ProcessResult runProcess(const std::vector<std::string>& argv, bool captureOutput) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("rig: pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (captureOutput)
        close(pipeEnds[1]);
    if (spawned != 0) {
        if (captureOutput)
            close(pipeEnds[0]);
        throw std::runtime_error("rig: cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    if (captureOutput) {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<std::size_t>(count));
        close(pipeEnds[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string valueOf(const std::string& output, const std::string& key) {
    const std::string prefix = key + "=";
    std::size_t start = output.find(prefix);
    if (start == std::string::npos)
        return {};
    start += prefix.size();
    const std::size_t end = output.find('\n', start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

std::ostream& operator<<(std::ostream& out, const RootRect& rect) {
    return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

RigDesktop::RigDesktop(RigOptions options)
    : m_options(std::move(options)) {
    std::vector<std::string> arguments = {"start",
                                          "--layout",
                                          m_options.layout,
                                          "--wm",
                                          m_options.windowManager,
                                          "--owner",
                                          std::to_string(getpid())};
    for (const std::string& panel : m_options.panels) {
        arguments.push_back("--panel");
        arguments.push_back(panel);
    }
    if (m_options.compositor)
        arguments.push_back("--compositor");
    for (const std::string& option : m_options.serverOptions) {
        arguments.push_back("--server-option");
        arguments.push_back(option);
    }
    const std::string output = rig(arguments);
    m_directory = valueOf(output, "RIG_DIR");
    m_display = valueOf(output, "DISPLAY");
    if (m_directory.empty() || m_display.empty())
        throw std::runtime_error("rig: the desktop did not start:\n" + output);
    // Everything this process starts from now on (Paneforge's adapters included) uses the rig.
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    joinSession();
    connect();
}

RigDesktop::~RigDesktop() {
    for (pid_t pid : m_clients)
        terminate(pid);
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
    try {
        rig({"stop", m_directory});
    } catch (const std::exception&) {
        // The watchdog stops the rig once this process is gone.
    }
}

void RigDesktop::connect() {
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
    m_connection = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("rig: cannot connect to " + m_display);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

std::string RigDesktop::rig(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {PANEFORGE_RIG_SCRIPT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult result = runProcess(argv, true);
    if (result.status != 0)
        throw std::runtime_error("rig " + arguments.front() + " failed (" +
                                 std::to_string(result.status) + ")");
    return result.output;
}

void RigDesktop::setLayout(const std::string& layout) {
    rig({"layout", m_directory, layout});
    m_options.layout = layout;
    sync();
}

void RigDesktop::stopWindowManager() {
    rig({"wm", m_directory, "stop"});
}

void RigDesktop::startWindowManager(const std::string& name) {
    rig({"wm", m_directory, "start", name.empty() ? m_options.windowManager : name});
    joinSession();
}

void RigDesktop::joinSession() {
    // A desktop's window manager runs with a session bus of its own; clients started here join
    // it, as in a real session.
    std::ifstream session(m_directory + "/session");
    const std::string prefix = "DBUS_SESSION_BUS_ADDRESS=";
    for (std::string line; std::getline(session, line);) {
        if (line.rfind(prefix, 0) == 0)
            setenv("DBUS_SESSION_BUS_ADDRESS", line.substr(prefix.size()).c_str(), 1);
    }
}

bool RigDesktop::isDesktopWindowManager(const std::string& name) {
    return name != "openbox" && name != "icewm" && name != "none";
}

void RigDesktop::addPanel(const std::string& panel) {
    rig({"panel", m_directory, panel});
}

std::optional<pid_t> RigDesktop::recordedPid(const std::string& role) {
    std::ifstream pids(m_directory + "/pids");
    std::string recordedRole;
    long pid = 0;
    std::optional<pid_t> found;
    while (pids >> recordedRole >> pid) {
        if (recordedRole == role)
            found = static_cast<pid_t>(pid);
    }
    return found;
}

void RigDesktop::killServer() {
    if (const std::optional<pid_t> server = recordedPid("server")) {
        kill(*server, SIGKILL);
        waitUntil([&] { return kill(*server, 0) != 0; });
    }
}

pid_t RigDesktop::spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (spawned != 0)
        throw std::runtime_error("rig: cannot start " + argv[0] + ": " + std::strerror(spawned));
    m_clients.push_back(pid);
    return pid;
}

xcb_window_t RigDesktop::spawnLogo(const std::string& geometry) {
    const std::string name = "pf-logo-" + std::to_string(++m_nextClientNumber);
    spawn({"xlogo", "-name", name, "-geometry", geometry});
    const auto window = waitForClient(name);
    if (!window)
        throw std::runtime_error("rig: xlogo " + name + " never appeared");
    return *window;
}

xcb_window_t RigDesktop::spawnTerminal(const std::string& geometry) {
    const std::string name = "pf-term-" + std::to_string(++m_nextClientNumber);
    spawn({"xterm", "-name", name, "-geometry", geometry, "-e", "sleep", "600"});
    const auto window = waitForClient(name);
    if (!window)
        throw std::runtime_error("rig: xterm " + name + " never appeared");
    return *window;
}

void RigDesktop::terminate(pid_t pid) {
    if (kill(pid, SIGTERM) != 0)
        return;
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(Milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

std::optional<int> RigDesktop::waitForExit(pid_t pid, Milliseconds timeout) {
    std::optional<int> result;
    waitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid)
                return false;
            result = status;
            return true;
        },
        timeout);
    if (result)
        m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), pid), m_clients.end());
    return result;
}

void RigDesktop::terminateClients() {
    for (pid_t pid : m_clients)
        terminate(pid);
    m_clients.clear();
    waitUntil([&] {
        for (xcb_window_t window : clientList()) {
            XcbReply<xcb_get_property_reply_t> reply(
                m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS,
                                               XCB_ATOM_STRING, 0, 256));
            if (reply && std::string(static_cast<const char*>(xcb_get_property_value(reply.get())))
                                 .rfind("pf-", 0) == 0)
                return false;
        }
        return true;
    });
}

int RigDesktop::run(const std::vector<std::string>& argv) {
    return runProcess(argv, false).status;
}

std::string RigDesktop::capture(const std::vector<std::string>& argv) {
    return runProcess(argv, true).output;
}

xcb_atom_t RigDesktop::atom(const std::string& name) {
    XcbReply<xcb_intern_atom_reply_t> reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void RigDesktop::sync() {
    XcbReply<xcb_get_input_focus_reply_t> reply(m_connection, xcb_get_input_focus(m_connection));
    reply.get();
}

bool RigDesktop::waitUntil(const std::function<bool()>& condition, Milliseconds timeout,
                           const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (pump)
            pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(Milliseconds(5));
    }
}

std::vector<long> RigDesktop::cardinals(xcb_window_t window, const std::string& property) {
    XcbReply<xcb_get_property_reply_t> reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property),
                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 4096));
    std::vector<long> values;
    if (!reply || reply->format != 32)
        return values;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<long>(data[i]));
    return values;
}

std::vector<xcb_window_t> RigDesktop::clientList() {
    std::vector<xcb_window_t> windows;
    for (long value : cardinals(m_root, "_NET_CLIENT_LIST"))
        windows.push_back(static_cast<xcb_window_t>(value));
    return windows;
}

std::optional<xcb_window_t> RigDesktop::waitForClient(const std::string& instance,
                                                      Milliseconds timeout) {
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            for (xcb_window_t window : clientList()) {
                XcbReply<xcb_get_property_reply_t> reply(
                    m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS,
                                                   XCB_ATOM_STRING, 0, 256));
                if (!reply)
                    continue;
                const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
                const int length = xcb_get_property_value_length(reply.get());
                if (std::string(data, strnlen(data, static_cast<std::size_t>(length))) ==
                    instance) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    // Managed is not yet placed: wait until the frame extents are there too.
    // (A client-side-decorated window under mutter gets no _NET_FRAME_EXTENTS: its own shadow
    // extents stand for them.)
    if (found && m_options.windowManager != "none")
        waitUntil(
            [&] {
                return cardinals(*found, "_NET_FRAME_EXTENTS").size() == 4 ||
                       cardinals(*found, "_GTK_FRAME_EXTENTS").size() == 4;
            },
            timeout);
    // A window manager may set its properties before it maps the frame: input sent in between
    // would fall through to whatever lies below.
    if (found)
        waitUntil([&] { return isViewable(*found); }, timeout);
    return found;
}

bool RigDesktop::isViewable(xcb_window_t window) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        m_connection, xcb_get_window_attributes(m_connection, window));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<xcb_window_t> RigDesktop::activeWindow() {
    const auto values = cardinals(m_root, "_NET_ACTIVE_WINDOW");
    if (values.empty() || values[0] == 0)
        return std::nullopt;
    return static_cast<xcb_window_t>(values[0]);
}

bool RigDesktop::compositing() {
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        m_connection, xcb_get_selection_owner(m_connection, atom("_NET_WM_CM_S0")));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool RigDesktop::exists(xcb_window_t window) {
    XcbReply<xcb_get_geometry_reply_t> reply(m_connection, xcb_get_geometry(m_connection, window));
    return reply.get() != nullptr;
}

std::optional<RootRect> RigDesktop::outerFrame(xcb_window_t client) {
    // What the user sees: the client grown by the decorations the window manager announces,
    // less the shadows a client-side-decorated window draws around itself. The frame window's
    // own geometry is not it under every manager: mutter's frame includes invisible resize
    // borders around the visible one.
    const std::vector<long> extents = cardinals(client, "_NET_FRAME_EXTENTS");
    const std::vector<long> shadows = cardinals(client, "_GTK_FRAME_EXTENTS");
    if (extents.size() == 4 || shadows.size() == 4) {
        const std::optional<RootRect> inner = clientGeometry(client);
        if (!inner)
            return std::nullopt;
        long left = 0, right = 0, top = 0, bottom = 0;
        if (extents.size() == 4) {
            left += extents[0], right += extents[1], top += extents[2], bottom += extents[3];
        }
        if (shadows.size() == 4) {
            left -= shadows[0], right -= shadows[1], top -= shadows[2], bottom -= shadows[3];
        }
        return RootRect{inner->x - static_cast<int>(left), inner->y - static_cast<int>(top),
                        inner->width + static_cast<int>(left + right),
                        inner->height + static_cast<int>(top + bottom)};
    }
    // No window manager: the window itself (or whatever frames it), borders included.
    xcb_window_t current = client;
    for (int depth = 0; depth < 16; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(m_connection, xcb_query_tree(m_connection, current));
        if (!tree)
            return std::nullopt;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        current = tree->parent;
    }
    XcbReply<xcb_get_geometry_reply_t> geometry(m_connection,
                                                xcb_get_geometry(m_connection, current));
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        m_connection, xcb_translate_coordinates(m_connection, current, m_root, 0, 0));
    if (!origin)
        return std::nullopt;
    return RootRect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border};
}

std::optional<RootRect> RigDesktop::clientGeometry(xcb_window_t client) {
    XcbReply<xcb_get_geometry_reply_t> geometry(m_connection,
                                                xcb_get_geometry(m_connection, client));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        m_connection, xcb_translate_coordinates(m_connection, client, m_root, 0, 0));
    if (!geometry || !origin)
        return std::nullopt;
    return RootRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::vector<RootRect> RigDesktop::monitors() {
    XcbReply<xcb_randr_get_monitors_reply_t> reply(m_connection,
                                                   xcb_randr_get_monitors(m_connection, m_root, 1));
    std::vector<RootRect> result;
    if (!reply)
        return result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const RootRect rect{it.data->x, it.data->y, it.data->width, it.data->height};
        if (it.data->primary)
            result.insert(result.begin(), rect);
        else
            result.push_back(rect);
    }
    return result;
}
