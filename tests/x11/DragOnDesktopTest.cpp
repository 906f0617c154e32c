// Drag snapping on a real desktop: xdotool drags xlogo by its title bar under openbox (and, in a
// second run, icewm) while Paneforge runs in this process (X11 adapter, window manager and
// preview), as main wires them.
#include "InProcessPaneforge.h"
#include "RigDesktop.h"
#include "ScreenPixels.h"
#include "TitleBarPress.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

const Rgb kBlue{133, 196, 255};
constexpr double kAlpha = 64.0 / 255;

// Two 1920 x 1080 monitors side by side; a 40-px panel along the bottom of the left one.
constexpr RootRect kLeftVisible{0, 0, 1920, 1040};
constexpr RootRect kLeftHalf{0, 0, 960, 1040};
constexpr RootRect kTopLeftQuarter{0, 0, 960, 520};
constexpr RootRect kCentred{480, 260, 960, 520};
constexpr RootRect kRightMonitor{1920, 0, 1920, 1080};

// Drags a window manager does not let end on Paneforge's target, for a reason of its own:
// manager, test (its name, or the start of it; empty for every test), reason.
struct ManagerLimit {
    const char* windowManager;
    const char* test;
    const char* reason;
};
constexpr const char* kMuffinTiles =
    "muffin's own edge tiling (org.cinnamon.muffin edge-tiling, on by default) tiles the window "
    "itself at the drop, on its own idea of the screen (one 3840-px screen on the rig), and "
    "animates it; Paneforge restores the window and places it again, but the two race and now "
    "and then the drop ends where muffin left it. The preferences say so; muffin-notiling runs "
    "these drags with muffin's tiling off";
constexpr const char* kBreezeDrawsNoBottomBorder =
    "Breeze draws no bottom border: the resize handle lies outside the visible frame";
constexpr const char* kXfwm4SeesOneMonitor =
    "xfwm4 knows only monitors that have a RandR output (through GDK); the rig's second monitor "
    "is an xrandr --setmonitor monitor without one, so xfwm4 keeps the last 29 px (its title "
    "bar's height) of any window on the first monitor; wmctrl's moves end there too";
const ManagerLimit kManagerLimits[] = {
    {"kwin", "ResizeByTheWindowEdgeNeverSnaps", kBreezeDrawsNoBottomBorder},
    {"kwin-notiling", "ResizeByTheWindowEdgeNeverSnaps", kBreezeDrawsNoBottomBorder},
    {"muffin", "LeftEdgePreviewsTheLeftHalf", kMuffinTiles},
    {"muffin", "ALeftHandedMouseDrops", kMuffinTiles},
    {"muffin", "AMonitorAboveThePrimary", kMuffinTiles},
    {"muffin", "PreviewOffStillSnaps", kMuffinTiles},
    {"muffin", "PreviewShowsWhereTheWindowLands/TopEdge", kMuffinTiles},
    {"muffin", "PreviewShowsWhereTheWindowLands/TopLeftCorner", kMuffinTiles},
    {"xfwm4", "AMonitorAboveThePrimary", kXfwm4SeesOneMonitor},
    {"xfwm4-nocompositor", "AMonitorAboveThePrimary", kXfwm4SeesOneMonitor},
    {"xfwm4", "PreviewShowsWhereTheWindowLands/TopEdgeOfTheSecondMonitor", kXfwm4SeesOneMonitor},
    {"xfwm4-nocompositor", "PreviewShowsWhereTheWindowLands/TopEdgeOfTheSecondMonitor",
     kXfwm4SeesOneMonitor},
};

// Window managers that now and then take no press as the start of a move or resize, however
// often the test presses again: then no drag happens and nothing of Paneforge's is under test.
constexpr const char* kMuffinLetsPressesPass =
    "muffin now and then takes no press on a window as the start of a move or resize, repeated "
    "for 15 s: no drag happened, so nothing of Paneforge's was tested";
const ManagerLimit kPressesMayPass[] = {
    {"muffin", "", kMuffinLetsPressesPass},
    {"muffin-notiling", "", kMuffinLetsPressesPass},
};

std::string windowManagerUnderTest() {
    for (const char* variable : {"PANEFORGE_RIG_WINDOW_MANAGER", "PANEFORGE_DRAG_WINDOW_MANAGER"}) {
        const char* windowManager = std::getenv(variable);
        if (windowManager != nullptr && *windowManager != '\0')
            return windowManager;
    }
    return "openbox";
}

template <std::size_t N> const char* limitOfCurrentTest(const ManagerLimit (&limits)[N]) {
    const std::string manager = windowManagerUnderTest();
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const ManagerLimit& limit : limits) {
        if (manager == limit.windowManager && test.rfind(limit.test, 0) == 0)
            return limit.reason;
    }
    return nullptr;
}

RigDesktop* rig = nullptr;
QApplication* application = nullptr;
InProcessPaneforge* paneforge = nullptr;

class DragOnDesktop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RigOptions options = RigOptions::withLayout("side");
        options.panels = {"LEFT:bottom:40"};
        // The same drags under every other window manager (see CMakeLists.txt).
        options.windowManager = windowManagerUnderTest();
        rig = new RigDesktop(options);
        static int argc = 1;
        static char name[] = "drag-test";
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
    void SetUp() override {
        if (const char* reason = limitOfCurrentTest(kManagerLimits))
            GTEST_SKIP() << reason;
    }
    void TearDown() override {
        if (pressed)
            release();
        if (buttonsSwapped)
            rig->run({"xmodmap", "-e", "pointer = default"});
        for (pid_t pid : clients)
            rig->terminate(pid);
        // The next test's window must not arrive while the window manager still manages these:
        // mutter places it at the work area's origin then, whatever position it asks for.
        pumpUntil([this] {
            const std::vector<xcb_window_t> listed = rig->clientList();
            return std::none_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
                return std::find(listed.begin(), listed.end(), window) != listed.end();
            });
        });
        if (compositor > 0) {
            rig->terminate(compositor);
            pumpUntil([] { return !paneforge->compositor->isCompositing(); });
        }
        paneforge->settings->setBool(SettingsKeys::displayOverlayWindow, true);
        paneforge->settings->setBool(SettingsKeys::autoCenterWindow, true);
    }

    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = 5s) {
        return rig->waitUntil(condition, timeout, [] { QCoreApplication::processEvents(); });
    }
    static void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    xcb_window_t spawnLogo(const std::string& geometry) {
        const std::string name = "pf-drag-" + std::to_string(++spawned);
        clients.push_back(rig->spawn({"xlogo", "-name", name, "-geometry", geometry}));
        auto window = rig->waitForClient(name);
        if (!window)
            throw std::runtime_error("xlogo did not appear");
        windows.push_back(*window);
        // Paneforge tracks it before the drag starts.
        pumpUntil([&] { return paneforge->windowSystem->windowById(*window) != nullptr; });
        return *window;
    }

    // Presses the left button (the device's first, unless a test swapped them) at a point on a
    // window and moves in steps to another, holding the button. The first steps are repeated
    // until the window manager moves or resizes the window (TitleBarPress.h says why). Returns
    // whether the drag started; if not, the test has failed, or is skipped under a window
    // manager known to let presses pass.
    [[nodiscard]] bool pressAndMove(xcb_window_t window, int fromX, int fromY, int toX, int toY) {
        constexpr int kSteps = 8;
        const auto stepTo = [&](int step) -> std::vector<std::string> {
            return {"mousemove", std::to_string(fromX + (toX - fromX) * step / kSteps),
                    std::to_string(fromY + (toY - fromY) * step / kSteps), "sleep", "0.02"};
        };
        const TitleBarPress::Steps steps{
            .pressAndMove =
                [&] {
                    std::vector<std::string> command = {
                        "xdotool",   "mousemove", std::to_string(fromX), std::to_string(fromY),
                        "mousedown", leftButton()};
                    // Two steps: openbox starts a move on the first motion past its threshold
                    // and moves the window from the next one.
                    for (int step = 1; step <= 2; ++step) {
                        for (const std::string& word : stepTo(step))
                            command.push_back(word);
                    }
                    const bool ran = runWhilePumping(command) == 0;
                    pressed = ran;
                    return ran;
                },
            .release = [&] { release(); },
            .frame = [&] { return rig->outerFrame(window); },
            .waitUntil = [](const std::function<bool()>& condition,
                            std::chrono::milliseconds time) { return pumpUntil(condition, time); },
        };
        const auto before = rig->outerFrame(window);
        switch (TitleBarPress::untilTheWindowMoves(steps, 15s)) {
        case TitleBarPress::Outcome::dragging:
            break;
        case TitleBarPress::Outcome::couldNotPress:
            ADD_FAILURE() << "xdotool could not press and move";
            return false;
        case TitleBarPress::Outcome::neverTaken: {
            std::ostringstream what;
            what << "the window manager never took the press as a drag; the window stays at "
                 << before.value_or(RootRect{}) << ", pressed at " << fromX << "," << fromY;
            if (const char* reason = limitOfCurrentTest(kPressesMayPass)) {
                [&] { GTEST_SKIP() << reason << " (" << what.str() << ")"; }();
            } else {
                ADD_FAILURE() << what.str();
            }
            return false;
        }
        }
        std::vector<std::string> command = {"xdotool"};
        for (int step = 3; step <= kSteps; ++step) {
            for (const std::string& word : stepTo(step))
                command.push_back(word);
        }
        if (runWhilePumping(command) != 0) {
            ADD_FAILURE() << "xdotool could not move on";
            return false;
        }
        return true;
    }
    // Runs a tool while this process keeps handling its events, as Paneforge does while the
    // user drags; returns the tool's exit status.
    static int runWhilePumping(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            return -1;
        int status = 0;
        pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A title-bar drag of the window to a point, the button still held; whether it started.
    [[nodiscard]] bool dragTitleBarTo(xcb_window_t client, int toX, int toY) {
        const auto frame = rig->outerFrame(client);
        if (!frame) {
            ADD_FAILURE() << "the window has no frame";
            return false;
        }
        return pressAndMove(client, frame->x + frame->width / 2, frame->y + 10, toX, toY);
    }
    void release() {
        runWhilePumping({"xdotool", "mouseup", leftButton()});
        pressed = false;
    }
    // xdotool presses device buttons; the pointer mapping makes one of them the left button.
    std::string leftButton() const { return buttonsSwapped ? "3" : "1"; }

    // The preview as the X server has it: its geometry while mapped, none while hidden.
    static std::optional<RootRect> previewOnScreen() {
        if (paneforge->overlay == nullptr)
            return std::nullopt;
        const auto window = static_cast<xcb_window_t>(paneforge->overlay->winId());
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            rig->connection(), xcb_get_window_attributes(rig->connection(), window));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        return rig->outerFrame(window);
    }
    // The window manager's frame window of a client (its ancestor just below the root), borders
    // included: invisible resize borders are part of it.
    static std::optional<RootRect> frameWindowBox(xcb_window_t client) {
        xcb_connection_t* c = rig->connection();
        xcb_window_t frame = client;
        while (true) {
            XcbReply<xcb_query_tree_reply_t> up(c, xcb_query_tree(c, frame));
            if (!up)
                return std::nullopt;
            if (up->parent == rig->root())
                break;
            frame = up->parent;
        }
        XcbReply<xcb_get_geometry_reply_t> geometry(c, xcb_get_geometry(c, frame));
        if (!geometry)
            return std::nullopt;
        const int border = 2 * geometry->border_width;
        return RootRect{geometry->x, geometry->y, geometry->width + border,
                        geometry->height + border};
    }
    // Whether the preview is stacked above the window manager's frame of a client.
    static bool previewIsAbove(xcb_window_t client) {
        xcb_connection_t* c = rig->connection();
        xcb_window_t frame = client;
        while (true) {
            XcbReply<xcb_query_tree_reply_t> up(c, xcb_query_tree(c, frame));
            if (!up || up->parent == rig->root())
                break;
            frame = up->parent;
        }
        XcbReply<xcb_query_tree_reply_t> tree(c, xcb_query_tree(c, rig->root()));
        if (!tree)
            return false;
        // Children come bottom to top.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        const auto preview = static_cast<xcb_window_t>(paneforge->overlay->winId());
        int framePosition = -1, previewPosition = -1;
        for (int i = 0; i < count; ++i) {
            if (children[i] == frame)
                framePosition = i;
            if (children[i] == preview)
                previewPosition = i;
        }
        return framePosition >= 0 && previewPosition > framePosition;
    }
    // Waits for the drop: the monitor is gone and the window has settled.
    static void waitForDrop() {
        ASSERT_TRUE(pumpUntil([] { return !paneforge->manager->isMouseMonitorInstalled(); }));
        ASSERT_TRUE(pumpUntil([] { return !paneforge->manager->isManipulating(); }));
        pumpFor(150ms);
    }
    void startCompositor() {
        compositor = rig->spawn({"xcompmgr"});
        ASSERT_TRUE(pumpUntil([] { return paneforge->compositor->isCompositing(); }));
    }

    std::vector<pid_t> clients;
    std::vector<xcb_window_t> windows;
    pid_t compositor = 0;
    bool pressed = false;
    bool buttonsSwapped = false;
    static inline int spawned = 0;
};

TEST_F(DragOnDesktop, LeftEdgePreviewsTheLeftHalfWhileHeldAndDropsThere) {
    const xcb_window_t logo = spawnLogo("400x300+500+300");
    const Rgb background = rootPixel(*rig, 900, 900);
    if (!dragTitleBarTo(logo, 0, 540))
        return;
    EXPECT_TRUE(pumpUntil([] { return previewOnScreen() == kLeftHalf; }))
        << previewOnScreen().value_or(RootRect{});
    EXPECT_EQ(paneforge->manager->currentWindowTargetPosition(), WindowTargetPosition::left);
    EXPECT_TRUE(previewIsAbove(logo))
        << "the window manager raised the window it moves; the preview stays on top";
    EXPECT_EQ(rig->activeWindow(), logo) << "the preview takes no focus";

    // The window manager composites (xfwm4, marco, mutter, kwin, muffin): the preview is a
    // translucent fill, and the root window's pixels are not what the screen shows.
    if (paneforge->compositor->isCompositing()) {
        EXPECT_FALSE(paneforge->overlay->isOutline());
        release();
        EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == kLeftHalf; }))
            << *rig->outerFrame(logo);
        EXPECT_TRUE(pumpUntil([] { return !previewOnScreen(); }));
        return;
    }
    // No compositor: an outline, and the screen inside it stays visible.
    ASSERT_TRUE(paneforge->overlay->isOutline());
    EXPECT_TRUE(pumpUntil([] { return rootPixel(*rig, 480, 2) == kBlue; }))
        << "top side of the outline: " << rootPixel(*rig, 480, 2);
    EXPECT_EQ(rootPixel(*rig, 957, 700), kBlue) << "right side";
    EXPECT_EQ(rootPixel(*rig, 900, 900), background) << "inside the outline nothing is hidden";
    saveScreenshot(*rig, "drag-left-edge-outline-held");

    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == kLeftHalf; }))
        << *rig->outerFrame(logo);
    EXPECT_TRUE(pumpUntil([] { return !previewOnScreen(); }));
    EXPECT_FALSE(paneforge->manager->isMouseMonitorInstalled());
    saveScreenshot(*rig, "drag-left-edge-dropped");
}

TEST_F(DragOnDesktop, ALeftHandedMouseDropsWithTheButtonItDragsWith) {
    // A left-handed mapping: the device's third button is the left one. The window manager
    // moves the window with it, and its release is the drop.
    ASSERT_EQ(rig->run({"xmodmap", "-e", "pointer = 3 2 1"}), 0);
    buttonsSwapped = true;
    const xcb_window_t logo = spawnLogo("400x300+500+300");
    if (!dragTitleBarTo(logo, 0, 540))
        return;
    ASSERT_TRUE(pumpUntil([] { return previewOnScreen() == kLeftHalf; }));
    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == kLeftHalf; }))
        << *rig->outerFrame(logo);
    EXPECT_TRUE(pumpUntil([] { return !previewOnScreen(); })) << "the preview stayed up";
    EXPECT_FALSE(paneforge->manager->isMouseMonitorInstalled());
}

TEST_F(DragOnDesktop, WithACompositorThePreviewBlendsOverTheScreen) {
    if (paneforge->compositor->isCompositing())
        GTEST_SKIP() << "the window manager composites itself: xcompmgr cannot take its place, "
                        "and the root window's pixels are not what the screen shows";
    startCompositor();
    const xcb_window_t logo = spawnLogo("400x300+1200+300");
    if (!dragTitleBarTo(logo, 0, 540))
        return;
    ASSERT_TRUE(pumpUntil([] { return previewOnScreen() == kLeftHalf; }));
    EXPECT_FALSE(paneforge->overlay->isOutline());
    // (1500, 100) is outside the preview and under no window: xcompmgr's grey background.
    Rgb grey;
    EXPECT_TRUE(pumpUntil([&] {
        grey = rootPixel(*rig, 1500, 100);
        return grey.red > 0 && rootPixel(*rig, 700, 100).near(blend(kBlue, kAlpha, grey));
    })) << rootPixel(*rig, 700, 100)
        << " over " << grey;
    saveScreenshot(*rig, "drag-left-edge-blended-held");
    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == kLeftHalf; }));
}

TEST_F(DragOnDesktop, AMonitorAboveThePrimaryGetsItsPreviewAndDropInPlace) {
    // Window space is shifted from screen space here; the preview and the drop must still agree
    // with the monitor the pointer is on.
    rig->setLayout("above"); // BOTTOM 1920x1080+0+1080 is primary, TOP 1920x1080+0+0
    ASSERT_TRUE(pumpUntil([] { return paneforge->windowSystem->screens().size() == 2; }));
    const xcb_window_t logo = spawnLogo("400x300+700+400");
    if (!dragTitleBarTo(logo, 0, 540))
        return;
    const RootRect topLeftHalf{0, 0, 960, 1080};
    EXPECT_TRUE(pumpUntil([&] { return previewOnScreen() == topLeftHalf; }))
        << (previewOnScreen() ? *previewOnScreen() : RootRect{});
    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == topLeftHalf; }))
        << *rig->outerFrame(logo);
    rig->setLayout("side");
    ASSERT_TRUE(pumpUntil([] {
        const auto screens = paneforge->windowSystem->screens();
        return screens.size() == 2 && screens[1]->frame().x == 1920;
    }));
}

struct DropCase {
    const char* name;
    int x;
    int y;
    RootRect frame;
};

class DragOnDesktopTargets : public DragOnDesktop, public testing::WithParamInterface<DropCase> {};

TEST_P(DragOnDesktopTargets, PreviewShowsWhereTheWindowLands) {
    const DropCase& c = GetParam();
    const xcb_window_t logo = spawnLogo("400x300+700+400");
    if (!dragTitleBarTo(logo, c.x, c.y))
        return;
    EXPECT_TRUE(pumpUntil([&] { return previewOnScreen() == c.frame; }));
    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == c.frame; }))
        << *rig->outerFrame(logo);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DragOnDesktopTargets,
    testing::Values(DropCase{"TopEdgeFillsTheVisibleArea", 960, 0, kLeftVisible},
                    DropCase{"TopLeftCornerGivesAQuarter", 0, 0, kTopLeftQuarter},
                    DropCase{"MiddleCentresAtHalfSize", 960, 540, kCentred},
                    DropCase{"TopEdgeOfTheSecondMonitorFillsThatMonitor", 2880, 0, kRightMonitor}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(DragOnDesktop, CentreTargetOffShowsNothingAndMovesNothing) {
    paneforge->settings->setBool(SettingsKeys::autoCenterWindow, false);
    const xcb_window_t logo = spawnLogo("400x300+200+200");
    if (!dragTitleBarTo(logo, 960, 540))
        return;
    ASSERT_TRUE(pumpUntil([] {
        return paneforge->manager->currentWindowTargetPosition() == WindowTargetPosition::center;
    }));
    pumpFor(200ms);
    EXPECT_EQ(previewOnScreen(), std::nullopt);
    const auto dropped = rig->outerFrame(logo);
    release();
    waitForDrop();
    EXPECT_EQ(rig->outerFrame(logo), dropped) << "left where the window manager put it";
}

TEST_F(DragOnDesktop, PreviewOffStillSnaps) {
    paneforge->settings->setBool(SettingsKeys::displayOverlayWindow, false);
    const xcb_window_t logo = spawnLogo("400x300+600+600");
    if (!dragTitleBarTo(logo, 0, 0))
        return;
    ASSERT_TRUE(pumpUntil([] {
        return paneforge->manager->currentWindowTargetPosition() == WindowTargetPosition::topLeft;
    }));
    pumpFor(200ms);
    EXPECT_EQ(previewOnScreen(), std::nullopt);
    release();
    EXPECT_TRUE(pumpUntil([&] { return rig->outerFrame(logo) == kTopLeftQuarter; }))
        << *rig->outerFrame(logo);
}

TEST_F(DragOnDesktop, AWindowMovedByAProgramDoesNotSnapAtTheNextClick) {
    // The pointer rests in the top-left corner, as after using a panel's menu there, while a
    // window is placed or moved at constant size without the user's hand on it.
    runWhilePumping({"xdotool", "mousemove", "0", "0"});
    const xcb_window_t logo = spawnLogo("400x300+600+300");
    runWhilePumping({"wmctrl", "-i", "-r", std::to_string(logo), "-e", "0,700,350,-1,-1"});
    ASSERT_TRUE(pumpUntil([&] { return rig->outerFrame(logo)->x == 700; }));
    const auto moved = rig->outerFrame(logo);
    pumpFor(200ms);
    EXPECT_FALSE(paneforge->manager->isMouseMonitorInstalled());
    // A click on the empty desktop.
    runWhilePumping({"xdotool", "mousemove", "1500", "900", "click", "1"});
    pumpFor(300ms);
    EXPECT_EQ(rig->outerFrame(logo), moved) << "not snapped to the top-left quarter";
}

TEST_F(DragOnDesktop, ResizeByTheWindowEdgeNeverSnaps) {
    const xcb_window_t logo = spawnLogo("400x300+600+300");
    const auto before = rig->outerFrame(logo);
    ASSERT_TRUE(before.has_value());
    // The bottom border resizes: openbox's handle lies inside the visible frame; mutter and
    // muffin put theirs in an invisible border below it, part of the frame window. Drag it down
    // to the bottom edge of the screen, where a move would snap to the left third.
    const int visibleBottom = before->y + before->height;
    const auto frameWindow = frameWindowBox(logo);
    ASSERT_TRUE(frameWindow.has_value());
    const int invisibleBorder = frameWindow->y + frameWindow->height - visibleBottom;
    const int handleY =
        invisibleBorder >= 4 ? visibleBottom + invisibleBorder / 2 : visibleBottom - 2;
    if (!pressAndMove(logo, before->x + before->width / 2, handleY, 300, 1079))
        return;
    ASSERT_TRUE(pumpUntil([&] { return rig->outerFrame(logo)->height > before->height + 100; }));
    pumpFor(200ms);
    EXPECT_EQ(previewOnScreen(), std::nullopt);
    EXPECT_FALSE(paneforge->manager->isMouseMonitorInstalled());
    release();
    pumpFor(300ms);
    const auto after = rig->outerFrame(logo);
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->width, before->width);
    EXPECT_GT(after->height, before->height + 100) << "resized, not snapped";
}

} // namespace
