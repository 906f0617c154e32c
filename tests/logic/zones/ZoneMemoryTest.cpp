// Re-snapping: which zoned windows go back when their monitor returns or its visible frame
// changes, and which the user has since moved and are left where they are.
#include "logic/zones/ZoneMemory.h"

#include "logic/zones/ZoneGeometry.h"

#include "FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace {

const MonitorIdentity kMonitor{"DP-2", "DEL", "U2720Q", ""};
constexpr Rect kVisible{1920, 0, 1800, 1000};
constexpr Rect kMiddle{1.0 / 3, 0, 1.0 / 3, 1};

ZoneMemory::Placement middleOf(const Rect& visible) {
    return {kMonitor, "Columns 3", {1}, kMiddle, ZoneGeometry::frame(kMiddle, visible, 8)};
}

} // namespace

TEST(ZoneMemory, WindowsTheDesktopMovedOffTheMonitorGoBackToTheirZone) {
    FakeWindowSystem system;
    auto window = system.addWindow("editor", ZoneGeometry::frame(kMiddle, kVisible, 8));
    ZoneMemory memory;
    memory.placed(window, middleOf(kVisible));
    // The monitor went: the desktop moved the window onto the other one.
    window->frameRect = Rect{100, 100, 600, 984};
    const auto resnaps = memory.resnap(kMonitor, "Columns 3", kVisible, 8);
    ASSERT_EQ(resnaps.size(), 1u);
    EXPECT_EQ(resnaps[0].window, window);
    EXPECT_EQ(resnaps[0].frame, ZoneGeometry::frame(kMiddle, kVisible, 8));
}

TEST(ZoneMemory, AChangedVisibleFrameRecomputesTheZone) {
    FakeWindowSystem system;
    auto window = system.addWindow("editor", ZoneGeometry::frame(kMiddle, kVisible, 8));
    ZoneMemory memory;
    memory.placed(window, middleOf(kVisible));
    // A panel of 40 px appeared at the bottom.
    const Rect narrower{1920, 40, 1800, 960};
    const auto resnaps = memory.resnap(kMonitor, "Columns 3", narrower, 8);
    ASSERT_EQ(resnaps.size(), 1u);
    EXPECT_EQ(resnaps[0].frame, ZoneGeometry::frame(kMiddle, narrower, 8));
    // Put back: the frame read back settles, and nothing is left to do.
    window->frameRect = resnaps[0].frame;
    memory.settled(*window, resnaps[0].frame);
    EXPECT_TRUE(memory.resnap(kMonitor, "Columns 3", narrower, 8).empty());
}

TEST(ZoneMemory, WindowsMovedOnTheMonitorOtherLayoutsAndClosedWindowsStay) {
    FakeWindowSystem system;
    ZoneMemory memory;
    auto moved = system.addWindow("moved", Rect{});
    memory.placed(moved, middleOf(kVisible));
    moved->frameRect = Rect{2000, 100, 500, 400};
    auto closed = system.addWindow("closed", Rect{});
    memory.placed(closed, middleOf(kVisible));
    closed->valid = false;
    auto left = system.addWindow("left", Rect{});
    memory.placed(left, middleOf(kVisible));
    memory.left(*left);
    EXPECT_TRUE(memory.resnap(kMonitor, "Columns 3", Rect{1920, 40, 1800, 960}, 8).empty());

    auto other = system.addWindow("other", Rect{});
    memory.placed(other, middleOf(kVisible));
    EXPECT_TRUE(memory.resnap(kMonitor, "Rows 2", Rect{1920, 40, 1800, 960}, 8).empty());
    EXPECT_TRUE(
        memory.resnap(MonitorIdentity{"DP-1", "", "", ""}, "Columns 3", kVisible, 8).empty());
    // A placement again replaces the first; a closed window's record goes with the next one.
    memory.placed(other, middleOf(kVisible));
    EXPECT_EQ(memory.size(), 2u);
}
