// Drag snapping: the window manager's drag state machine against a fake desktop, pointer, mouse
// monitor and preview, with the real settings store on disk.
#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <sstream>

namespace {

using T = WindowTargetPosition;

// One 1920 x 1080 screen with a 40-point panel along the bottom.
constexpr Rect kScreen{0, 0, 1920, 1080};
constexpr Rect kVisible{0, 40, 1920, 1040};
constexpr Rect kLeftHalf{0, 40, 960, 1040};
constexpr Rect kCentred{480, 300, 960, 520};

// Screen-space pointer positions on kScreen.
constexpr Point kMiddleOfLeftEdge{0, 540};
constexpr Point kUpperLeftEdge{5, 900};
constexpr Point kTopEdge{960, 1080};
constexpr Point kMiddle{960, 540};
constexpr Point kNowhere{500, 150}; // between the bottom edge and the centre zone

class DragSnapping : public testing::Test {
protected:
    DragSnapping() {
        screen = ws.addScreen("main", kScreen, kVisible);
        window = ws.addWindow("xlogo", {300, 300, 400, 300});
        manager.start();
    }

    // One window-manager move of `dragged` at constant size, with the pointer at `where`.
    void moveWith(Point where, bool external = true) {
        pointer.location = where;
        const std::shared_ptr<FakeWindow>& dragged = window;
        const Rect old = dragged->frameRect;
        dragged->frameRect.x += 7;
        ws.frameChanged({external, dragged, old, dragged->frameRect});
    }
    void resizeWith(Point where) {
        pointer.location = where;
        const Rect old = window->frameRect;
        window->frameRect.x -= 7;
        window->frameRect.width += 7;
        ws.frameChanged({true, window, old, window->frameRect});
    }
    std::vector<Rect> requestedFrames() const {
        std::vector<Rect> frames;
        for (const auto& [title, frame] : ws.setFrameLog)
            frames.push_back(frame);
        return frames;
    }
    std::optional<SettingsValue> stored(const SettingKey& key) const {
        return settings.valueForKey(key.name);
    }

    FakeWindowSystem ws;
    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<FakeWindow> window;
    TemporaryFolder folder;
    std::ostringstream sink;
    SettingsStore settings{folder.path() / "settings.json", sink};
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor monitor;
    FakeOverlay::Log overlay;
    WindowManager manager{{ws, settings, usage, trace, pointer, monitor,
                           [this] { return std::make_unique<FakeOverlay>(overlay); }, sink, [] {}}};
};

TEST_F(DragSnapping, LeftEdgePreviewsTheLeftHalfAndReleasePutsTheWindowThere) {
    moveWith(kNowhere);
    moveWith(kMiddleOfLeftEdge);
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown.back(), kLeftHalf);
    EXPECT_TRUE(overlay.visible);
    EXPECT_TRUE(monitor.installed());
    EXPECT_TRUE(ws.setFrameLog.empty()) << "nothing moves before the release";

    monitor.release();
    EXPECT_FALSE(overlay.visible);
    EXPECT_FALSE(monitor.installed());
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kLeftHalf});
    EXPECT_TRUE(manager.isManipulating());
    ws.completeNext();
    EXPECT_FALSE(manager.isManipulating());
    EXPECT_TRUE(usage.events.empty()) << "a drop is not a menu or shortcut placement";
}

struct DropCase {
    const char* where;
    Point pointer;
    T target;
    Rect frame;
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) {
    return out << c.where << " -> " << TargetPositions::rawValue(c.target) << " "
               << c.frame.description();
}

class DragSnappingTargets : public DragSnapping, public testing::WithParamInterface<DropCase> {};

TEST_P(DragSnappingTargets, PreviewAndDropAgree) {
    const DropCase& c = GetParam();
    moveWith(c.pointer);
    EXPECT_EQ(manager.currentWindowTargetPosition(), c.target);
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown.back(), c.frame);
    monitor.release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{c.frame});
}

INSTANTIATE_TEST_SUITE_P(
    Screen, DragSnappingTargets,
    testing::Values(
        DropCase{"left edge, upper quarter", kUpperLeftEdge, T::top, {0, 560, 1920, 520}},
        DropCase{"left edge, middle", kMiddleOfLeftEdge, T::left, kLeftHalf},
        DropCase{"left edge, lower quarter", {0, 100}, T::bottom, {0, 40, 1920, 520}},
        DropCase{"top edge", kTopEdge, T::fullScreen, kVisible},
        DropCase{"top-left corner", {0, 1080}, T::topLeft, {0, 560, 960, 520}},
        DropCase{"top-right corner", {1919, 1080}, T::topRight, {960, 560, 960, 520}},
        DropCase{"bottom-right corner", {1919, 1}, T::bottomRight, {960, 40, 960, 520}},
        DropCase{"right edge", {1919, 540}, T::right, {960, 40, 960, 1040}},
        DropCase{"bottom edge, left", {100, 1}, T::left1_3, {0, 40, 633.6, 1040}},
        DropCase{"middle", kMiddle, T::center, kCentred}),
    [](const testing::TestParamInfo<DropCase>& info) {
        std::string name;
        for (const char* c = info.param.where; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(DragSnapping, FirstChangeEverWithNoTargetShowsNothingButStartsTheDrag) {
    moveWith(kNowhere);
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::unknown);
    EXPECT_EQ(overlay.created, 0);
    EXPECT_TRUE(monitor.installed());
    EXPECT_EQ(manager.currentWindow(), window);
    EXPECT_EQ(stored(SettingsKeys::displayOverlayWindow), SettingsValue(true))
        << "the first drag reads the preview flag, which stores its default";
    monitor.release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(DragSnapping, PreviewChangesOnlyWhenTheTargetDoes) {
    moveWith(kMiddleOfLeftEdge);
    moveWith({3, 500});
    moveWith({0, 600});
    EXPECT_EQ(overlay.shown.size(), 1u) << "same target, nothing new to show";
    EXPECT_EQ(monitor.installs, 1);

    moveWith(kNowhere);
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(overlay.closes, 1);
    moveWith(kTopEdge);
    EXPECT_TRUE(overlay.visible);
    EXPECT_EQ(overlay.shown.back(), kVisible);
    EXPECT_EQ(overlay.created, 1) << "the preview window is made once and reused";
}

TEST_F(DragSnapping, BottomEdgeGapClosesThePreviewAndTheDropMovesNothing) {
    moveWith(kMiddleOfLeftEdge);
    moveWith({1920 * 0.665, 2});
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::unknown);
    EXPECT_FALSE(overlay.visible);
    monitor.release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(DragSnapping, ResizeNeverSnaps) {
    resizeWith(kMiddleOfLeftEdge);
    EXPECT_FALSE(manager.currentWindowTargetPosition().has_value());
    EXPECT_EQ(overlay.created, 0);
    EXPECT_FALSE(monitor.installed());
    EXPECT_EQ(manager.currentWindow(), nullptr);
}

TEST_F(DragSnapping, ResizeDuringADragKeepsTheLastTarget) {
    moveWith(kMiddleOfLeftEdge);
    resizeWith(kTopEdge);
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::left);
    monitor.release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kLeftHalf});
}

TEST_F(DragSnapping, TheReleaseCountsWhereThePointerIsThen) {
    // The window stops moving (edge resistance, a window held below a panel) while the pointer
    // goes on: the release applies the target under the pointer, not the last frame change's.
    struct Case {
        const char* what;
        Point lastMove;
        Point release;
        bool snapsLeft;
    };
    const Case cases[] = {
        {"on to the left edge", kMiddle, kMiddleOfLeftEdge, true},
        {"off the edge into no zone", kMiddleOfLeftEdge, kNowhere, false},
    };
    // The first case places the window; dropped in no zone it would get its own size back, which
    // the restore tests cover.
    settings.setBool(SettingsKeys::restoreSizeOnDragAway, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws.setFrameLog.clear();
        moveWith(c.lastMove);
        pointer.location = c.release;
        monitor.release();
        const std::vector<Rect> frames = requestedFrames();
        EXPECT_EQ(std::count(frames.begin(), frames.end(), kLeftHalf), c.snapsLeft ? 1 : 0);
        while (!ws.requests.empty())
            ws.completeNext();
    }
}

TEST_F(DragSnapping, OwnMovesAreNotDrags) {
    moveWith(kMiddleOfLeftEdge, /*external=*/false);
    EXPECT_FALSE(manager.currentWindowTargetPosition().has_value());
    EXPECT_FALSE(monitor.installed());

    // While a placement is outstanding, even changes reported as external are ignored.
    manager.applyPlacement(T::right);
    ASSERT_TRUE(manager.isManipulating());
    moveWith(kMiddleOfLeftEdge);
    EXPECT_FALSE(manager.currentWindowTargetPosition().has_value());
    EXPECT_FALSE(monitor.installed());
    EXPECT_EQ(overlay.created, 0);
}

TEST_F(DragSnapping, ReleaseWhileAPlacementIsOutstandingStillDrops) {
    auto other = ws.addWindow("xterm", {1000, 100, 500, 400});
    moveWith(kMiddleOfLeftEdge);
    manager.applyPlacement(T::right); // acts on the dragged window, now current
    ASSERT_TRUE(manager.isManipulating());
    monitor.release();
    ASSERT_EQ(ws.setFrameLog.size(), 2u);
    EXPECT_EQ(ws.setFrameLog[1], std::make_pair(std::string("xlogo"), kLeftHalf));
}

TEST_F(DragSnapping, MovedWindowBecomesCurrentEvenWithoutATarget) {
    auto other = ws.addWindow("xterm", {1000, 100, 500, 400});
    ws.created({true, other});
    ASSERT_EQ(manager.currentWindow(), other);
    moveWith(kNowhere);
    EXPECT_EQ(manager.currentWindow(), window);
}

TEST_F(DragSnapping, CentreFlagOffLeavesTheEarlierPreviewAndDropsNothing) {
    settings.setBool(SettingsKeys::autoCenterWindow, false);
    moveWith(kMiddleOfLeftEdge);
    moveWith(kMiddle);
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::center);
    EXPECT_TRUE(overlay.visible) << "the left-half preview stays until the release";
    EXPECT_EQ(overlay.shown, std::vector<Rect>{kLeftHalf});
    monitor.release();
    EXPECT_FALSE(overlay.visible);
    EXPECT_TRUE(ws.setFrameLog.empty());

    // The flag does not touch the centre placement of the menu and shortcuts.
    manager.applyPlacement(T::center);
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kCentred});
}

TEST_F(DragSnapping, PreviewFlagOffShowsNothingButStillSnaps) {
    settings.setBool(SettingsKeys::displayOverlayWindow, false);
    moveWith(kMiddleOfLeftEdge);
    moveWith(kTopEdge);
    EXPECT_EQ(overlay.created, 0);
    monitor.release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kVisible});
}

TEST_F(DragSnapping, FlagsAreReadAtEachUseNotCached) {
    moveWith(kMiddleOfLeftEdge);
    settings.setBool(SettingsKeys::displayOverlayWindow, false);
    moveWith(kTopEdge);
    EXPECT_EQ(overlay.shown.size(), 1u);
    settings.setBool(SettingsKeys::displayOverlayWindow, true);
    settings.setBool(SettingsKeys::autoCenterWindow, false);
    moveWith(kMiddle);
    EXPECT_EQ(overlay.shown.size(), 1u);
    settings.setBool(SettingsKeys::autoCenterWindow, true);
    monitor.release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kCentred});
}

TEST_F(DragSnapping, FlagOfAnotherKindReadsAsOnAndIsRepaired) {
    settings.setString(SettingsKeys::autoCenterWindow.name, "no");
    moveWith(kMiddle);
    EXPECT_EQ(overlay.shown, std::vector<Rect>{kCentred});
    EXPECT_EQ(stored(SettingsKeys::autoCenterWindow), SettingsValue(true));
}

TEST_F(DragSnapping, NewDragStartingOnTheLastDropTargetShowsItsPreview) {
    moveWith(kMiddleOfLeftEdge);
    monitor.release();
    ws.completeNext();
    window->frameRect = {300, 300, 400, 300};

    moveWith({2, 520});
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::left);
    EXPECT_EQ(overlay.shown, (std::vector<Rect>{kLeftHalf, kLeftHalf}));
    EXPECT_TRUE(overlay.visible);
    moveWith({1, 530});
    EXPECT_EQ(overlay.shown.size(), 2u) << "within the drag, the same target shows nothing new";
    monitor.release();
    EXPECT_EQ(requestedFrames(), (std::vector<Rect>{kLeftHalf, kLeftHalf}));
}

TEST_F(DragSnapping, AMoveWithNoButtonHeldIsNotADrag) {
    // A window manager placing a new window, or a program moving one, while the pointer rests
    // on a screen edge: the user's next click elsewhere must not snap that window.
    auto other = ws.addWindow("xterm", {1000, 100, 500, 400});
    ws.created({true, other});
    pointer.leftButtonDown = false;
    moveWith(kTopEdge);
    EXPECT_FALSE(monitor.installed());
    EXPECT_FALSE(manager.currentWindowTargetPosition().has_value());
    EXPECT_EQ(overlay.created, 0);
    EXPECT_EQ(manager.currentWindow(), other);
    monitor.release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(DragSnapping, AMoveUnderAHeldButtonIsADragWhoeverMovesTheWindow) {
    pointer.leftButtonDown = true;
    pointer.location = kTopEdge;
    const Rect old = window->frameRect;
    window->frameRect.y += 50;
    ws.frameChanged({true, window, old, window->frameRect});
    ASSERT_TRUE(monitor.installed());
    // The button state is read when a drag starts, not at every step of it.
    pointer.leftButtonDown = false;
    moveWith(kMiddleOfLeftEdge);
    EXPECT_EQ(overlay.shown.back(), kLeftHalf);
    monitor.release();
    EXPECT_EQ(requestedFrames(), std::vector<Rect>{kLeftHalf});
}

TEST_F(DragSnapping, PointerOffEveryScreenDropsNothing) {
    moveWith({-50, 540});
    EXPECT_EQ(manager.currentScreen(), nullptr);
    monitor.release();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

// Two screens side by side, equal height, the left-hand one first in screen order.
class DragSnappingTwoScreens : public DragSnapping {
protected:
    DragSnappingTwoScreens() { rightScreen = ws.addScreen("right", kRight, kRightVisible); }
    static constexpr Rect kRight{1920, 0, 1920, 1080};
    static constexpr Rect kRightVisible{1920, 0, 1920, 1050};
    std::shared_ptr<FakeScreen> rightScreen;
};

TEST_F(DragSnappingTwoScreens, TopEdgeOfTheRightScreenSnapsOnTheRightScreen) {
    struct Case {
        double x;
        T target;
        Rect frame;
    } cases[] = {
        {2880, T::fullScreen, kRightVisible},
        {1920, T::topLeft, {1920, 525, 960, 525}},
        {3839, T::topRight, {2880, 525, 960, 525}},
    };
    for (const Case& c : cases) {
        overlay.shown.clear();
        ws.setFrameLog.clear();
        moveWith({700, 700}); // back into the left screen's centre zone
        moveWith({c.x, 1080});
        EXPECT_EQ(manager.currentWindowTargetPosition(), c.target) << c.x;
        EXPECT_EQ(manager.currentScreen(), rightScreen) << c.x;
        ASSERT_FALSE(overlay.shown.empty());
        EXPECT_EQ(overlay.shown.back(), c.frame) << c.x;
        monitor.release();
        ASSERT_EQ(requestedFrames().size(), 1u);
        EXPECT_EQ(requestedFrames().back(), c.frame) << c.x;
        ws.completeNext();
    }
}

TEST_F(DragSnappingTwoScreens, SharedEdgeBelongsToTheRightScreen) {
    moveWith({1920, 540});
    EXPECT_EQ(manager.currentScreen(), rightScreen);
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::left);
    moveWith({1919, 540});
    EXPECT_EQ(manager.currentScreen(), screen);
    EXPECT_EQ(manager.currentWindowTargetPosition(), T::right);
}

TEST(DragSnappingStacked, PreviewIsInScreenSpaceAndTheDropInWindowSpace) {
    // A second screen above the primary makes window space differ from screen space.
    FakeWindowSystem ws;
    ws.addScreen("bottom", {0, 0, 1920, 1080});
    ws.addScreen("top", {0, 1080, 1920, 1080});
    auto window = ws.addWindow("xlogo", {300, 1400, 400, 300});
    TemporaryFolder folder;
    std::ostringstream sink;
    SettingsStore settings{folder.path() / "settings.json", sink};
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor monitor;
    FakeOverlay::Log overlay;
    WindowManager manager{{ws, settings, usage, trace, pointer, monitor,
                           [&] { return std::make_unique<FakeOverlay>(overlay); }, sink, [] {}}};
    manager.start();

    pointer.location = {0, 540};
    const Rect old = window->frameRect;
    window->frameRect.x += 5;
    ws.frameChanged({true, window, old, window->frameRect});
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown[0], (Rect{0, 0, 960, 1080}));
    monitor.release();
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{0, 1080, 960, 1080}));
}

} // namespace
