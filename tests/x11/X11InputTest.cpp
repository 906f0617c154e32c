// The pointer and the global mouse-up monitor on a real server, and a title-bar drag under
// openbox snapping through the window manager.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

RigDesktop* rig = nullptr;

class X11Input : public testing::Test {
protected:
    static void SetUpTestSuite() { rig = new RigDesktop(RigOptions::withLayout("side")); }
    static void TearDownTestSuite() {
        delete rig;
        rig = nullptr;
    }
    void SetUp() override {
        live = std::make_unique<LiveWindowSystem>(*rig);
        pointer = std::make_unique<X11PointerLocator>(live->connection.get(), *live->system);
        mouseUp = std::make_unique<X11MouseUpMonitor>(live->connection.get());
    }
    void TearDown() override {
        rig->run({"xdotool", "mouseup", "1"});
        mouseUp.reset();
        pointer.reset();
        live.reset();
        rig->terminateClients();
    }
    int xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return rig->run(arguments);
    }

    std::unique_ptr<LiveWindowSystem> live;
    std::unique_ptr<X11PointerLocator> pointer;
    std::unique_ptr<X11MouseUpMonitor> mouseUp;
};

TEST_F(X11Input, ThePointerIsReportedInScreenSpace) {
    struct Case {
        int rootX, rootY;
        Point screen;
    };
    for (const Case& c :
         {Case{0, 0, {0, 1080}}, Case{2000, 100, {2000, 980}}, Case{3839, 1079, {3839, 1}}}) {
        ASSERT_EQ(
            xdotool({"mousemove", "--sync", std::to_string(c.rootX), std::to_string(c.rootY)}), 0);
        EXPECT_EQ(pointer->pointerLocation(), c.screen) << c.rootX << "," << c.rootY;
    }
}

TEST_F(X11Input, TheMonitorSeesLeftReleasesOnlyAndStopsWhenItsHandleGoes) {
    int releases = 0;
    std::unique_ptr<MouseUpMonitorHandle> handle;
    handle = mouseUp->install([&] {
        ++releases;
        handle.reset(); // the handler may remove its own monitor
    });
    ASSERT_EQ(xdotool({"mousemove", "--sync", "500", "500", "click", "3"}), 0);
    live->pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(releases, 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    EXPECT_TRUE(live->pumpUntil([&] { return releases == 1; }));
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    live->pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(X11Input, DraggingATitleBarToTheLeftEdgeSnapsTheWindowToTheLeftHalf) {
    TemporaryFolder folder;
    std::ostringstream warnings, output;
    SettingsStore settings(folder.path() / "settings.json", warnings);
    RecordingUsageReporter usage;
    TraceLog trace;
    WindowManager manager(
        WindowManager::Dependencies{*live->system, settings, usage, trace, *pointer, *mouseUp,
                                    [] { return std::unique_ptr<OverlayView>(); }, output, [] {}});
    manager.start();
    ASSERT_TRUE(live->pumpUntil([&] { return manager.isReady(); }));

    const xcb_window_t logo = rig->spawnLogo("300x200+600+400");
    ASSERT_TRUE(live->window(logo));
    const RootRect frame = *rig->outerFrame(logo);
    const std::string titleX = std::to_string(frame.x + frame.width / 2);
    const std::string titleY = std::to_string(frame.y + 8);

    // Press on the title bar and move; openbox moves the frame, a drag at constant size.
    ASSERT_EQ(xdotool({"mousemove", "--sync", titleX, titleY}), 0);
    ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
    // Step by step, as a hand would: openbox starts a move on the first motion past its
    // threshold after the press.
    for (const auto& [x, y] : {std::pair{"+5", "+0"}, std::pair{"+20", "+5"}}) {
        ASSERT_EQ(xdotool({"mousemove_relative", "--sync", "--", x, y}), 0);
    }
    ASSERT_TRUE(live->pumpUntil([&] { return rig->outerFrame(logo)->x != frame.x; }))
        << "openbox did not start the move";
    ASSERT_EQ(xdotool({"mousemove", "--sync", "0", "540"}), 0);
    ASSERT_TRUE(live->pumpUntil([&] {
        return manager.isMouseMonitorInstalled() &&
               manager.currentWindowTargetPosition() == WindowTargetPosition::left;
    })) << "monitor "
        << manager.isMouseMonitorInstalled() << ", target "
        << (manager.currentWindowTargetPosition()
                ? TargetPositions::rawValue(*manager.currentWindowTargetPosition())
                : "none")
        << ", frame " << *rig->outerFrame(logo) << ", pointer " << pointer->pointerLocation().x
        << "," << pointer->pointerLocation().y;
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(live->pumpUntil([&] {
        return rig->outerFrame(logo) == RootRect{0, 0, 960, 1080};
    }));
    EXPECT_FALSE(manager.isMouseMonitorInstalled());
}

} // namespace
