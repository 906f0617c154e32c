// Drop zones: every zone's corners and edges, the strips no zone covers, and first-match order
// where zones overlap. Points are in percent of a screen's frame, y from the bottom.
#include "logic/placement/DropZones.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using T = WindowTargetPosition;
constexpr double kJustBelow = 0.001; // subtracted from an upper bound: the last point inside

struct ZoneCase {
    const char* where;
    Point percent;
    T expected;
};

std::ostream& operator<<(std::ostream& out, const ZoneCase& c) {
    return out << c.where << " (" << c.percent.x << ", " << c.percent.y << ") -> "
               << TargetPositions::rawValue(c.expected);
}

class DropZonesTable : public testing::TestWithParam<ZoneCase> {};

TEST_P(DropZonesTable, PointFallsInTheFirstZoneThatHoldsIt) {
    EXPECT_EQ(DropZones::targetAt(GetParam().percent), GetParam().expected);
}

constexpr double e = kJustBelow;

INSTANTIATE_TEST_SUITE_P(
    Zones, DropZonesTable,
    testing::Values(
        // Top edge: y = 100 is where a pointer resting on the screen's top edge lands.
        ZoneCase{"top edge, lower-left of zone", {1, 99}, T::fullScreen},
        ZoneCase{"top edge, on the screen's top", {50, 100}, T::fullScreen},
        ZoneCase{"top edge, last point inside", {99 - e, 101 - e}, T::fullScreen},
        ZoneCase{"beyond 101 is no zone", {50, 101}, T::unknown},
        ZoneCase{"just under the top strip", {50, 99 - e}, T::unknown},
        ZoneCase{"top-left corner", {0, 100}, T::topLeft},
        ZoneCase{"top-left corner, lower bound", {0, 99}, T::topLeft},
        ZoneCase{"top-left corner, last point inside", {1 - e, 101 - e}, T::topLeft},
        ZoneCase{"top-right corner, lower bound", {99, 99}, T::topRight},
        ZoneCase{"top-right corner, on the top", {99.5, 100}, T::topRight},
        ZoneCase{"top-right corner, last point inside", {100 - e, 101 - e}, T::topRight},
        ZoneCase{"x = 100 belongs to the next screen", {100, 100}, T::unknown},
        // Left edge, bottom to top: corner, lower quarter, middle half, upper quarter, corner.
        ZoneCase{"bottom-left corner", {0, 0}, T::bottomLeft},
        ZoneCase{"bottom-left corner wins over the bottom strip", {0, 1.5}, T::bottomLeft},
        ZoneCase{"bottom-left corner, last point inside", {1 - e, 2 - e}, T::bottomLeft},
        ZoneCase{"left edge, lower quarter starts above the corner", {0, 2}, T::bottom},
        ZoneCase{"left edge, lower quarter, last point", {1 - e, 25 - e}, T::bottom},
        ZoneCase{"left edge, middle half, lower bound", {0, 25}, T::left},
        ZoneCase{"left edge, middle half, last point", {1 - e, 75 - e}, T::left},
        ZoneCase{"left edge, upper quarter, lower bound", {0, 75}, T::top},
        ZoneCase{"left edge, upper quarter, last point", {1 - e, 99 - e}, T::top},
        ZoneCase{"one percent in from the left edge", {1, 50}, T::unknown},
        ZoneCase{"one percent in, beside the bottom-left corner", {1, 1.5}, T::unknown},
        // Right edge: only the middle half and the corners.
        ZoneCase{"bottom-right corner", {99, 0}, T::bottomRight},
        ZoneCase{"bottom-right corner, last point inside", {100 - e, 2 - e}, T::bottomRight},
        ZoneCase{"right edge above the corner is uncovered", {99, 2}, T::unknown},
        ZoneCase{"right edge, lower quarter uncovered", {99.5, 24.9}, T::unknown},
        ZoneCase{"right edge, middle half, lower bound", {99, 25}, T::right},
        ZoneCase{"right edge, middle half, last point", {100 - e, 75 - e}, T::right},
        ZoneCase{"right edge, upper quarter uncovered", {99.5, 75}, T::unknown},
        ZoneCase{"right edge, just under the corner", {99.5, 99 - e}, T::unknown},
        // Bottom edge, left to right: corner, left third, middle third, a gap, right third.
        ZoneCase{"bottom edge, left part, lower bound", {1, 0}, T::left1_3},
        ZoneCase{"bottom edge, left part, last point", {33 - e, 1 - e}, T::left1_3},
        ZoneCase{"bottom edge, middle part, lower bound", {33, 0}, T::middle1_3},
        ZoneCase{"bottom edge, middle part, last point", {66 - e, 1 - e}, T::middle1_3},
        ZoneCase{"bottom edge at 66", {66, 0}, T::unknown},
        ZoneCase{"bottom edge at 66.5", {66.5, 0.5}, T::unknown},
        ZoneCase{"bottom edge, right part, lower bound", {67, 0}, T::right1_3},
        ZoneCase{"bottom edge, right part, last point", {99 - e, 1 - e}, T::right1_3},
        ZoneCase{"one percent up from the bottom edge", {50, 1}, T::unknown},
        // The centre and what lies between it and the edges.
        ZoneCase{"centre, lower-left", {25, 25}, T::center},
        ZoneCase{"centre, last point inside", {75 - e, 75 - e}, T::center},
        ZoneCase{"right of the centre", {75, 50}, T::unknown},
        ZoneCase{"above the centre", {50, 75}, T::unknown},
        ZoneCase{"left of the centre", {25 - e, 50}, T::unknown},
        ZoneCase{"between centre and bottom edge", {50, 10}, T::unknown},
        ZoneCase{"off the screen to the left", {-0.5, 50}, T::unknown}),
    [](const testing::TestParamInfo<ZoneCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(DropZones, OnlyRegionTargetsHaveAZone) {
    for (T target : TargetPositions::all())
        EXPECT_EQ(DropZones::zone(target).has_value(), TargetPositions::isRegion(target))
            << TargetPositions::rawValue(target);
    EXPECT_EQ(DropZones::zone(T::topLeft), (Rect{0, 99, 1, 2}));
}

} // namespace
