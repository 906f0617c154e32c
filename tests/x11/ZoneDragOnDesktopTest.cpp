// Dragging into zones on a real desktop: Paneforge runs as the program it ships, with a
// three-column layout imported from a FancyZones file and assigned to the monitor, while xdotool
// drags xlogo by its title bar with Shift (and Ctrl) held through the XTest extension. Under
// openbox, and under every other window manager of the rig in runs of their own (see
// CMakeLists.txt).
#include "PrivateHome.h"
#include "RigDesktop.h"
#include "XdotoolDrag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// 33.33 %, 33.33 % and 33.34 % of the monitor's width, as FancyZones' editor writes thirds.
constexpr const char* kThreeColumns = R"({"custom-layouts": [)"
                                      R"({"uuid": "{5B1D6A12-0000-4000-8000-000000000003}",)"
                                      R"( "name": "Three columns", "type": "grid", "info": {)"
                                      R"("rows": 1, "columns": 3, "rows-percentage": [10000],)"
                                      R"( "columns-percentage": [3333, 3333, 3334],)"
                                      R"( "cell-child-map": [[0, 1, 2]], "show-spacing": true,)"
                                      R"( "spacing": 16, "sensitivity-radius": 20}}]})";

constexpr const char* kSettings = R"({"PFFirstLaunch": true, "PFTakenShortcutsNoticed": "",
 "UUID": "5B0E1F3A-8C1D-4E2B-9A7F-0C6D2E4B1A93", "PFDisplayOverlayWindow": true,
 "PFAutoCenterWindow": true, "PFRestoreSizeOnDragAway": true})";

std::string windowManagerUnderTest() {
    const char* windowManager = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return windowManager != nullptr && *windowManager != '\0' ? windowManager : "openbox";
}

// Managers that tile a window dragged against a screen edge themselves, as their users set them
// to (on by default): a plain drag there is theirs, and Paneforge leaves it alone. The -notiling
// variants run that case with the manager's tiling off.
struct EdgeTiling {
    const char* windowManager;
    const char* setting;
};
constexpr EdgeTiling kEdgeTilingManagers[] = {
    {"marco", "org.mate.Marco.general allow-tiling"},
    {"kwin", "Windows/ElectricBorderTiling in kwinrc"},
    {"muffin", "org.cinnamon.muffin edge-tiling"},
};

const EdgeTiling* edgeTilingOfManagerUnderTest() {
    const std::string manager = windowManagerUnderTest();
    for (const EdgeTiling& tiling : kEdgeTilingManagers) {
        if (manager == tiling.windowManager)
            return &tiling;
    }
    return nullptr;
}

PrivateHome* home = nullptr;
RigDesktop* rig = nullptr;
pid_t paneforgeProcess = 0;

int paneforge(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PANEFORGE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return rig->run(argv);
}

class ZoneDragOnDesktop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new PrivateHome(kSettings);
        std::ofstream(home->path() / "custom-layouts.json") << kThreeColumns;

        RigOptions options;
        options.windowManager = windowManagerUnderTest();
        rig = new RigDesktop(options);
        paneforgeProcess = rig->spawn({PANEFORGE_BINARY});
        ASSERT_TRUE(rig->waitUntil([] { return paneforge({"--shortcuts"}) == 0; }, 30s));
        ASSERT_EQ(paneforge({"--import-layouts", (home->path() / "custom-layouts.json").string()}),
                  0);
        // --layout assigns to the monitor of the active window.
        const xcb_window_t first = rig->spawnLogo("300x200+100+100");
        rig->run({"xdotool", "windowactivate", "--sync", std::to_string(first)});
        ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == first; }));
        ASSERT_EQ(paneforge({"--layout", "Three columns"}), 0);
    }
    static void TearDownTestSuite() {
        if (rig != nullptr && paneforgeProcess > 0)
            rig->terminate(paneforgeProcess);
        delete rig;
        rig = nullptr;
        delete home;
        home = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(rig, nullptr);
        monitor = rig->monitors().front();
        // Clear of the screen's centre, where a desktop that holds some of Paneforge's default
        // shortcuts (xfwm4) gets Paneforge's notice of them.
        window = rig->spawnLogo("400x300+150+650");
        // Some window managers keep the active window above a new one: the press must land on
        // this one's title bar.
        rig->run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
        ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == window; }));
    }
    void TearDown() override {
        rig->run({"xdotool", "mouseup", "1", "keyup", "shift", "keyup", "ctrl"});
        if (window != 0)
            rig->run({"xdotool", "windowkill", std::to_string(window)});
    }

    // The column's edges in root pixels: the edges are rounded, not the widths.
    RootRect column(double from, double to) const {
        const int left = static_cast<int>(std::lround(monitor.width * from));
        const int right = static_cast<int>(std::lround(monitor.width * to));
        return {monitor.x + left, monitor.y, right - left, monitor.height};
    }
    static void expectWithinAPixel(const std::optional<RootRect>& frame, const RootRect& wanted) {
        ASSERT_TRUE(frame.has_value());
        EXPECT_NEAR(frame->x, wanted.x, 1) << *frame << " wanted " << wanted;
        EXPECT_NEAR(frame->y, wanted.y, 1) << *frame << " wanted " << wanted;
        EXPECT_NEAR(frame->x + frame->width, wanted.x + wanted.width, 1)
            << *frame << " wanted " << wanted;
        EXPECT_NEAR(frame->y + frame->height, wanted.y + wanted.height, 1)
            << *frame << " wanted " << wanted;
    }

    // Waits for the window to reach the column (a window manager may take a while), then checks
    // every edge.
    void expectToLandOn(const RootRect& wanted) {
        EXPECT_TRUE(rig->waitUntil([&] {
            const auto frame = rig->outerFrame(window);
            return frame && std::abs(frame->x - wanted.x) <= 1 &&
                   std::abs(frame->width - wanted.width) <= 2;
        }));
        expectWithinAPixel(rig->outerFrame(window), wanted);
    }

    [[nodiscard]] bool startDrag() { return XdotoolDrag::start(*rig, window); }
    void moveTo(int x, int y) { ASSERT_TRUE(XdotoolDrag::moveTo(*rig, x, y)); }
    void keys(const char* action, const std::vector<std::string>& names) {
        std::vector<std::string> command{"xdotool", action};
        command.insert(command.end(), names.begin(), names.end());
        ASSERT_EQ(rig->run(command), 0);
    }
    std::optional<RootRect> preview() { return XdotoolDrag::preview(*rig); }
    void releaseButton() { ASSERT_EQ(rig->run({"xdotool", "mouseup", "1"}), 0); }

    RootRect monitor;
    xcb_window_t window = 0;
};

TEST_F(ZoneDragOnDesktop, ShiftHeldIntoTheMiddleColumnPutsTheWindowOnZone2) {
    ASSERT_TRUE(startDrag());
    keys("keydown", {"shift"});
    moveTo(monitor.x + monitor.width / 2, monitor.y + monitor.height / 2);
    // Every zone shows: the preview covers the whole monitor.
    ASSERT_TRUE(rig->waitUntil([&] { return preview() == monitor; }))
        << "preview: " << preview().value_or(RootRect{});
    releaseButton();
    keys("keyup", {"shift"});
    const RootRect wanted = column(0.3333, 0.6666);
    expectToLandOn(wanted);
    EXPECT_TRUE(rig->waitUntil([&] { return !preview().has_value(); })) << "the preview stayed";
}

TEST_F(ZoneDragOnDesktop, CtrlSpansTheFirstAndSecondColumns) {
    ASSERT_TRUE(startDrag());
    keys("keydown", {"shift", "ctrl"});
    moveTo(monitor.x + monitor.width / 6, monitor.y + monitor.height / 2);
    ASSERT_TRUE(rig->waitUntil([&] { return preview() == monitor; }));
    moveTo(monitor.x + monitor.width / 2, monitor.y + monitor.height / 2);
    releaseButton();
    keys("keyup", {"ctrl", "shift"});
    const RootRect wanted = column(0, 0.6666);
    EXPECT_TRUE(rig->waitUntil([&] {
        const auto frame = rig->outerFrame(window);
        return frame && std::abs(frame->width - wanted.width) <= 2;
    }));
    expectWithinAPixel(rig->outerFrame(window), wanted);
}

// Shift goes down and comes up while the pointer moves inside the middle column, far from every
// edge: the zones show and hide with it.
TEST_F(ZoneDragOnDesktop, ShiftPressedAndLetGoMidDragShowsAndHidesTheZones) {
    ASSERT_TRUE(startDrag());
    const int y = monitor.y + monitor.height / 2;
    moveTo(monitor.x + monitor.width / 2 - 60, y);
    keys("keydown", {"shift"});
    moveTo(monitor.x + monitor.width / 2, y);
    EXPECT_TRUE(rig->waitUntil([&] { return preview() == monitor; }))
        << "preview: " << preview().value_or(RootRect{});
    keys("keyup", {"shift"});
    moveTo(monitor.x + monitor.width / 2 + 60, y);
    EXPECT_TRUE(rig->waitUntil([&] { return !preview().has_value(); })) << "the zones stayed";
    const auto during = rig->outerFrame(window);
    releaseButton();
    rig->waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(rig->outerFrame(window)->width, during.value_or(RootRect{}).width)
        << "the window was put on a zone";
}

TEST_F(ZoneDragOnDesktop, APlainDragSnapsNothingEvenAtTheEdge) {
    if (const EdgeTiling* tiling = edgeTilingOfManagerUnderTest())
        GTEST_SKIP() << windowManagerUnderTest() << " tiles a window dragged to the edge itself ("
                     << tiling->setting << ", on by default); " << windowManagerUnderTest()
                     << "-notiling runs this drag with it off";
    ASSERT_TRUE(startDrag());
    // The left edge, where a Classic monitor would offer its left half.
    moveTo(monitor.x + 1, monitor.y + monitor.height / 2);
    const auto during = rig->outerFrame(window);
    releaseButton();
    // The release's frame request, had there been one, is answered within this time many times
    // over; no event tells that nothing was asked.
    rig->waitUntil([] { return false; }, 500ms);
    EXPECT_FALSE(preview().has_value());
    const auto after = rig->outerFrame(window);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->width, during.value_or(RootRect{}).width) << "the window was resized";
    EXPECT_EQ(after->height, during.value_or(RootRect{}).height);
}

// A window the manager tiled itself at the edge (KWin keeps such a window against every request
// of another program) still goes to a zone when asked.
TEST_F(ZoneDragOnDesktop, AWindowTheManagerTiledGoesToZone3WhenAsked) {
    ASSERT_TRUE(startDrag());
    moveTo(monitor.x + 1, monitor.y + monitor.height / 2);
    releaseButton();
    ASSERT_EQ(paneforge({"--place", "zone:3"}), 0);
    const RootRect wanted = column(0.6666, 1);
    expectToLandOn(wanted);
}

} // namespace
