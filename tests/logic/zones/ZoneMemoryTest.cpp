// Re-snapping: which zoned windows go back when their monitor returns or its visible frame
// changes, and which the user has since moved and are left where they are.
#include "logic/zones/ZoneMemory.h"

#include "logic/zones/ZoneGeometry.h"

#include "FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace {

// Checks which windows ZoneMemory sends back to their zones, using fake windows whose frames the
// tests set by hand. A test records a placement with placed(), changes the window's frame or the
// monitor, and then asks resnap() for the windows to move and their new frames. The memory only
// answers; the test applies the frame itself and reports it through settled(). The other path is
// monitorChanged(), which arms a single answer from movedByDesktop() for windows placed on that
// monitor.
const MonitorIdentity kMonitor{"DP-2", "DEL", "U2720Q", ""};
constexpr Rect kVisible{1920, 0, 1800, 1000};
constexpr Rect kMiddle{1.0 / 3, 0, 1.0 / 3, 1};

// The record of a window on the middle column, which spans x 2520 to 3120 of kVisible before the
// gap of 8 is taken off. The record holds both the fraction, from which a new frame can be
// computed, and the frame itself, against which later moves can be judged.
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
    // The window now spans x 100 to 700, wholly outside kVisible, which starts at 1920. That marks
    // it as carried off with the monitor, not rearranged on it.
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
    // The window still has its recorded frame, so it counts as unmoved and gets a frame computed
    // from the new visible frame.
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
    // Still within the monitor's 1920 to 3720 but far from the recorded frame, so this counts as a
    // deliberate move.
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
    // The window was recorded under "Columns 3"; its zone number means nothing in another layout,
    // so no frame is offered.
    EXPECT_TRUE(memory.resnap(kMonitor, "Rows 2", Rect{1920, 40, 1800, 960}, 8).empty());
    EXPECT_TRUE(
        memory.resnap(MonitorIdentity{"DP-1", "", "", ""}, "Columns 3", kVisible, 8).empty());
    // A placement again replaces the first; a closed window's record goes with the next one.
    memory.placed(other, middleOf(kVisible));
    // Four windows were placed, one of them twice. The two records are those of `moved` and
    // `other`: the closed window's and the one given up through left() are gone, and the repeated
    // placement added none.
    EXPECT_EQ(memory.size(), 2u);
}

TEST(ZoneMemory, AWindowTheDesktopPutBackAPixelOffGoesBackToItsZone) {
    FakeWindowSystem system;
    const Rect zone = ZoneGeometry::frame(kMiddle, kVisible, 8);
    auto window = system.addWindow("editor", zone);
    ZoneMemory memory;
    memory.placed(window, middleOf(kVisible));
    const Rect visibleNow{1920, 40, 1800, 960}; // a panel came with the monitor
    struct Case {
        const char* what;
        Rect now;
        bool back;
    };
    // Up to two pixels off in position or size still counts as being on the zone; three is a move
    // to respect. The visible frame differs from the recorded one, so a window still on its zone
    // has somewhere new to go.
    for (const Case& c :
         {Case{"a pixel left", Rect{zone.x - 1, zone.y, zone.width, zone.height}, true},
          Case{"two pixels narrower", Rect{zone.x, zone.y, zone.width - 2, zone.height}, true},
          Case{"three pixels down", Rect{zone.x, zone.y + 3, zone.width, zone.height}, false}}) {
        window->frameRect = c.now;
        EXPECT_EQ(memory.resnap(kMonitor, "Columns 3", visibleNow, 8).size(), c.back ? 1u : 0u)
            << c.what;
    }
}

TEST(ZoneMemory, TheDesktopsFirstMoveAfterAMonitorReturnsIsAnsweredOnceThenLeftAlone) {
    FakeWindowSystem system;
    const Rect zone = ZoneGeometry::frame(kMiddle, kVisible, 8);
    auto window = system.addWindow("editor", zone);
    auto other = system.addWindow("elsewhere", Rect{100, 100, 600, 400});
    ZoneMemory memory;
    memory.placed(window, middleOf(kVisible));
    const Rect nudged{zone.x - 1, zone.y, zone.width, zone.height};

    // Before any monitor change a move is the user's or a program's: not answered.
    EXPECT_FALSE(memory.awaitsDesktopMove(*window));
    EXPECT_EQ(memory.movedByDesktop(*window, nudged, "Columns 3", kVisible, 8), std::nullopt);

    memory.monitorChanged(MonitorIdentity{"HDMI-1", "LG", "34WN80C", ""});
    EXPECT_FALSE(memory.awaitsDesktopMove(*window)) << "another monitor changed";

    memory.monitorChanged(kMonitor);
    EXPECT_TRUE(memory.awaitsDesktopMove(*window));
    EXPECT_FALSE(memory.awaitsDesktopMove(*other)) << "never placed on a zone";
    // The change of its own monitor armed one answer, the full zone frame. Giving it uses up the
    // wait, so the same nudge gets nothing the second time.
    EXPECT_EQ(memory.movedByDesktop(*window, nudged, "Columns 3", kVisible, 8), zone);
    EXPECT_FALSE(memory.awaitsDesktopMove(*window));
    EXPECT_EQ(memory.movedByDesktop(*window, nudged, "Columns 3", kVisible, 8), std::nullopt)
        << "once per change";

    struct Case {
        const char* what;
        Rect now;
        const char* layout;
    };
    for (const Case& c : {Case{"already at its zone", zone, "Columns 3"},
                          Case{"the monitor has another layout now", nudged, "Rows 2"}}) {
        // Armed anew for each case; otherwise the empty answer would only show that the wait was
        // already spent. Both cases use up the wait even though no frame is returned.
        memory.monitorChanged(kMonitor);
        EXPECT_EQ(memory.movedByDesktop(*window, c.now, c.layout, kVisible, 8), std::nullopt)
            << c.what;
        EXPECT_FALSE(memory.awaitsDesktopMove(*window)) << c.what;
    }
}
