// The zone under the pointer across monitors: half-open edges, overlapping canvases, and the
// span and neighbours built on it.
#include "logic/zones/ZoneLookup.h"

#include "logic/zones/ZoneGeometry.h"
#include "logic/zones/ZoneNeighbours.h"
#include "logic/zones/ZoneSpan.h"

#include <gtest/gtest.h>

namespace {

const std::vector<Rect> kThreeColumns = {
    {0, 0, 1.0 / 3, 1}, {1.0 / 3, 0, 1.0 / 3, 1}, {2.0 / 3, 0, 1.0 / 3, 1}};
const std::vector<Rect> kGrid = {
    {0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}};

} // namespace

TEST(ZoneLookup, FindsTheZoneOfTheMonitorUnderThePoint) {
    // Left: three columns on 0..1800; right: a 2x2 grid on 1800..3000, its panel 30 px high.
    const ZoneLookup lookup({{{0, 0, 1800, 1000}, kThreeColumns},
                             {{1800, 30, 1200, 970}, kGrid},
                             {{3000, 0, 500, 500}, {}}});
    struct Case {
        Point point;
        std::optional<ZoneHit> hit;
    };
    const std::vector<Case> cases = {
        {{10, 500}, ZoneHit{0, 0}},
        {{599.9, 10}, ZoneHit{0, 0}},
        // A shared edge belongs to the zone whose lower edge it is.
        {{600, 10}, ZoneHit{0, 1}},
        {{1799, 999}, ZoneHit{0, 2}},
        {{1800, 999}, ZoneHit{1, 0}},
        {{2500, 40}, ZoneHit{1, 3}},
        {{2500, 515}, ZoneHit{1, 1}},
        // The panel, a Classic monitor and the space past every monitor have no zone.
        {{2000, 10}, std::nullopt},
        {{3200, 100}, std::nullopt},
        {{-1, 500}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup.zoneAt(c.point), c.hit) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(lookup.area(ZoneHit{1, 3}), (Rect{2400, 30, 600, 485}));
}

TEST(ZoneLookup, WhereZonesOverlapTheNearestCentreWins) {
    // A wide zone and a narrow one inside its right half.
    const ZoneLookup lookup({{{0, 0, 1000, 1000}, {{0, 0, 1, 1}, {0.6, 0, 0.4, 1}}}});
    EXPECT_EQ(lookup.zoneAt({300, 500}), (ZoneHit{0, 0}));
    EXPECT_EQ(lookup.zoneAt({700, 500}), (ZoneHit{0, 1}));
    // Nearer the wide zone's centre than the narrow one's, though inside both.
    EXPECT_EQ(lookup.zoneAt({610, 500}), (ZoneHit{0, 0}));
}

TEST(ZoneSpan, CoversTheSmallestRectangleOfTheZonesPassedOver) {
    ZoneSpan span;
    EXPECT_TRUE(span.passOver({0, 0}, kGrid[0]));
    EXPECT_FALSE(span.passOver({0, 0}, kGrid[0]));
    EXPECT_TRUE(span.passOver({0, 3}, kGrid[3]));
    EXPECT_EQ(span.fraction(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(span.zones(), (std::vector<std::size_t>{0, 3}));
    // Onto another monitor: the span starts there afresh.
    EXPECT_TRUE(span.passOver({1, 1}, kThreeColumns[1]));
    EXPECT_EQ(span.monitor(), 1u);
    EXPECT_EQ(span.fraction(), kThreeColumns[1]);
    span.clear();
    EXPECT_TRUE(span.isEmpty());
    EXPECT_EQ(span.monitor(), std::nullopt);
}

TEST(ZoneNeighbours, FromAZoneTheNearestLevelZoneOnThatSide) {
    // Priority-like: a narrow left column, a wide centre, and a right column split in two.
    const std::vector<Rect> zones = {
        {0, 0, 0.25, 1}, {0.25, 0, 0.5, 1}, {0.75, 0, 0.25, 0.5}, {0.75, 0.5, 0.25, 0.5}};
    using D = ZoneDirection;
    struct Case {
        std::size_t from;
        D direction;
        std::optional<std::size_t> to;
    };
    const std::vector<Case> cases = {
        {0, D::right, 1},
        {1, D::left, 0},
        {1, D::right, 2},
        {2, D::left, 1},
        {3, D::left, 1},
        {2, D::down, 3},
        {3, D::up, 2},
        {0, D::left, std::nullopt},
        {2, D::right, std::nullopt},
        {1, D::up, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoneNeighbours::fromZone(zones, c.from, c.direction), c.to)
            << c.from << " " << static_cast<int>(c.direction);
}

TEST(ZoneNeighbours, FromAPointTheZoneBeyondIt) {
    EXPECT_EQ(ZoneNeighbours::fromPoint(kGrid, {0.3, 0.7}, ZoneDirection::right), 3u);
    EXPECT_EQ(ZoneNeighbours::fromPoint(kGrid, {0.3, 0.7}, ZoneDirection::up), 0u);
    // Above the centre of the zone it is in, down is that zone; below it, there is nothing.
    EXPECT_EQ(ZoneNeighbours::fromPoint(kGrid, {0.3, 0.7}, ZoneDirection::down), 2u);
    EXPECT_EQ(ZoneNeighbours::fromPoint(kGrid, {0.3, 0.8}, ZoneDirection::down), std::nullopt);
    EXPECT_EQ(ZoneNeighbours::fromPoint(kThreeColumns, {0.5, 0.5}, ZoneDirection::left), 0u);
    EXPECT_EQ(ZoneNeighbours::directionNamed("below"), ZoneDirection::down);
    EXPECT_EQ(ZoneNeighbours::directionNamed("sideways"), std::nullopt);
}
