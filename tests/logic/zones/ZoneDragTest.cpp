// Dragging a window over a monitor with a zone layout: the zones show while Shift is held (or on
// every drag), Ctrl spans the zones passed over, and the release puts the window on the zone or
// span, as the keys do; a Classic monitor beside it keeps its targets.
#include "WindowManagerFixture.h"

#include "logic/settings/ExcludedApplications.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/zones/LayoutLibrary.h"

#include <cmath>

namespace {

// The left monitor has three columns of 600 and a 40-point panel at the bottom; the right one
// is Classic.
constexpr Rect kZoned{0, 0, 1800, 1080};
// y grows upwards, so the 40-point panel lifts the bottom edge and leaves 1080 - 40 = 1040 of
// height.
constexpr Rect kZonedVisible{0, 40, 1800, 1040};
constexpr Rect kClassic{1800, 0, 1920, 1080};
constexpr Rect kColumn1{0, 40, 600, 1040};
constexpr Rect kColumn2{600, 40, 600, 1040};
// The span of two neighbours is the rectangle around both: 600 + 600 wide, at the same height.
constexpr Rect kColumns1And2{0, 40, 1200, 1040};

constexpr Point kInColumn1{300, 500};
constexpr Point kInColumn2{900, 500};
constexpr Point kAlsoInColumn2{950, 700};
constexpr Point kInColumn3{1500, 500};
// y = 20 is on the monitor but below the visible frame, which starts at 40, so no zone covers it.
constexpr Point kOnThePanel{900, 20};
// On a Classic monitor a pointer at the left edge picks the left half. The same spot on both
// monitors shows which rule is in force.
constexpr Point kLeftEdgeOfZoned{0, 540};
constexpr Point kLeftEdgeOfClassic{1800, 540};

// The first value is Shift, the second Ctrl.
constexpr DragModifiers kShift{true, false};
constexpr DragModifiers kShiftCtrl{true, true};
constexpr DragModifiers kNone{false, false};

class ZoneDrag : public WindowManagerFixture {
protected:
    void SetUp() override {
        zoned = ws.addScreen("DP-1", kZoned, kZonedVisible);
        classic = ws.addScreen("DP-2", kClassic);
        // Both monitors identify the arrangement and 0 picks the first of them, so the second is
        // left without an assignment and stays Classic.
        library.assignments().assign({zoned->identity(), classic->identity()}, 0, "Columns 3");
        // The manager gets the address of the fixture's own library, so an assignment a test makes
        // after start() still counts in the next drag.
        manager.setZoneLayouts([this] { return &library; });
        manager.start();
        window = ws.addWindow("editor", {300, 300, 400, 300});
        window->appId = "org.example.Editor";
    }

    // One window-manager move of the window at constant size, the pointer at `where`.
    void moveWith(Point where, std::optional<DragModifiers> modifiers) {
        // The pointer and modifiers are set before the frame change is reported, because the
        // manager reads them while it handles that event.
        pointer.location = where;
        pointer.modifiers = modifiers;
        const Rect old = window->frameRect;
        // Only the position changes. A different width or height would be taken as a resize, which
        // does not choose a zone.
        window->frameRect.x += 7;
        ws.frameChanged({true, window, old, window->frameRect});
    }
    // Lets go of the button, then answers the queued requests until none is left. The loop checks
    // again after each one, so requests queued by an answer are completed too.
    void release() {
        mouseUp.release();
        while (!ws.requests.empty())
            ws.completeNext();
    }
    // Whole points: thirds of a frame carry rounding in the last bits.
    std::vector<Rect> requestedFrames() const {
        std::vector<Rect> frames;
        for (const auto& [title, f] : ws.setFrameLog)
            frames.push_back(
                {std::round(f.x), std::round(f.y), std::round(f.width), std::round(f.height)});
        return frames;
    }
    // The numbers are the ones shown to the user and start at 1, whereas the zone memory counts
    // from 0: zone 2 here is index 1 there.
    static std::vector<int> litNumbers(const ZonePreview& preview) {
        std::vector<int> lit;
        for (const ZonePreview::Zone& zone : preview.zones)
            if (zone.lit)
                lit.push_back(zone.number);
        return lit;
    }

    LayoutLibrary library;
    std::shared_ptr<FakeScreen> zoned, classic;
    std::shared_ptr<FakeWindow> window;
};

TEST_F(ZoneDrag, ShiftShowsEveryZoneWithTheOneUnderThePointerLitAndTheDropPutsTheWindowThere) {
    moveWith(kInColumn2, kShift);
    ASSERT_EQ(overlay.zonePreviews.size(), 1u);
    const ZonePreview& preview = overlay.zonePreviews.back();
    ASSERT_EQ(preview.zones.size(), 3u);
    EXPECT_EQ(preview.zones[0].frame, kColumn1);
    EXPECT_EQ(preview.zones[2].number, 3);
    EXPECT_EQ(litNumbers(preview), std::vector<int>{2});
    EXPECT_EQ(preview.drop, kColumn2);
    EXPECT_TRUE(overlay.shown.empty()) << "no Classic target on a zoned monitor";

    moveWith(kAlsoInColumn2, kShift);
    EXPECT_EQ(overlay.zonePreviews.size(), 1u) << "the same zone is not sent again";

    // Taken before the release, which moves the window to the zone. Two moves of 7 have brought x
    // from 300 to 314, and this frame, not the one before the drag, is what must be kept for
    // restoring.
    const Rect dropped = window->frameRect;
    release();
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn2});
    const std::optional<ZoneMemory::Placement> remembered = manager.zoneMemory().placement(*window);
    ASSERT_TRUE(remembered.has_value());
    EXPECT_EQ(remembered->layout, "Columns 3");
    EXPECT_EQ(remembered->zones, std::vector<std::size_t>{1});
    EXPECT_EQ(manager.placementMemory().frameToRestore(*window), dropped);
}

TEST_F(ZoneDrag, APlainDragOnAZonedMonitorMovesTheWindowFreely) {
    // The edge would choose the left half on a Classic monitor. A zoned one must offer no such
    // target, even while its zones are hidden.
    moveWith(kLeftEdgeOfZoned, kNone);
    moveWith(kInColumn1, kNone);
    EXPECT_EQ(manager.currentWindowTargetPosition(), WindowTargetPosition::unknown);
    EXPECT_TRUE(overlay.shown.empty());
    EXPECT_TRUE(overlay.zonePreviews.empty());
    release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(ZoneDrag, ShiftPressedAndLetGoMidDragShowsAndHidesTheZones) {
    moveWith(kInColumn1, kNone);
    EXPECT_TRUE(overlay.zonePreviews.empty());
    // The pointer has not moved since the last event, so the change of modifier alone brings the
    // zones up.
    moveWith(kInColumn1, kShift);
    ASSERT_EQ(overlay.zonePreviews.size(), 1u);
    EXPECT_TRUE(overlay.visible);
    moveWith(kInColumn2, kNone);
    EXPECT_FALSE(overlay.visible);
    // Hiding goes through the overlay's visible flag and sends no further preview, so the count
    // stays at 1.
    EXPECT_EQ(overlay.zonePreviews.size(), 1u);

    // Released without Shift: no zone; the window stays where the user left it.
    release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(ZoneDrag, CtrlSpansEveryZonePassedOverSinceItWentDown) {
    moveWith(kInColumn1, kShift);
    moveWith(kInColumn1, kShiftCtrl);
    ASSERT_EQ(overlay.zonePreviews.size(), 2u) << "Ctrl going down is a change";
    EXPECT_EQ(litNumbers(overlay.zonePreviews.back()), std::vector<int>{1});

    moveWith(kInColumn2, kShiftCtrl);
    // Both zones light up and the drop becomes one rectangle around them, from x = 0 to 1200.
    EXPECT_EQ(litNumbers(overlay.zonePreviews.back()), (std::vector<int>{1, 2}));
    EXPECT_EQ(overlay.zonePreviews.back().drop, kColumns1And2);
    // Back over zone 1: the span keeps what it covers.
    moveWith(kInColumn1, kShiftCtrl);
    EXPECT_EQ(overlay.zonePreviews.back().drop, kColumns1And2);

    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumns1And2});
    const auto remembered = manager.zoneMemory().placement(*window);
    ASSERT_TRUE(remembered.has_value());
    EXPECT_EQ(remembered->zones, (std::vector<std::size_t>{0, 1}));
    // The span is remembered as a share of the visible frame as well as by its zones: two of three
    // equal columns at full height give a width of 2/3.
    EXPECT_EQ(remembered->fraction, (Rect{0, 0, 2.0 / 3, 1}));
}

TEST_F(ZoneDrag, LettingGoOfCtrlDropsTheSpanAndAFreshCtrlStartsANewOne) {
    moveWith(kInColumn1, kShiftCtrl);
    moveWith(kInColumn2, kShiftCtrl);
    // Ctrl is up here, so the span of zones 1 and 2 ends and only the zone under the pointer is
    // lit.
    moveWith(kInColumn3, kShift);
    EXPECT_EQ(litNumbers(overlay.zonePreviews.back()), std::vector<int>{3});
    moveWith(kInColumn3, kShiftCtrl);
    // Had the old span survived, pressing Ctrl again would light 1, 2 and 3.
    EXPECT_EQ(litNumbers(overlay.zonePreviews.back()), std::vector<int>{3});
    release();
    EXPECT_EQ(requestedFrames(), (std::vector<Rect>{{1200, 40, 600, 1040}}));
}

TEST_F(ZoneDrag, ADesktopThatDoesNotTellTheModifiersShowsTheZonesAndCannotSpan) {
    // nullopt means the modifiers are unknown, which is not the same as none held: the zones show,
    // yet moving from column 1 to 2 lights 2 alone.
    moveWith(kInColumn1, std::nullopt);
    moveWith(kInColumn2, std::nullopt);
    ASSERT_EQ(overlay.zonePreviews.size(), 2u);
    EXPECT_EQ(litNumbers(overlay.zonePreviews.back()), std::vector<int>{2});
    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn2});
}

TEST_F(ZoneDrag, ThePreferenceShowsTheZonesOnEveryDrag) {
    settings.setBool(SettingsKeys::showZonesOnEveryDrag, true);
    moveWith(kInColumn1, kNone);
    ASSERT_EQ(overlay.zonePreviews.size(), 1u);
    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn1});
}

TEST_F(ZoneDrag, TheGapRuleAppliesToThePreviewAndTheDrop) {
    // Column 2 starts at 600 + 6 = 606 and is 600 - 12 = 588 wide, with half a gap on each side.
    // Vertically it meets the frame's edges, so it starts at 40 + 12 = 52 and is 1040 - 24 = 1016
    // high.
    settings.setInteger(SettingsKeys::windowGap, 12);
    moveWith(kInColumn2, kShift);
    // Half the gap between zones, the whole gap at the visible frame's edges.
    const Rect expected{606, 52, 588, 1016};
    EXPECT_EQ(overlay.zonePreviews.back().drop, expected);
    EXPECT_EQ(overlay.zonePreviews.back().zones[1].frame, expected);
    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{expected});
}

TEST_F(ZoneDrag, TheClassicMonitorBesideKeepsItsTargetsAndReadsNoModifiers) {
    moveWith(kInColumn3, kShift);
    // The zoned monitor has already caused reads, so the count is compared before and after the
    // move rather than with zero.
    const int reads = pointer.modifierReads;
    moveWith(kLeftEdgeOfClassic, kShift);
    EXPECT_EQ(pointer.modifierReads, reads);
    EXPECT_EQ(manager.currentWindowTargetPosition(), WindowTargetPosition::left);
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown.back(), (Rect{1800, 0, 960, 1080}));
    release();
    EXPECT_EQ(requestedFrames(), (std::vector<Rect>{{1800, 0, 960, 1080}}));
    // A drop on a Classic target leaves no zone placement behind.
    EXPECT_FALSE(manager.zoneMemory().placement(*window).has_value());
}

TEST_F(ZoneDrag, BackFromTheClassicMonitorTheZonesShowAgain) {
    moveWith(kInColumn3, kShift);
    moveWith(kLeftEdgeOfClassic, kShift);
    moveWith(kInColumn3, kShift);
    // Zone 3 is sent a second time although it was the last one shown, because the Classic target
    // took its place in between.
    EXPECT_EQ(overlay.zonePreviews.size(), 2u);
    EXPECT_TRUE(overlay.visible);
    release();
    EXPECT_EQ(requestedFrames(), (std::vector<Rect>{{1200, 40, 600, 1040}}));
}

TEST_F(ZoneDrag, TheReleaseCountsWhereThePointerIsThen) {
    moveWith(kInColumn1, kShift);
    // The window stays put (held by the window manager) while the pointer moves on.
    pointer.location = kInColumn2;
    release();
    // No move was reported after the pointer left column 1, so the drop has to look up the pointer
    // again at the release. The preview count below shows that the new zone is not drawn on the
    // way.
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn2});
    EXPECT_FALSE(overlay.visible) << "no preview after the drop";
    EXPECT_EQ(overlay.zonePreviews.size(), 1u);
}

TEST_F(ZoneDrag, AReleaseOutsideEveryZoneGivesAPlacedWindowItsSizeBack) {
    moveWith(kInColumn1, kShift);
    release();
    ASSERT_EQ(requestedFrames(), std::vector<Rect>{kColumn1});

    // Dragged off its zone and dropped on the panel, where no zone is.
    moveWith({300, 300}, kShift);
    moveWith(kOnThePanel, kShift);
    // The preview is still sent over the panel, with an empty drop rectangle to say that a release
    // would choose no zone.
    EXPECT_FALSE(overlay.zonePreviews.back().drop.width > 0) << "nothing lit over the panel";
    release();
    // The first entry is the snap to column 1 and the second gives back the 400 x 300 the window
    // had in SetUp. The position is left unchecked, since only the size is restored.
    ASSERT_EQ(ws.setFrameLog.size(), 2u);
    EXPECT_EQ(ws.setFrameLog[1].second.width, 400);
    EXPECT_EQ(ws.setFrameLog[1].second.height, 300);
    EXPECT_FALSE(manager.zoneMemory().placement(*window).has_value());
}

TEST_F(ZoneDrag, AnExcludedApplicationsWindowIsLeftAlone) {
    ASSERT_TRUE(ExcludedApplications(settings).add("org.example.Editor"));
    moveWith(kInColumn2, kShift);
    EXPECT_TRUE(overlay.zonePreviews.empty());
    release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(ZoneDrag, WithThePreviewTurnedOffTheDropStillSnaps) {
    settings.setBool(SettingsKeys::displayOverlayWindow, false);
    moveWith(kInColumn2, kShift);
    // The setting silences the drawing only. The zone is still chosen, as the drop below shows.
    EXPECT_TRUE(overlay.zonePreviews.empty());
    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn2});
}

TEST_F(ZoneDrag, AResizeMidDragKeepsTheZoneChosenBefore) {
    moveWith(kInColumn1, kShift);
    pointer.location = kInColumn3;
    const Rect old = window->frameRect;
    // A changed width makes this a resize, so the pointer's place in column 3 is not used, neither
    // now nor at the release, and column 1 from the earlier move stands.
    window->frameRect.width += 50;
    ws.frameChanged({true, window, old, window->frameRect});
    release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kColumn1});
}

TEST_F(ZoneDrag, EveryMonitorClassicMeansTheTargetsAsAlways) {
    // Replaces the assignment from SetUp while the manager is running.
    library.assignments().assign({zoned->identity(), classic->identity()}, 0, "Classic");
    moveWith(kLeftEdgeOfZoned, kNone);
    EXPECT_EQ(manager.currentWindowTargetPosition(), WindowTargetPosition::left);
    EXPECT_EQ(pointer.modifierReads, 0);
    release();
    // The left half of the visible frame, not of the whole screen: 1800 / 2 = 900 wide, starting
    // above the panel at y = 40.
    EXPECT_EQ(requestedFrames(), (std::vector<Rect>{{0, 40, 900, 1040}}));
}

} // namespace
