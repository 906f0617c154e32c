// The cells an agent is sent for zoned monitors name, pixel by pixel, the zone the drag's own
// lookup finds: grids whose thirds do not fall on whole pixels, overlapping canvas zones (the
// nearest centre wins, also along a slant), a monitor above the primary, and a panel.
#include "logic/zones/ZoneCells.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Expectation {
    std::size_t monitor;
    std::size_t zone;
    bool operator==(const Expectation&) const = default;
};

std::optional<Expectation> fromCells(const std::vector<ZoneCell>& cells, long x, long y) {
    for (const ZoneCell& cell : cells)
        if (x >= cell.box.x && x < cell.box.x + cell.box.width && y >= cell.box.y &&
            y < cell.box.y + cell.box.height)
            return Expectation{cell.monitor, cell.zone};
    return std::nullopt;
}

// Pixels whose cell names another zone than the lookup, over the whole root and a margin.
long disagreements(const RootGeometry& geometry, const std::vector<ZoneLookup::Monitor>& monitors,
                   const std::vector<ZoneCell>& cells) {
    const ZoneLookup lookup(monitors);
    long wrong = 0;
    for (long y = -2; y < geometry.rootHeight() + 2; ++y)
        for (long x = -2; x < geometry.rootWidth() + 2; ++x) {
            const std::optional<ZoneHit> hit = lookup.zoneAt(geometry.screenPointFromRoot(x, y));
            const std::optional<Expectation> expected =
                hit ? std::optional(Expectation{hit->monitor, hit->zone}) : std::nullopt;
            if (fromCells(cells, x, y) != expected)
                ++wrong;
        }
    return wrong;
}

const std::vector<Rect> kThirds{
    {0, 0, 1.0 / 3, 1}, {1.0 / 3, 0, 1.0 / 3, 1}, {2.0 / 3, 0, 1.0 / 3, 1}};
const std::vector<Rect> kPriorityGrid{
    {0, 0, .25, 1}, {.25, 0, .5, .5}, {.25, .5, .5, .5}, {.75, 0, .25, 1}};
// A wide centre over two halves, centres in line (straight borders), and a small zone inside a
// large one off its centre (a slanted border).
const std::vector<Rect> kOverlapping{{0, 0, .5, 1}, {.5, 0, .5, 1}, {.2, .2, .6, .6}};
const std::vector<Rect> kSlanted{{0, 0, .7, .7}, {.3, .25, .7, .75}, {.05, .6, .2, .3}};

struct Case {
    const char* name;
    std::vector<RootMonitor> monitors;
    long rootWidth, rootHeight;
    std::vector<std::vector<Rect>> zones; // per monitor; empty: Classic
    std::vector<Strut> struts;
};

class ZoneCellsAgree : public testing::TestWithParam<Case> {};

TEST_P(ZoneCellsAgree, WithTheLookupOnEveryPixel) {
    const Case& c = GetParam();
    const RootGeometry geometry(c.monitors, c.rootWidth, c.rootHeight);
    std::vector<ZoneLookup::Monitor> monitors;
    for (std::size_t m = 0; m < c.monitors.size(); ++m)
        monitors.push_back({geometry.visibleFrame(c.monitors[m].box, c.struts), c.zones[m]});
    const std::vector<ZoneCell> cells = ZoneCells::cells(geometry, monitors);
    EXPECT_LE(cells.size(), ZoneCells::kMaxCells);
    EXPECT_EQ(disagreements(geometry, monitors, cells), 0) << cells.size() << " cells";
}

const Strut kBottomPanel = Strut::fromPartial({0, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0, 700});

INSTANTIATE_TEST_SUITE_P(
    Layouts, ZoneCellsAgree,
    testing::Values(
        Case{"thirds of 701 px beside a Classic monitor",
             {{"A", {0, 0, 701, 400}}, {"B", {701, 0, 300, 400}}},
             1001,
             400,
             {kThirds, {}},
             {}},
        Case{"a priority grid above the primary, with a panel on the primary",
             {{"BOTTOM", {0, 333, 701, 400}}, {"TOP", {0, 0, 640, 333}}},
             701,
             733,
             {kThirds, kPriorityGrid},
             {kBottomPanel}},
        Case{"overlapping zones with centres in line",
             {{"A", {0, 0, 640, 401}}},
             640,
             401,
             {kOverlapping},
             {}},
        Case{
            "overlapping zones along slants", {{"A", {0, 0, 640, 401}}}, 640, 401, {kSlanted}, {}}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Not a cell per row: a column beside a split zone is cut once, where the split is.
TEST(ZoneCells, AGridTakesAHandfulOfCells) {
    const RootGeometry geometry({{"A", {0, 0, 1920, 1080}}}, 1920, 1080);
    const std::vector<ZoneCell> cells =
        ZoneCells::cells(geometry, {{geometry.screenFrame({0, 0, 1920, 1080}), kPriorityGrid}});
    EXPECT_LE(cells.size(), 2 * kPriorityGrid.size());
}

TEST(ZoneCells, BeyondTheBudgetAMonitorGetsEvenBlocksNamingItsZones) {
    const RootGeometry geometry({{"A", {0, 0, 640, 401}}, {"B", {640, 0, 640, 401}}}, 1280, 401);
    const std::vector<ZoneLookup::Monitor> monitors{
        {geometry.screenFrame({0, 0, 640, 401}), kThirds},
        {geometry.screenFrame({640, 0, 640, 401}), kSlanted}};
    const std::size_t exact = ZoneCells::cells(geometry, monitors).size();
    const std::vector<ZoneCell> cells = ZoneCells::cells(geometry, monitors, exact / 4);
    EXPECT_LE(cells.size(), exact / 4);
    // The monitor that fits keeps its exact cells; the other's blocks are wrong only along the
    // borders, within a block of them.
    EXPECT_LT(disagreements(geometry, monitors, cells), 640 * 401 / 5);
    std::size_t onFirst = 0;
    for (const ZoneCell& cell : cells)
        onFirst += cell.monitor == 0 ? 1 : 0;
    EXPECT_EQ(onFirst, 3u);
}

} // namespace
