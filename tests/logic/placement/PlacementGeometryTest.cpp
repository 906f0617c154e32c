// The arithmetic behind gaps, size cycling, monitor moves and the restore after a drag.
#include "logic/placement/TargetGeometry.h"

#include <gtest/gtest.h>

namespace {

using W = WindowTargetPosition;
using namespace TargetGeometry;

constexpr Rect kVisible{0, 0, 1000, 600};

struct GapCase {
    W target;
    Rect expected; // with a gap of 20 on kVisible
};

class GapOnTargets : public testing::TestWithParam<GapCase> {};

TEST_P(GapOnTargets, EdgesOnTheFrameTakeTheWholeGapInnerEdgesHalf) {
    const GapCase& c = GetParam();
    const Rect r = withGap(targetFrame(c.target, kVisible), kVisible, 20);
    EXPECT_NEAR(r.x, c.expected.x, 1e-9);
    EXPECT_NEAR(r.y, c.expected.y, 1e-9);
    EXPECT_NEAR(r.width, c.expected.width, 1e-9);
    EXPECT_NEAR(r.height, c.expected.height, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, GapOnTargets,
    testing::Values(
        GapCase{W::fullScreen, {20, 20, 960, 560}}, GapCase{W::topRight, {510, 310, 470, 270}},
        GapCase{W::bottomLeft, {20, 20, 470, 270}},
        // The thirds end at 0.99 of the width: the right third's right edge is inner.
        GapCase{W::left1_3, {20, 20, 300, 560}}, GapCase{W::middle1_3, {340, 20, 310, 560}},
        GapCase{W::right1_3, {670, 20, 310, 560}}, GapCase{W::center, {260, 160, 480, 280}}),
    [](const auto& info) { return std::string(TargetPositions::rawValue(info.param.target)); });

TEST(GapGeometry, NoGapLeavesTheFrameAsItIsAndATinyFrameKeepsOnePoint) {
    const Rect half = targetFrame(W::left, kVisible);
    EXPECT_EQ(withGap(half, kVisible, 0), half);
    const Rect tiny = withGap({100, 100, 30, 30}, kVisible, 64);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
}

TEST(RestoredAround, KeepsThePointersSpotAlongTheWidthAndBelowTheTop) {
    // Dropped 1000 wide with its top at 700; grabbed 3/4 along, 12 below the top.
    const Rect r = restoredAround({100, -300, 1000, 1000}, {850, 688}, 400, 200);
    EXPECT_EQ(r, (Rect{850 - 300, 700 - 200, 400, 200}));
    // A pointer outside the frame (a late read) is held to the frame's edges.
    const Rect outside = restoredAround({100, 0, 1000, 700}, {2000, 800}, 400, 200);
    EXPECT_EQ(outside, (Rect{2000 - 400, 800 - 200, 400, 200}));
}

TEST(TransferFrame, KeepsFractionsBetweenVisibleFramesOfDifferentSizes) {
    EXPECT_EQ(transferFrame({100, 50, 500, 300}, {0, 0, 1000, 600}, {1000, 100, 2000, 1200}),
              (Rect{1200, 200, 1000, 600}));
}

TEST(NeighbourScreen, LeftToRightThenTopToBottomWrapping) {
    // Listed: primary (middle column, bottom), above it, left of it, right of it.
    const std::vector<Rect> frames = {
        {0, 0, 1920, 1080}, {0, 1080, 1920, 1080}, {-1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    // Position order: left (2), above (1), primary (0), right (3).
    EXPECT_EQ(neighbourScreen(frames, 2, 1), 1u);
    EXPECT_EQ(neighbourScreen(frames, 1, 1), 0u);
    EXPECT_EQ(neighbourScreen(frames, 0, 1), 3u);
    EXPECT_EQ(neighbourScreen(frames, 3, 1), 2u);
    EXPECT_EQ(neighbourScreen(frames, 2, -1), 3u);
    EXPECT_EQ(neighbourScreen(frames, 0, -1), 1u);
}

} // namespace
