// Putting the current window on a zone of its monitor's layout: by number and beside the zone it
// is on, with the gap rule, on the right monitor, and the reasons when there is no such zone.
#include "WindowManagerFixture.h"

#include "logic/settings/SettingsKeys.h"
#include "logic/zones/LayoutLibrary.h"

namespace {

class ZonePlacement : public WindowManagerFixture {
protected:
    void SetUp() override {
        // Two identical monitors told apart by their serials; the right one has three columns.
        left = ws.addScreen("DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        right = ws.addScreen("DP-2", {1920, 0, 1800, 1080}, {1920, 0, 1800, 1080});
        left->madeBy = {"", "DEL", "U2720Q", "A1"};
        right->madeBy = {"", "DEL", "U2720Q", "B2"};
        library.assignments().assign({left->identity(), right->identity()}, 1, "Columns 3");
        manager.setZoneLayouts([this] { return &library; });
        manager.start();
        window = ws.addWindow("editor", {2000, 100, 400, 300});
    }

    ScreenLayoutChangedEvent layoutChange(std::vector<ScreenPtr> added,
                                          std::vector<ScreenPtr> removed,
                                          std::vector<ScreenPtr> changed) {
        ScreenLayoutChangedEvent event;
        event.added = std::move(added);
        event.removed = std::move(removed);
        event.changed = std::move(changed);
        event.unchanged = {left};
        return event;
    }

    Expected<Done> place(ZoneRequest request) {
        Expected<Done> result = Error{"not finished"};
        manager.applyZone(request, [&](Expected<Done> done) { result = done; });
        while (!ws.requests.empty())
            ws.completeNext();
        return result;
    }

    LayoutLibrary library;
    std::shared_ptr<FakeScreen> left, right;
    std::shared_ptr<FakeWindow> window;
};

TEST_F(ZonePlacement, ANumberedZoneOfTheWindowsMonitorWithTheGapRule) {
    settings.setInteger(SettingsKeys::windowGap, 12);
    ASSERT_TRUE(place(ZoneRequest::number(2)).hasValue());
    // The middle column (1920 + 600 .. 1920 + 1200): half a gap at each inner edge, the whole gap
    // at the visible frame's top and bottom.
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{2526, 12, 588, 1056}));
}

TEST_F(ZonePlacement, BesideTheZoneTheWindowIsOnOrWhereItsCentreIs) {
    struct Case {
        const char* what;
        Rect from;
        ZoneDirection direction;
        Rect expected;
    };
    const Case cases[] = {
        {"from zone 1 to the right",
         {1920, 0, 600, 1080},
         ZoneDirection::right,
         {2520, 0, 600, 1080}},
        {"from zone 3 to the left",
         {3120, 0, 600, 1080},
         ZoneDirection::left,
         {2520, 0, 600, 1080}},
        // Centre at x = 2200, in zone 1 short of its centre: zone 1's neighbour on the right.
        {"a free window, by its centre",
         {2000, 100, 400, 300},
         ZoneDirection::right,
         {2520, 0, 600, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->frameRect = c.from;
        ws.setFrameLog.clear();
        ASSERT_TRUE(place(ZoneRequest::beside(c.direction)).hasValue());
        ASSERT_EQ(ws.setFrameLog.size(), 1u);
        EXPECT_EQ(ws.setFrameLog[0].second, c.expected);
    }
}

TEST_F(ZonePlacement, NoZoneThereIsAnErrorAndNothingMoves) {
    struct Case {
        const char* what;
        Rect from;
        ZoneRequest request;
        std::string error;
    };
    const Case cases[] = {
        {"a zone the layout does not have",
         {2000, 100, 400, 300},
         ZoneRequest::number(4),
         "the monitor's layout \"Columns 3\" has zones 1 to 3"},
        {"beyond the frame's edge",
         {3120, 0, 600, 1080},
         ZoneRequest::beside(ZoneDirection::right),
         "there is no zone right of the window on the layout \"Columns 3\""},
        {"a monitor with Classic",
         {100, 100, 400, 300},
         ZoneRequest::number(1),
         "the monitor's layout is \"Classic\", which has no zones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->frameRect = c.from;
        ws.setFrameLog.clear();
        const Expected<Done> result = place(c.request);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().description, c.error);
        EXPECT_TRUE(ws.setFrameLog.empty());
    }
}

TEST(ZoneRequestNames, ReadsNumbersAndDirectionsAndNothingElse) {
    EXPECT_EQ(ZoneRequest::parse("zone:3"), ZoneRequest::number(3));
    EXPECT_EQ(ZoneRequest::parse("zone:128"), ZoneRequest::number(128));
    EXPECT_EQ(ZoneRequest::parse("zone:above"), ZoneRequest::beside(ZoneDirection::up));
    EXPECT_EQ(ZoneRequest::parse("zone:below")->name(), "zone:below");
    EXPECT_EQ(ZoneRequest::parse("zone:12")->name(), "zone:12");
    for (const char* refused : {"zone:", "zone:0", "zone:03", "zone:129", "zone:-1", "zone:+2",
                                "zone: 2", "zone:2x", "zone:diagonal", "zones:2", "left", ""})
        EXPECT_FALSE(ZoneRequest::parse(refused).has_value()) << refused;
}

TEST_F(ZonePlacement, AWindowGoesBackToItsZoneWhenItsMonitorReturns) {
    ASSERT_TRUE(place(ZoneRequest::number(3)).hasValue());
    const Rect zoned = window->frameRect;
    // The right monitor goes; the desktop moves its window onto the left one.
    ws.screenList.pop_back();
    window->frameRect = {300, 200, 600, 1080};
    ws.layoutChanged(layoutChange({}, {right}, {}));
    // It comes back, and the window with it, to its zone.
    ws.screenList.push_back(right);
    ws.setFrameLog.clear();
    ws.layoutChanged(layoutChange({right}, {}, {}));
    while (!ws.requests.empty())
        ws.completeNext();
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].second, zoned);
}

TEST_F(ZonePlacement, AWindowTheUserMovedOrPlacedElsewhereStaysWhereItIs) {
    enum class Away { placedOnATarget, movedByAnother };
    for (const Away away : {Away::placedOnATarget, Away::movedByAnother}) {
        SCOPED_TRACE(away == Away::placedOnATarget ? "placed on a target" : "moved by another");
        ASSERT_TRUE(place(ZoneRequest::number(1)).hasValue());
        if (away == Away::placedOnATarget) {
            manager.applyPlacement(WindowTargetPosition::left);
            while (!ws.requests.empty())
                ws.completeNext();
        } else {
            window->frameRect = {2100, 50, 500, 400};
        }
        const Rect there = window->frameRect;
        ws.setFrameLog.clear();
        // The monitor's visible frame changed (a panel): only zoned windows are put back.
        ws.layoutChanged(layoutChange({}, {}, {right}));
        EXPECT_TRUE(ws.setFrameLog.empty());
        EXPECT_EQ(window->frameRect, there);
    }
}

} // namespace
