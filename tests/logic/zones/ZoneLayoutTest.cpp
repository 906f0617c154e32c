// Layouts: grids from their cell maps, canvases in reading order, and the faults each refuses.
#include "logic/zones/ZoneLayout.h"
#include "logic/zones/BuiltInLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Cells = std::vector<std::vector<std::size_t>>;

// Builds a grid the calling test expects to be accepted, reporting the refusal's description if it
// is not. Maps that must be refused go to ZoneLayout::grid directly, as in GridFaults, because
// there the error is the result under test.
ZoneLayout gridOf(std::vector<double> rows, std::vector<double> columns, Cells cells) {
    auto layout = ZoneLayout::grid("g", {std::move(rows), std::move(columns), std::move(cells)});
    EXPECT_TRUE(layout) << (layout ? "" : layout.error().description);
    return layout.value();
}

} // namespace

TEST(ZoneLayout, AGridsMergedCellsBecomeOneZoneNumberedByTheCellMap) {
    // A wide left zone over two rows, two zones stacked on the right; the map numbers the lower
    // right zone before the upper one.
    const ZoneLayout layout = gridOf({0.5, 0.5}, {0.6, 0.4}, {{0, 2}, {0, 1}});
    ASSERT_EQ(layout.zones().size(), 3u);
    // Zone 0 owns the first column's cell in both rows, so its height is 0.5 + 0.5. The map's 1
    // sits in row 1, column 1, which puts that zone at x 0.6, y 0.5; the index comes from the map,
    // not from the position.
    EXPECT_EQ(layout.zones()[0], (Rect{0, 0, 0.6, 1}));
    EXPECT_EQ(layout.zones()[1], (Rect{0.6, 0.5, 0.4, 0.5}));
    EXPECT_EQ(layout.zones()[2], (Rect{0.6, 0, 0.4, 0.5}));
    EXPECT_EQ(layout.kind(), LayoutKind::grid);
    EXPECT_EQ(layout.gridLines().cellZones, (Cells{{0, 2}, {0, 1}}));
}

TEST(ZoneLayout, RoundedSizesStillEndTheLastZoneOnTheFrameEdge) {
    // The widths add up to 0.9999995, close enough to 1 to be accepted, while the 0.9 of
    // SizesShort is not. The last zone must absorb the missing part, and neighbours must share one
    // edge so that no gap opens between them.
    const ZoneLayout layout = gridOf({1}, {0.333333, 0.333333, 0.3333335}, {{0, 1, 2}});
    EXPECT_DOUBLE_EQ(layout.zones()[2].maxX(), 1);
    EXPECT_DOUBLE_EQ(layout.zones()[1].x, layout.zones()[0].maxX());
}

// One refused grid: `name` becomes the test's suffix, and `says` is a fragment that the error
// description must contain.
struct GridFault {
    const char* name;
    std::vector<double> rows;
    std::vector<double> columns;
    Cells cells;
    const char* says;
};

class GridFaults : public testing::TestWithParam<GridFault> {};

TEST_P(GridFaults, AreRefusedWithTheirReason) {
    const GridFault& fault = GetParam();
    auto layout = ZoneLayout::grid("g", {fault.rows, fault.columns, fault.cells});
    ASSERT_FALSE(layout);
    EXPECT_NE(layout.error().description.find(fault.says), std::string::npos)
        << layout.error().description;
}

// Messages count zones from 1 while the map counts from 0: in Hole index 1 is missing, reported as
// zone 2, and in TwoPlaces index 0 stands on both sides of index 1, reported as zone 1. LShape
// gives index 0 three of the four cells, so its bounding rectangle would also take in index 1.
// ThousandZones shows that the count follows from the highest index, 999 + 1. The names must stay
// unique and alphanumeric, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    ZoneLayout, GridFaults,
    testing::Values(
        GridFault{"SizesShort", {0.5, 0.4}, {1}, {{0}, {1}}, "add up to 0.9"},
        GridFault{"SizesOver", {1}, {0.6, 0.6}, {{0, 1}}, "add up to 1.2"},
        GridFault{"ZeroRow", {1, 0}, {1}, {{0}, {1}}, "has size 0"},
        GridFault{"NoColumns", {1}, {}, {{}}, "no columns"},
        GridFault{"MapTooShort", {0.5, 0.5}, {1}, {{0}}, "1 rows, not 2"},
        GridFault{"RowTooShort", {1}, {0.5, 0.5}, {{0}}, "1 cells, not 2"},
        GridFault{"Hole", {1}, {0.5, 0.5}, {{0, 2}}, "no cell for zone 2"},
        GridFault{"TwoPlaces", {1}, {0.3, 0.4, 0.3}, {{0, 1, 0}}, "zone 1 of its cell map"},
        GridFault{"LShape", {0.5, 0.5}, {0.5, 0.5}, {{0, 0}, {0, 1}}, "not one rectangle"},
        GridFault{"ThousandZones", {1}, {1}, {{999}}, "1000 zones"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneLayout, ACanvasIsNumberedInReadingOrderUnlessItKeepsItsOwn) {
    // Drawn backwards: bottom right, bottom left, top right, top left. Reading order therefore has
    // to reverse the list exactly, and a canvas that skipped the sorting would fail.
    const std::vector<Rect> drawn = {
        {0.5, 0.5, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0, 0.5, 0.5}};
    auto reading = ZoneLayout::canvas("c", drawn);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading.value().zones(), (std::vector<Rect>{drawn[3], drawn[2], drawn[1], drawn[0]}));
    EXPECT_FALSE(reading.value().hasOwnOrder());

    // The third argument keeps the caller's order, so zone numbers follow the list as drawn.
    auto own = ZoneLayout::canvas("c", drawn, true);
    ASSERT_TRUE(own);
    EXPECT_EQ(own.value().zones(), drawn);
}

TEST(ZoneLayout, ACanvasMayOverlapAndRoundingPastTheEdgeIsTakenOff) {
    // The zones share the strip from 0.3 to 0.7, which a canvas allows. The second ends at 0.3 +
    // 0.7000000001, a hair past 1, and is trimmed to exactly 1; PastRight below ends at 1.1 and is
    // refused instead.
    auto layout = ZoneLayout::canvas("c", {{0, 0, 0.7, 1}, {0.3, 0, 0.7000000001, 1}});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout.value().zones()[1].maxX(), 1);
}

struct CanvasFault {
    const char* name;
    std::vector<Rect> zones;
    const char* says;
};

class CanvasFaults : public testing::TestWithParam<CanvasFault> {};

TEST_P(CanvasFaults, AreRefusedWithTheirReason) {
    auto layout = ZoneLayout::canvas("c", GetParam().zones);
    ASSERT_FALSE(layout);
    EXPECT_NE(layout.error().description.find(GetParam().says), std::string::npos)
        << layout.error().description;
}

// Zones are counted from 1 here too, so the zero-width second rectangle is reported as zone 2.
// TooMany repeats a full-frame rectangle, valid by itself and allowed to overlap, which leaves the
// count of one over kMaxZones as the only fault.
INSTANTIATE_TEST_SUITE_P(
    ZoneLayout, CanvasFaults,
    testing::Values(CanvasFault{"Empty", {}, "no zones"},
                    CanvasFault{"ZeroWidth", {{0, 0, 1, 1}, {0.5, 0, 0, 1}}, "zone 2 has no size"},
                    CanvasFault{"Negative", {{0, 0, -0.5, 1}}, "has no size"},
                    CanvasFault{"PastRight", {{0.6, 0, 0.5, 1}}, "reaches outside"},
                    CanvasFault{"AboveTop", {{0, -0.1, 1, 0.5}}, "reaches outside"},
                    CanvasFault{"NotANumber", {{0, 0, std::nan(""), 1}}, "not a number"},
                    CanvasFault{"Infinite", {{0, 0, 1, INFINITY}}, "not a number"},
                    CanvasFault{"TooMany",
                                std::vector<Rect>(ZoneLayout::kMaxZones + 1, Rect{0, 0, 1, 1}),
                                "more than 128"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInLayouts, ClassicComesFirstAndMeansTheTargets) {
    const auto& all = BuiltInLayouts::all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().name(), BuiltInLayouts::kClassicName);
    EXPECT_TRUE(all.front().usesTargets());
    EXPECT_TRUE(all.front().zones().empty());
    // Starts at 1 because the front entry is Classic, the one layout that stands for the targets
    // and has no zones.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_FALSE(all[i].usesTargets()) << all[i].name();
}

TEST(BuiltInLayouts, EachHasTheZonesItsNameSays) {
    const std::vector<std::pair<std::string, std::vector<Rect>>> expected = {
        {"Columns 2", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {"Columns 4", {{0, 0, 0.25, 1}, {0.25, 0, 0.25, 1}, {0.5, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}},
        {"Rows 2", {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        {"Grid 2x2",
         {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"Priority grid", {{0, 0, 0.25, 1}, {0.25, 0, 0.5, 1}, {0.75, 0, 0.25, 1}}},
        {"Focus", {{0.2, 0, 0.6, 1}}},
    };
    for (const auto& [name, zones] : expected) {
        const auto& all = BuiltInLayouts::all();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const ZoneLayout& l) { return l.name() == name; });
        ASSERT_NE(it, all.end()) << name;
        EXPECT_EQ(it->zones(), zones) << name;
    }
    // A third has no exact double, so these three are checked by name only, not by comparing
    // rectangles.
    const std::vector<std::string> thirds = {"Columns 3", "Rows 3", "Grid 3x3"};
    for (const std::string& name : thirds)
        EXPECT_TRUE(BuiltInLayouts::isBuiltIn(name)) << name;
    // Six layouts in the table, these three and Classic make 10. Adding a built-in layout means
    // changing this count as well.
    EXPECT_EQ(BuiltInLayouts::all().size(), 10u);
}
