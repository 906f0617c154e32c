// Paneforge on the desktops people run: one window manager per run (PANEFORGE_RIG_WINDOW_MANAGER,
// openbox when unset; CMakeLists.txt registers one run per manager), one monitor with a 40-px
// panel along the bottom. Placements go through WindowManager::applyPlacement, as the tray menu
// and the shortcuts do, and are read back on the rig's own connection.
#include "InProcessPaneforge.h"
#include "RigDesktop.h"

#include "logic/placement/TargetGeometry.h"
#include "logic/placement/WindowTargetPosition.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The monitor and what the panel leaves of it, in root coordinates.
constexpr RootRect kMonitor{0, 0, 1920, 1080};
constexpr RootRect kVisible{0, 0, 1920, 1040};

std::string windowManagerUnderTest() {
    const char* name = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return name != nullptr && *name != '\0' ? name : "openbox";
}

// Cases a window manager does not let pass, for a reason of its own (not a fault of
// Paneforge's): manager, case, reason.
struct ManagerLimit {
    const char* windowManager;
    const char* what;
    const char* reason;
};
const ManagerLimit kManagerLimits[] = {
    {"mutter", "background: an iconic terminal",
     "mutter maps a window that asks to start iconic as a normal one and activates it"},
    {"muffin", "background: an iconic terminal",
     "muffin maps a window that asks to start iconic as a normal one and activates it"},
    {"mutter", "tile-all",
     "mutter keeps windows out of a panel's strip: the grid's lower cells, which cover the whole "
     "monitor, end the panel's height higher"},
    {"muffin", "tile-all",
     "muffin keeps windows out of a panel's strip: the grid's lower cells, which cover the whole "
     "monitor, end the panel's height higher"},
    {"marco", "tile-all",
     "marco keeps windows out of a panel's strip: the grid's lower cells, which cover the whole "
     "monitor, end the panel's height higher"},
};

const char* limitOf(const std::string& what) {
    for (const ManagerLimit& limit : kManagerLimits) {
        if (windowManagerUnderTest() == limit.windowManager && what == limit.what)
            return limit.reason;
    }
    return nullptr;
}

// The target in root coordinates, edges rounded as the window manager rounds them.
RootRect rootTarget(WindowTargetPosition target) {
    const Rect visible{double(kVisible.x), double(kMonitor.height - kVisible.height),
                       double(kVisible.width), double(kVisible.height)};
    const Rect r = TargetGeometry::targetFrame(target, visible);
    const long x1 = std::lround(r.x), x2 = std::lround(r.x + r.width);
    const long y1 = std::lround(r.y), y2 = std::lround(r.y + r.height);
    return RootRect{int(x1), int(kMonitor.height - y2), int(x2 - x1), int(y2 - y1)};
}

bool near(int a, int b) {
    return std::abs(a - b) <= 1;
}
bool near(const std::optional<RootRect>& a, const RootRect& b) {
    return a && near(a->x, b.x) && near(a->y, b.y) && near(a->width, b.width) &&
           near(a->height, b.height);
}
bool inside(const RootRect& inner, const RootRect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 &&
           inner.x + inner.width <= outer.x + outer.width + 1 &&
           inner.y + inner.height <= outer.y + outer.height + 1;
}

// Which outer edges of the visible frame a target touches.
struct Edges {
    bool left, right, top, bottom;
};
Edges outerEdges(const RootRect& t) {
    return {t.x == kVisible.x, t.x + t.width == kVisible.x + kVisible.width, t.y == kVisible.y,
            t.y + t.height == kVisible.y + kVisible.height};
}

std::vector<WindowTargetPosition> regionTargets() {
    std::vector<WindowTargetPosition> targets;
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (TargetPositions::isRegion(target))
            targets.push_back(target);
    }
    return targets;
}

RigDesktop* rig = nullptr;
QApplication* application = nullptr;
InProcessPaneforge* paneforge = nullptr;

class Desktops : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RigOptions options;
        options.windowManager = windowManagerUnderTest();
        options.panels = {"MAIN:bottom:40"};
        rig = new RigDesktop(options);
        static int argc = 1;
        static char name[] = "desktops-test";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = new QApplication(argc, argv);
        paneforge = new InProcessPaneforge();
        ASSERT_TRUE(pumpUntil([] { return paneforge->isReady(); }));
    }
    static void TearDownTestSuite() {
        delete paneforge;
        paneforge = nullptr;
        delete application;
        application = nullptr;
        delete rig;
        rig = nullptr;
    }
    void TearDown() override {
        for (pid_t pid : clients)
            rig->terminate(pid);
        clients.clear();
        pumpUntil([] { return paneforge->windowSystem->allWindows().empty(); });
    }

    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = 5s) {
        return rig->waitUntil(condition, timeout, [] { QCoreApplication::processEvents(); });
    }
    static void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    // Starts a client, waits until the window manager shows it and Paneforge tracks it.
    xcb_window_t start(std::vector<std::string> argv, const std::string& instance,
                       std::chrono::milliseconds timeout = 20s) {
        clients.push_back(rig->spawn(argv));
        const auto window = rig->waitForClient(instance, timeout);
        if (!window)
            throw std::runtime_error(instance + " did not appear");
        pumpUntil([&] { return paneforge->windowSystem->windowById(*window) != nullptr; });
        return *window;
    }
    xcb_window_t startLogo(const std::string& geometry = "400x300+300+200") {
        const std::string name = "pf-desk-" + std::to_string(++spawned);
        return start({"xlogo", "-name", name, "-geometry", geometry}, name);
    }
    xcb_window_t startHinted(const std::vector<std::string>& options) {
        const std::string name = "pf-hinted-" + std::to_string(++spawned);
        std::vector<std::string> argv = {"/usr/bin/python3", PANEFORGE_RIG_FOLDER "/hinted.py",
                                         name, "400x300+300+200"};
        argv.insert(argv.end(), options.begin(), options.end());
        return start(argv, name);
    }
    // Makes a window the active one, as a click on it would.
    void activate(xcb_window_t window) {
        rig->run({"xdotool", "windowactivate", std::to_string(window)});
        ASSERT_TRUE(pumpUntil([&] { return rig->activeWindow() == window; }))
            << "the window manager did not activate the window";
        ASSERT_TRUE(pumpUntil([&] {
            const WindowPtr& current = paneforge->manager->currentWindow();
            return current && current == paneforge->windowSystem->windowById(window);
        }));
    }
    // A placement by the tray menu or a shortcut, waited for until it completed and the window
    // has been quiet for a moment.
    void place(WindowTargetPosition target) {
        paneforge->manager->applyPlacement(target);
        pumpUntil([] { return !paneforge->manager->isManipulating(); });
        pumpFor(200ms);
    }

    std::vector<pid_t> clients;
    static inline int spawned = 0;
};

// Every region target, for xlogo (the manager's own decorations) and a GTK 3 header-bar window
// (client-side decorations with shadows): the visible frame ends on the target.
class DesktopsPlacement : public Desktops, public testing::WithParamInterface<const char*> {};

TEST_P(DesktopsPlacement, EveryRegionTargetEndsOnTheVisibleFrame) {
    const std::string kind = GetParam();
    if (const char* reason = limitOf(kind + " placement"))
        GTEST_SKIP() << windowManagerUnderTest() << ": " << reason;
    const xcb_window_t window =
        kind == "xlogo" ? startLogo()
                        : start({"gtk3-demo"}, "gtk3-demo", 30s); // its main window's instance
    if (kind != "xlogo" && rig->compositing()) {
        // With a compositor, a header-bar window announces its shadows once it has drawn; the
        // window manager reads them too. A request made before both know them is one the user
        // can't make: the window isn't on screen yet.
        ASSERT_TRUE(pumpUntil(
            [&] { return rig->cardinals(window, "_GTK_FRAME_EXTENTS").size() == 4; }, 20s))
            << "gtk3-demo never announced its shadows";
        pumpFor(500ms);
    }
    activate(window);
    std::vector<std::string> misses;
    for (WindowTargetPosition target : regionTargets()) {
        const RootRect expected = rootTarget(target);
        place(target);
        pumpUntil([&] { return near(rig->outerFrame(window), expected); }, 2s);
        const auto frame = rig->outerFrame(window);
        if (!near(frame, expected)) {
            std::ostringstream miss;
            miss << TargetPositions::rawValue(target) << ": " << (frame ? *frame : RootRect{})
                 << " instead of " << expected;
            misses.push_back(miss.str());
        }
    }
    EXPECT_TRUE(misses.empty()) << windowManagerUnderTest() << ", " << kind << ":\n"
                                << testing::PrintToString(misses);
}

INSTANTIATE_TEST_SUITE_P(Clients, DesktopsPlacement, testing::Values("xlogo", "gtk3-demo"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// A window whose minimum size is larger than the target keeps its minimum size, stays inside the
// visible frame and touches the target's outer edges.
TEST_F(Desktops, AWindowLargerThanTheTargetStaysInsideTouchingTheOuterEdges) {
    if (const char* reason = limitOf("min size"))
        GTEST_SKIP() << windowManagerUnderTest() << ": " << reason;
    const xcb_window_t window = startHinted({"--min", "1100x300"});
    activate(window);
    for (WindowTargetPosition target :
         {WindowTargetPosition::right, WindowTargetPosition::left, WindowTargetPosition::topRight,
          WindowTargetPosition::bottomRight, WindowTargetPosition::right1_3,
          WindowTargetPosition::middle1_3, WindowTargetPosition::center}) {
        SCOPED_TRACE(TargetPositions::rawValue(target));
        const RootRect t = rootTarget(target);
        place(target);
        const auto frame = rig->outerFrame(window);
        ASSERT_TRUE(frame);
        EXPECT_GE(frame->width, 1100) << *frame;
        EXPECT_TRUE(inside(*frame, kVisible)) << *frame << " leaves the visible frame";
        const Edges outer = outerEdges(t);
        if (outer.left) {
            EXPECT_TRUE(near(frame->x, t.x)) << *frame;
        }
        if (outer.right) {
            EXPECT_TRUE(near(frame->x + frame->width, t.x + t.width)) << *frame;
        }
        if (outer.top) {
            EXPECT_TRUE(near(frame->y, t.y)) << *frame;
        }
        if (outer.bottom) {
            EXPECT_TRUE(near(frame->y + frame->height, t.y + t.height)) << *frame;
        }
        // The height has room: it is the target's.
        EXPECT_TRUE(near(frame->height, t.height)) << *frame;
    }
}

// A window with resize increments (a terminal) ends a little smaller than the target: it touches
// the edges the target touches and leaves the gap on the inner side, so two halves meet the
// monitor's edges.
TEST_F(Desktops, ATerminalTouchesTheOuterEdgesOfItsTarget) {
    if (const char* reason = limitOf("increments"))
        GTEST_SKIP() << windowManagerUnderTest() << ": " << reason;
    const std::string name = "pf-term-" + std::to_string(++spawned);
    const xcb_window_t terminal =
        start({"xterm", "-name", name, "-geometry", "80x24+300+200", "-e", "sleep", "600"}, name);
    activate(terminal);
    for (WindowTargetPosition target :
         {WindowTargetPosition::right, WindowTargetPosition::left, WindowTargetPosition::bottom,
          WindowTargetPosition::bottomRight, WindowTargetPosition::topRight,
          WindowTargetPosition::right1_3}) {
        SCOPED_TRACE(TargetPositions::rawValue(target));
        const RootRect t = rootTarget(target);
        place(target);
        const auto frame = rig->outerFrame(terminal);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(inside(*frame, t)) << *frame << " is not inside " << t;
        const Edges outer = outerEdges(t);
        // Where a target touches both opposite edges, the window keeps the left and the top.
        if (outer.left) {
            EXPECT_TRUE(near(frame->x, t.x)) << *frame;
        } else if (outer.right) {
            EXPECT_TRUE(near(frame->x + frame->width, t.x + t.width)) << *frame;
        }
        if (outer.top) {
            EXPECT_TRUE(near(frame->y, t.y)) << *frame;
        } else if (outer.bottom) {
            EXPECT_TRUE(near(frame->y + frame->height, t.y + t.height)) << *frame;
        }
    }
}

// A window that arrives in the background (iconic, or asking not to be focused as programs
// started in the background do) leaves the next placement on the window the user works in.
TEST_F(Desktops, ABackgroundWindowsArrivalLeavesThePlacementOnTheFocusedWindow) {
    if (const char* reason = limitOf("background window"))
        GTEST_SKIP() << windowManagerUnderTest() << ": " << reason;
    struct Case {
        const char* what;
        std::function<xcb_window_t()> start;
    };
    const Case cases[] = {
        {"an iconic terminal",
         [&] {
             const std::string name = "pf-background-" + std::to_string(++spawned);
             return start({"xterm", "-iconic", "-name", name, "-geometry", "80x24+100+100", "-e",
                           "sleep", "600"},
                          name);
         }},
        {"a window that asks not to be focused",
         [&] {
             return startHinted({"--focus", "no"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (const char* reason = limitOf(std::string("background: ") + c.what)) {
            std::cout << "[ LIMITED  ] " << c.what << ": " << reason << "\n";
            continue;
        }
        const xcb_window_t focused = startLogo("400x300+700+300");
        activate(focused);
        const xcb_window_t background = c.start();
        pumpFor(300ms);
        if (rig->activeWindow() != focused) {
            ADD_FAILURE() << "the window manager activated the new window";
            continue;
        }
        const auto backgroundBefore = rig->clientGeometry(background);
        place(WindowTargetPosition::left);
        EXPECT_TRUE(pumpUntil([&] {
            return near(rig->outerFrame(focused), rootTarget(WindowTargetPosition::left));
        })) << *rig->outerFrame(focused);
        EXPECT_EQ(rig->clientGeometry(background), backgroundBefore);
    }
}

// Tile-all puts each window of the monitor on its own cell of the grid.
TEST_F(Desktops, TileAllGivesEveryWindowItsCell) {
    if (const char* reason = limitOf("tile-all"))
        GTEST_SKIP() << windowManagerUnderTest() << ": " << reason;
    std::vector<xcb_window_t> windows;
    for (const char* geometry : {"300x200+100+100", "300x200+500+300", "300x200+900+500"})
        windows.push_back(startLogo(geometry));
    paneforge->manager->tileAllWindows();
    const std::vector<WindowPtr> order = paneforge->windowSystem->allWindows();
    ASSERT_EQ(order.size(), windows.size());
    const Rect screen{0, 0, double(kMonitor.width), double(kMonitor.height)};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Rect cell = TargetGeometry::tileCell(screen, order.size(), k);
        const RootRect expected{int(std::lround(cell.x)),
                                int(kMonitor.height - std::lround(cell.y + cell.height)),
                                int(std::lround(cell.width)), int(std::lround(cell.height))};
        xcb_window_t client = 0;
        for (xcb_window_t w : windows) {
            if (paneforge->windowSystem->windowById(w) == order[k])
                client = w;
        }
        ASSERT_NE(client, 0u);
        EXPECT_TRUE(pumpUntil([&] { return near(rig->outerFrame(client), expected); }, 3s))
            << "window " << k << ": " << *rig->outerFrame(client) << " instead of " << expected;
    }
}

} // namespace
