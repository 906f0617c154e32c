// Zone frames on a visible frame: the y flip from the layouts' top-left origin to window space,
// and the gap rule the targets follow.
#include "logic/zones/ZoneGeometry.h"

#include "logic/placement/TargetGeometry.h"
#include "logic/zones/BuiltInLayouts.h"

#include <gtest/gtest.h>

namespace {

// A monitor with a panel: the visible frame starts 40 px up from the screen's bottom edge.
constexpr Rect kVisible{100, 40, 1800, 1000};

const ZoneLayout& builtIn(std::string_view name) {
    for (const ZoneLayout& layout : BuiltInLayouts::all())
        if (layout.name() == name)
            return layout;
    throw std::logic_error("no such layout");
}

} // namespace

TEST(ZoneGeometry, TheTopZoneOfAFrameIsAtItsHighYInWindowSpace) {
    const std::vector<Rect> frames = ZoneGeometry::frames(builtIn("Rows 2"), kVisible, 0);
    EXPECT_EQ(frames[0], (Rect{100, 540, 1800, 500}));
    EXPECT_EQ(frames[1], (Rect{100, 40, 1800, 500}));
}

TEST(ZoneGeometry, GapsAreWholeAtTheFrameEdgesAndHalfBetweenZones) {
    const std::vector<Rect> frames = ZoneGeometry::frames(builtIn("Columns 3"), kVisible, 12);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_DOUBLE_EQ(frames[0].x, 112);
    EXPECT_DOUBLE_EQ(frames[0].y, 52);
    EXPECT_DOUBLE_EQ(frames[0].height, 976);
    // Neighbours one gap apart, the last one a whole gap off the right edge.
    EXPECT_NEAR(frames[1].x - frames[0].maxX(), 12, 1e-9);
    EXPECT_NEAR(frames[2].x - frames[1].maxX(), 12, 1e-9);
    EXPECT_NEAR(kVisible.maxX() - frames[2].maxX(), 12, 1e-9);
    // The same rule as a target's: the left half and Columns 2's first zone are one frame.
    EXPECT_EQ(ZoneGeometry::frames(builtIn("Columns 2"), kVisible, 12)[0],
              TargetGeometry::withGap(
                  TargetGeometry::targetFrame(WindowTargetPosition::left, kVisible), kVisible, 12));
}

TEST(ZoneGeometry, AWindowIsOnTheZoneWhoseFrameItHasWithinAFewPixels) {
    const ZoneLayout& layout = builtIn("Grid 2x2");
    const Rect lowerRight = ZoneGeometry::frame(layout.zones()[3], kVisible, 8);
    EXPECT_EQ(ZoneGeometry::zoneWithFrame(layout, kVisible, 8, lowerRight), 3u);
    Rect bordered = lowerRight;
    bordered.x += 1;
    bordered.width -= 2;
    EXPECT_EQ(ZoneGeometry::zoneWithFrame(layout, kVisible, 8, bordered), 3u);
    bordered.width -= 10;
    EXPECT_EQ(ZoneGeometry::zoneWithFrame(layout, kVisible, 8, bordered), std::nullopt);
}

TEST(ZoneGeometry, FractionOfIsTheInverseOfTheArea) {
    const Rect fraction{0.25, 0.1, 0.5, 0.3};
    const Rect area = ZoneGeometry::area(fraction, kVisible);
    const Point topLeft = ZoneGeometry::fractionOf(Point{area.x, area.maxY()}, kVisible);
    EXPECT_NEAR(topLeft.x, 0.25, 1e-12);
    EXPECT_NEAR(topLeft.y, 0.1, 1e-12);
}
