// Long random runs of editor operations on a grid: whatever is done or refused, the grid stays a
// tiling of the frame that the stored format accepts, no zone gets below the minimum, no unused
// line is left, a refusal changes nothing, and undo leads back to the start.
#include "logic/zoneeditor/ZoneEditSession.h"

#include "logic/zones/BuiltInLayouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

// A frame where 120 px rules, a 4K one at 2x where 5 % does, and a tall one.
constexpr EditorFrame kFrames[] = {{1600, 900, 1.25}, {3840, 2160, 2}, {1080, 1920, 1}};
constexpr double kTolerance = 1e-9;

std::vector<Rect> areas(const ZoneEditSession& session) {
    std::vector<Rect> all;
    for (const EditorZone& zone : session.zones())
        all.push_back(zone.area);
    return all;
}

std::size_t distinctEdges(const std::vector<Rect>& zones, bool vertical) {
    std::set<long long> edges;
    for (const Rect& zone : zones) {
        edges.insert(std::llround((vertical ? zone.x : zone.y) * 1e7));
        edges.insert(std::llround((vertical ? zone.maxX() : zone.maxY()) * 1e7));
    }
    return edges.size();
}

void expectSoundGrid(const ZoneEditSession& session, const std::string& step) {
    const EditorFrame& frame = session.frame();
    const auto saved = session.result();
    ASSERT_TRUE(saved) << step << ": " << saved.error().description;
    const std::vector<Rect> zones = areas(session);
    ASSERT_EQ(saved.value().zones().size(), zones.size()) << step;
    double covered = 0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        covered += zones[i].width * zones[i].height;
        EXPECT_GE(zones[i].width, frame.minimumWidth() - kTolerance) << step;
        EXPECT_GE(zones[i].height, frame.minimumHeight() - kTolerance) << step;
        for (std::size_t j = i + 1; j < zones.size(); ++j)
            EXPECT_NEAR(zones[i].intersectionArea(zones[j]), 0, kTolerance) << step;
    }
    EXPECT_NEAR(covered, 1, 1e-7) << step;
    // Minimal: every line of the grid is the edge of some zone.
    const auto& grid = saved.value().gridLines();
    EXPECT_EQ(grid.columnSizes.size() + 1, distinctEdges(zones, true)) << step;
    EXPECT_EQ(grid.rowSizes.size() + 1, distinctEdges(zones, false)) << step;
}

} // namespace

class ZoneEditInvariants : public testing::TestWithParam<unsigned> {};

TEST_P(ZoneEditInvariants, RandomOperationsKeepTheGridSound) {
    std::mt19937 random(GetParam());
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto fraction = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };

    // The built-in grids, Columns 2 to Priority grid.
    const ZoneLayout start = BuiltInLayouts::all()[GetParam() % 8 + 1];
    ASSERT_EQ(start.kind(), LayoutKind::grid);
    ZoneEditSession session(start, kFrames[GetParam() % 3]);
    const std::vector<Rect> first = areas(session);
    // Fewer steps than the history keeps, so undoing them all leads back to the start.
    static_assert(ZoneEditSession::kHistorySteps > 90);
    for (int i = 0; i < 90; ++i) {
        const std::vector<Rect> before = areas(session);
        const std::size_t zones = before.size();
        const std::size_t splitters = session.splitters().size();
        const Snapping snapping = pick(2) ? Snapping::on : Snapping::off;
        const std::size_t operation = pick(9);
        EditOutcome outcome;
        switch (operation) {
        case 0:
        case 1:
            outcome = session.split(
                pick(zones), {fraction(), fraction()},
                pick(2) ? SplitOrientation::vertical : SplitOrientation::horizontal, snapping);
            break;
        case 2:
        case 3:
            if (splitters > 0)
                outcome = session.moveSplitter(pick(splitters), fraction(), snapping);
            break;
        case 4:
            outcome = session.merge({pick(zones), pick(zones)});
            break;
        case 5:
            outcome = session.removeZone(pick(zones));
            break;
        case 6:
            outcome = session.swapNumbers(pick(zones), pick(zones));
            break;
        case 7:
            outcome = session.setZoneArea(
                pick(zones), Rect{fraction() - 0.2, fraction() - 0.2, fraction(), fraction()});
            break;
        case 8:
            outcome = pick(3) ? session.undo() : session.redo();
            break;
        }
        const std::string step =
            "step " + std::to_string(i) + ", operation " + std::to_string(operation);
        expectSoundGrid(session, step);
        if (!outcome) {
            EXPECT_EQ(areas(session), before) << step;
        }
        if (testing::Test::HasFailure())
            return;
    }
    while (session.undo()) {
    }
    EXPECT_EQ(areas(session), first);
}

INSTANTIATE_TEST_SUITE_P(ZoneEditSession, ZoneEditInvariants, testing::Range(1u, 49u));
