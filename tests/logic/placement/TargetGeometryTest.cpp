// Geometry: target frames, the window-space offset and the tile-all grid.
#include "logic/placement/TargetGeometry.h"

#include <gtest/gtest.h>

using TargetGeometry::targetFrame;
using TargetGeometry::tileCell;
using TargetGeometry::windowSpaceOffset;
using W = WindowTargetPosition;

namespace {
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

struct FrameCase {
    W target;
    Rect visible;
    Rect expected;
};

// A 1920x1080 screen with a 23-point bar at the top and a 70-point dock at the bottom.
constexpr Rect kDocked{0, 70, 1920, 987};
constexpr Rect kThousand{0, 0, 1000, 800};
constexpr Rect kSecondary{1920, 40, 2560, 1400};

class TargetFrameTable : public testing::TestWithParam<FrameCase> {};
} // namespace

TEST_P(TargetFrameTable, MatchesTheWorkedValue) {
    const FrameCase& c = GetParam();
    expectNear(targetFrame(c.target, c.visible), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TargetGeometry, TargetFrameTable,
    testing::Values(FrameCase{W::left1_3, kDocked, {0, 70, 633.6, 987}},
                    FrameCase{W::middle1_3, kDocked, {633.6, 70, 633.6, 987}},
                    FrameCase{W::right1_3, kDocked, {1267.2, 70, 633.6, 987}},
                    FrameCase{W::center, kDocked, {480, 316.75, 960, 493.5}},
                    FrameCase{W::topLeft, kDocked, {0, 563.5, 960, 493.5}},
                    FrameCase{W::fullScreen, kDocked, kDocked},
                    FrameCase{W::bottomLeft, kDocked, {0, 70, 960, 493.5}},
                    FrameCase{W::left, kDocked, {0, 70, 960, 987}},
                    FrameCase{W::top, kDocked, {0, 563.5, 1920, 493.5}},
                    FrameCase{W::bottom, kDocked, {0, 70, 1920, 493.5}},
                    FrameCase{W::topRight, kDocked, {960, 563.5, 960, 493.5}},
                    FrameCase{W::bottomRight, kDocked, {960, 70, 960, 493.5}},
                    FrameCase{W::right, kDocked, {960, 70, 960, 987}},
                    // Thirds use 0.33 and 0.66: a strip of 0.01 stays free at the right.
                    FrameCase{W::right1_3, kThousand, {660, 0, 330, 800}},
                    FrameCase{W::left1_3, kThousand, {0, 0, 330, 800}},
                    FrameCase{W::middle1_3, kThousand, {330, 0, 330, 800}},
                    // A secondary screen is offset by its own visible origin.
                    FrameCase{W::left, kSecondary, {1920, 40, 1280, 1400}},
                    FrameCase{W::topRight, kSecondary, {3200, 740, 1280, 700}},
                    // Not regions: an empty rectangle.
                    FrameCase{W::tileAll, kDocked, {0, 0, 0, 0}},
                    FrameCase{W::unknown, kDocked, {0, 0, 0, 0}}),
    [](const testing::TestParamInfo<FrameCase>& info) {
        return std::string(TargetPositions::rawValue(info.param.target)) + "_" +
               std::to_string(info.index);
    });

TEST(TargetGeometry, OffsetIsZeroWithoutAScreenAbovePrimary) {
    EXPECT_EQ(windowSpaceOffset({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}), 0.0);
    EXPECT_EQ(windowSpaceOffset({{0, 0, 1920, 1080}, {1920, -200, 1920, 1080}}), 0.0);
}

TEST(TargetGeometry, OffsetIsTheHeightAbovePrimary) {
    // A 2560x1440 screen above a 1920x1080 primary: T = 2520, offset 1440.
    const auto offset = windowSpaceOffset({{0, 0, 1920, 1080}, {0, 1080, 2560, 1440}});
    ASSERT_TRUE(offset);
    EXPECT_EQ(*offset, 1440.0);
    // The worked example: (0, 70, 960, 987) reaches the window system at y = 1510, whose
    // top-down distance 2520 - (1510 + 987) = 23 is the true distance from the primary's top.
    EXPECT_EQ(2520 - (70 + *offset + 987), 23.0);
}

TEST(TargetGeometry, NoOffsetWithoutScreensOrWithoutAPrimaryAtTheOrigin) {
    EXPECT_EQ(windowSpaceOffset({}), std::nullopt);
    EXPECT_EQ(windowSpaceOffset({{10, 0, 1920, 1080}}), std::nullopt);
}

TEST(TargetGeometry, TileGridOfThreeLeavesTheLastAloneBottomLeft) {
    const Rect screen{0, 0, 1440, 900};
    expectNear(tileCell(screen, 3, 0), {0, 450, 720, 450});
    expectNear(tileCell(screen, 3, 1), {720, 450, 720, 450});
    expectNear(tileCell(screen, 3, 2), {0, 0, 720, 450});
    expectNear(tileCell(screen, 1, 0), {0, 0, 720, 900});
}

TEST(TargetGeometry, TileGridOfFiveHasThreeRows) {
    const Rect screen{0, 0, 1000, 1000};
    const double row = 1000.0 / 3;
    expectNear(tileCell(screen, 5, 0), {0, 1000 - row, 500, row});
    expectNear(tileCell(screen, 5, 3), {500, 1000 - 2 * row, 500, row});
    expectNear(tileCell(screen, 5, 4), {0, 0, 500, row});
}

TEST(TargetGeometry, TileGridOnAScreenAbovePrimaryStartsAtItsOwnTop) {
    const Rect upper{0, 1080, 1920, 1080};
    expectNear(tileCell(upper, 2, 0), {0, 1080, 960, 1080});
    EXPECT_EQ(tileCell(upper, 4, 1).maxY(), 2160);
}
