// Restore: the frame a window had before Paneforge placed it (or the one the user gave it since)
// comes back through the Restore action, and when a placed window is dragged away and dropped
// where no zone applies.
#include "PlacementFeaturesFixture.h"

#include <functional>

namespace {

using W = WindowTargetPosition;
using A = WindowAction;

class Restore : public PlacementFeaturesFixture {
public:
    // For the tables of what happens between two placements.
    using PlacementFeaturesFixture::act;
    using PlacementFeaturesFixture::kOwnFrame;
};

TEST_F(Restore, GivesBackTheFrameFromBeforeTheFirstPlacementWhateverCameAfter) {
    place(W::left);
    place(W::topRight);
    manager.tileAllWindows();
    completeAll();
    act(A::restore);
    EXPECT_EQ(window->frameRect, kOwnFrame);
    EXPECT_EQ(usage.events.back(), changeWindow("restore"));
}

// What happened between two placements decides which frame Restore gives back: the user's own
// frame when they resized the window (or moved it after a restore), the first one otherwise.
struct BetweenPlacements {
    const char* name;
    std::function<void(Restore&, FakeWindow&)> between;
    Rect restored;
};

class RestoreAfterChanges : public Restore,
                            public testing::WithParamInterface<BetweenPlacements> {};

TEST_P(RestoreAfterChanges, GiveBackTheFrameTheUserLastChose) {
    place(W::left);
    GetParam().between(*this, *window);
    place(W::right);
    act(A::restore);
    EXPECT_EQ(window->frameRect, GetParam().restored);
}

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreAfterChanges,
    testing::Values(
        BetweenPlacements{"NothingKeepsTheFirstFrame", [](Restore&, FakeWindow&) {},
                          Restore::kOwnFrame},
        // Resized by hand to 500 x 350: that size comes back, not the 400 x 300 of before.
        BetweenPlacements{"AResizeByHandIsTheFrameToRestore",
                          [](Restore&, FakeWindow& w) {
                              w.frameRect = {200, 200, 500, 350};
                          },
                          Rect{200, 200, 500, 350}},
        // Dragged along at the half's size: that size is the zone's, so the first frame stays.
        BetweenPlacements{"AMoveOfThePlacedWindowKeepsTheFirstFrame",
                          [](Restore&, FakeWindow& w) { w.frameRect.x += 300; },
                          Restore::kOwnFrame},
        BetweenPlacements{"AMoveAfterARestoreIsTheFrameToRestore",
                          [](Restore& test, FakeWindow& w) {
                              test.act(A::restore);
                              w.frameRect = {800, 500, 400, 300};
                          },
                          Rect{800, 500, 400, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Restore, WithoutAPlacementNothingMovesButTheEventIsRecorded) {
    act(A::restore);
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(usage.events, std::vector{changeWindow("restore")});
}

TEST_F(Restore, AClosedWindowIsForgotten) {
    place(W::left);
    ws.destroyed({true, window});
    EXPECT_EQ(manager.placementMemory().size(), 0u);
    act(A::restore);
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(Restore, AFailedPlacementStillRemembersTheFrameItLeft) {
    manager.applyPlacement(W::left);
    ws.failNext("BadWindow");
    window->frameRect = {10, 10, 500, 500}; // the window manager moved it anyway
    act(A::restore);
    EXPECT_EQ(window->frameRect, kOwnFrame);
}

// Drag-away restore: the placed left half (0, 40, 960, 1040) is dragged by its title bar.
struct DropCase {
    const char* name;
    bool placedFirst;
    Point pointer;  // where the button goes up (screen space)
    Rect droppedAt; // the window's frame at that moment
    std::optional<bool> restoreSetting;
    bool centreEnabled;
    Rect expected;
};

class RestoreOnDrop : public Restore, public testing::WithParamInterface<DropCase> {};

// The title bar is the top 20 points of the frame; the pointer grabbed it 1/4 along the width.
constexpr Rect kDroppedInNoZone{400, 200, 960, 1040};
constexpr Point kPointerInNoZone{640, 1230}; // 240 along, 10 below the top edge (1240)

const DropCase kDropCases[] = {
    // The restored frame keeps the pointer 1/4 along its width and 10 below its top edge.
    {"PlacedWindowGetsItsSizeBackAroundThePointer",
     true,
     kPointerInNoZone,
     kDroppedInNoZone,
     std::nullopt,
     true,
     {640 - 100, 1240 - 300, 400, 300}},
    {"StoredOffLeavesItWhereItWasDropped", true, kPointerInNoZone, kDroppedInNoZone, false, true,
     kDroppedInNoZone},
    {"AWindowNeverPlacedKeepsItsSize",
     false,
     kPointerInNoZone,
     {400, 200, 400, 300},
     true,
     true,
     {400, 200, 400, 300}},
    // The middle of the screen with centring off is a drop where no zone applies.
    {"MiddleWithCentringOffRestores",
     true,
     {960, 540},
     {480, -50, 960, 1040},
     true,
     false,
     {760, 690, 400, 300}},
    // A drop in a zone places, as before.
    {"DropInAZonePlaces", true, {0, 540}, {30, 40, 960, 1040}, true, true, {0, 40, 960, 1040}},
};

TEST_P(RestoreOnDrop, Case) {
    const DropCase& c = GetParam();
    if (c.restoreSetting)
        settings.setBool(SettingsKeys::restoreSizeOnDragAway, *c.restoreSetting);
    settings.setBool(SettingsKeys::autoCenterWindow, c.centreEnabled);
    if (c.placedFirst)
        place(W::left);
    else
        window->frameRect = {0, 40, 400, 300};
    dragAndDrop(c.droppedAt, c.pointer);
    EXPECT_EQ(window->frameRect, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreOnDrop, testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Restore, OnByDefaultThroughTheFlagRule) {
    EXPECT_TRUE(manager.restoreSizeOnDragAway());
    EXPECT_EQ(settings.valueForKey(SettingsKeys::restoreSizeOnDragAway.name), SettingsValue{true});
}

TEST_F(Restore, AWindowResizedAfterItsPlacementIsNotRestoredByADrag) {
    place(W::left);
    window->frameRect = {0, 40, 900, 1040}; // the user resized it
    dragAndDrop({300, 0, 900, 1040}, {700, 1030});
    EXPECT_EQ(window->frameRect, (Rect{300, 0, 900, 1040}));
}

TEST_F(Restore, AfterADragRestoreTheWindowIsFreeUntilPlacedAgain) {
    place(W::left);
    dragAndDrop(kDroppedInNoZone, kPointerInNoZone);
    const Rect restored = window->frameRect;
    dragAndDrop({restored.x + 50, restored.y, 400, 300}, {700, 990});
    EXPECT_EQ(window->frameRect, (Rect{restored.x + 50, restored.y, 400, 300}));
}

TEST_F(Restore, OurOwnFrameChangeAfterTheReadBackStillCountsAsPlaced) {
    manager.applyPlacement(W::left);
    ws.completeNext();
    // The window manager settles the window a little later (size hints): our change, not the
    // user's.
    const Rect settled{0, 40, 958, 1036};
    const Rect old = window->frameRect;
    window->frameRect = settled;
    ws.frameChanged({false, window, old, settled});
    dragAndDrop({400, 200, 958, 1036}, {640, 1226});
    EXPECT_EQ(window->frameRect.width, 400);
}

} // namespace
