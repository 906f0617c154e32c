// Gaps: placed windows keep a gap from the visible frame's edges and one gap between them.
#include "PlacementFeaturesFixture.h"

namespace {

using W = WindowTargetPosition;

class Gap : public PlacementFeaturesFixture {};

TEST_F(Gap, HalvesMeetWithOneGapBetweenThem) {
    settings.setInteger(SettingsKeys::windowGap, 16);
    place(W::left);
    const Rect left = window->frameRect;
    place(W::right);
    const Rect right = window->frameRect;
    EXPECT_EQ(left, (Rect{16, 56, 960 - 24, 1040 - 32}));
    EXPECT_EQ(right, (Rect{960 + 8, 56, 960 - 24, 1040 - 32}));
    EXPECT_EQ(right.x - left.maxX(), 16);
}

TEST_F(Gap, TileAllKeepsTheGapInsideTheFullFrame) {
    settings.setInteger(SettingsKeys::windowGap, 10);
    ws.addWindow("second", {900, 300, 400, 300});
    manager.tileAllWindows();
    ASSERT_EQ(ws.setFrameLog.size(), 2u);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{10, 10, 945, 1060}));
    EXPECT_EQ(ws.setFrameLog[1].second, (Rect{965, 10, 945, 1060}));
}

TEST_F(Gap, ThePreviewShowsTheFrameTheDropWillGive) {
    settings.setInteger(SettingsKeys::windowGap, 16);
    pointer.location = {0, 540};
    const Rect old = window->frameRect;
    window->frameRect.x -= 20;
    ws.frameChanged({true, window, old, window->frameRect});
    ASSERT_FALSE(overlay.shown.empty());
    EXPECT_EQ(overlay.shown.back(), (Rect{16, 56, 936, 1008}));
}

// A hand-edited value outside 0 to 64 is held to that range.
struct StoredGap {
    std::int64_t stored;
    double used;
};
class GapRange : public Gap, public testing::WithParamInterface<StoredGap> {};
TEST_P(GapRange, IsClamped) {
    settings.setInteger(SettingsKeys::windowGap, GetParam().stored);
    EXPECT_EQ(manager.windowGap(), GetParam().used);
}
INSTANTIATE_TEST_SUITE_P(Values, GapRange,
                         testing::Values(StoredGap{0, 0}, StoredGap{-5, 0}, StoredGap{64, 64},
                                         StoredGap{1000, 64}));

TEST_F(Gap, AbsentOrOfAnotherKindIsNoGap) {
    EXPECT_EQ(manager.windowGap(), 0);
    settings.setString(SettingsKeys::windowGap.name, "16");
    EXPECT_EQ(manager.windowGap(), 0);
}

} // namespace
