// Drag snapping on the test desktop: Paneforge's CPU time over a 2,000-motion title-bar drag that
// xdotool sends as fast as it can, next to the X11 adapter alone and to openbox moving the window,
// and how long the preview trails the last motion once it stops. The same drag over a monitor
// with three columns, Shift held, next to the Classic one.
#include "InProcessPaneforge.h"
#include "RigDesktop.h"
#include "logic/zones/LayoutLibrary.h"
#include "x11/connection/XcbReply.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMotions = 2000;
constexpr RootRect kLeftHalf{0, 0, 960, 1080};
constexpr RootRect kMonitor{0, 0, 1920, 1080};
constexpr RootRect kFirstColumn{0, 0, 640, 1080};

// openbox, or the window manager PANEFORGE_RIG_WINDOW_MANAGER names (xfwm4, icewm, ...); the
// counters keep openbox's name whichever it is.
RigOptions rigOptions() {
    RigOptions options = RigOptions::withLayout("single");
    if (const char* manager = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER"))
        options.windowManager = manager;
    return options;
}

struct Desk {
    RigDesktop rig{rigOptions()};
    std::unique_ptr<QApplication> application;
    xcb_window_t logo = 0;
    pid_t windowManager = 0;
    pid_t server = 0;

    Desk() {
        static int argc = 1;
        static char name[] = "drag-rig-bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = std::make_unique<QApplication>(argc, argv);
        logo = rig.spawnLogo("400x300+700+400");
        windowManager = rig.recordedPid("wm").value_or(0);
        server = rig.recordedPid("server").value_or(0);
    }
};

Desk& desk() {
    static Desk instance;
    return instance;
}

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User and system time of another process, from /proc/PID/stat (fields 14 and 15).
double otherProcessCpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return (user + system) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t spawnTool(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

// Runs the Qt loop (blocking in poll, as the application does) until the condition holds.
void runLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds step,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(30000)) {
    if (condition())
        return;
    QEventLoop loop;
    QTimer check;
    const auto deadline = Clock::now() + timeout;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition() || Clock::now() > deadline)
            loop.quit();
    });
    check.start(static_cast<int>(step.count()));
    loop.exec();
}

std::optional<RootRect> previewOnScreen(InProcessPaneforge& paneforge) {
    if (paneforge.overlay == nullptr || !paneforge.overlay->isVisible())
        return std::nullopt;
    RigDesktop& rig = desk().rig;
    const auto window = static_cast<xcb_window_t>(paneforge.overlay->winId());
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        rig.connection(), xcb_get_window_attributes(rig.connection(), window));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    return rig.outerFrame(window);
}

// Press on the title bar, kMotions moves back and forth through the centre zone and the space
// around it, the last one on the middle of the left edge; the button stays down.
// With zones, Shift goes down with the button and stays down.
std::vector<std::string> dragCommand(const RootRect& frame, bool zoned) {
    std::vector<std::string> command = {"xdotool",
                                        "mousemove",
                                        std::to_string(frame.x + frame.width / 2),
                                        std::to_string(frame.y + 10),
                                        "mousedown",
                                        "1"};
    if (zoned)
        command.insert(command.end(), {"keydown", "shift"});
    for (int i = 0; i < kMotions - 1; ++i) {
        const int phase = i % 200;
        const int x = 200 + (phase < 100 ? phase : 200 - phase) * 15;
        const int y = 200 + (i % 70) * 10;
        command.insert(command.end(), {"mousemove", std::to_string(x), std::to_string(y)});
    }
    command.insert(command.end(), {"mousemove", "0", "540"});
    return command;
}

enum class Monitor { classic, threeColumns };

void dragWith(benchmark::State& state, bool withWindowManager, Monitor monitor = Monitor::classic) {
    Desk& d = desk();
    InProcessPaneforge paneforge(withWindowManager);
    runLoopUntil([&] { return paneforge.isReady(); }, std::chrono::milliseconds(5));
    const bool zoned = monitor == Monitor::threeColumns;
    LayoutLibrary layouts;
    if (zoned) {
        const std::vector<ScreenPtr> screens = paneforge.windowSystem->screens();
        std::vector<MonitorIdentity> present;
        for (const ScreenPtr& screen : screens)
            present.push_back(screen->identity());
        layouts.assignments().assign(present, 0, "Columns 3");
        paneforge.manager->setZoneLayouts([&layouts] { return &layouts; });
    }
    // The preview at the end of the drag (every zone, with zones), and where the drop puts the
    // window.
    const RootRect finalPreview = zoned ? kMonitor : kLeftHalf;
    const RootRect dropped = zoned ? kFirstColumn : kLeftHalf;
    long configureEvents = 0;
    auto counting = paneforge.connection->listen(
        XCB_CONFIGURE_NOTIFY, [&](const xcb_generic_event_t&) { ++configureEvents; });

    double ownCpu = 0, windowManagerCpu = 0, serverCpu = 0, motionSeconds = 0, lagMs = 0;
    long events = 0, previewsRightAtStop = 0, previewsLate = 0, previewsMissing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.rig.run({"wmctrl", "-i", "-r", std::to_string(d.logo), "-e", "0,700,400,400,300"});
        // openbox moves the frame first and resizes it after: the press must wait for the size,
        // or it lands beyond the shrunk title bar and no drag starts.
        runLoopUntil(
            [&] {
                const auto frame = d.rig.outerFrame(d.logo);
                return frame && frame->x == 700 && frame->y == 400 && frame->width < 500;
            },
            std::chrono::milliseconds(5));
        // Paneforge takes in the same move on its own connection before the press.
        runLoopUntil([] { return false; }, std::chrono::milliseconds(5),
                     std::chrono::milliseconds(50));
        const std::vector<std::string> command = dragCommand(*d.rig.outerFrame(d.logo), zoned);
        state.ResumeTiming();

        configureEvents = 0;
        const double cpu0 = processCpuMs();
        const double wm0 = otherProcessCpuMs(d.windowManager);
        const double server0 = otherProcessCpuMs(d.server);
        const auto start = Clock::now();
        const pid_t tool = spawnTool(command);
        int status = 0;
        runLoopUntil([&] { return waitpid(tool, &status, WNOHANG) == tool; },
                     std::chrono::milliseconds(5));
        const auto stopped = Clock::now();
        // The motion has stopped: how long until the preview shows the final target?
        if (withWindowManager) {
            if (previewOnScreen(paneforge) == finalPreview) {
                ++previewsRightAtStop;
            } else {
                runLoopUntil([&] { return previewOnScreen(paneforge) == finalPreview; },
                             std::chrono::milliseconds(1), std::chrono::milliseconds(3000));
                if (previewOnScreen(paneforge) == finalPreview) {
                    ++previewsLate;
                    lagMs +=
                        std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
                } else {
                    ++previewsMissing;
                }
            }
        }
        // Let the events of the drag drain before reading the costs.
        runLoopUntil([] { return false; }, std::chrono::milliseconds(5),
                     std::chrono::milliseconds(100));
        ownCpu += processCpuMs() - cpu0;
        windowManagerCpu += otherProcessCpuMs(d.windowManager) - wm0;
        serverCpu += otherProcessCpuMs(d.server) - server0;
        motionSeconds += std::chrono::duration<double>(stopped - start).count();
        events += configureEvents;

        state.PauseTiming();
        d.rig.run({"xdotool", "mouseup", "1", "keyup", "shift"});
        if (withWindowManager) {
            // The drop's request must be complete: while it is outstanding, moves are not drags.
            runLoopUntil(
                [&] {
                    return d.rig.outerFrame(d.logo) == dropped &&
                           !paneforge.manager->isManipulating();
                },
                std::chrono::milliseconds(5), std::chrono::milliseconds(3000));
        }
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["paneforge_cpu_ms"] = ownCpu / n;
    state.counters["openbox_cpu_ms"] = windowManagerCpu / n;
    // What the preview's requests cost the X server (Xvfb) is no one's above: work moved from
    // Paneforge to the server shows here.
    state.counters["x_server_cpu_ms"] = serverCpu / n;
    state.counters["motion_s"] = motionSeconds / n;
    state.counters["configure_events"] = static_cast<double>(events) / n;
    // How many motions openbox turns into moves varies with the load; the cost per move does not.
    state.counters["paneforge_cpu_us_per_event"] =
        events > 0 ? ownCpu * 1e3 / static_cast<double>(events) : 0;
    if (withWindowManager) {
        // Out of the iterations: the preview on the final target as the motion stopped, shown
        // only afterwards (with the mean delay of those), or never (within 3 s).
        state.counters["preview_at_stop"] = static_cast<double>(previewsRightAtStop);
        state.counters["preview_late"] = static_cast<double>(previewsLate);
        state.counters["preview_missing"] = static_cast<double>(previewsMissing);
        state.counters["preview_late_ms"] =
            previewsLate > 0 ? lagMs / static_cast<double>(previewsLate) : 0;
    }
}

void DragOf2000MotionsAdapterOnly(benchmark::State& state) {
    dragWith(state, false);
}
void DragOf2000MotionsWithSnapping(benchmark::State& state) {
    dragWith(state, true);
}
void DragOf2000MotionsWithSnappingIntoZones(benchmark::State& state) {
    dragWith(state, true, Monitor::threeColumns);
}

BENCHMARK(DragOf2000MotionsAdapterOnly)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DragOf2000MotionsWithSnapping)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DragOf2000MotionsWithSnappingIntoZones)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
