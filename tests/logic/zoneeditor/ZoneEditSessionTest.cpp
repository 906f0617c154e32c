// The zone editor's session: grid splits, splitters, merges and deletes, canvas moves and
// resizes, numbers, undo, the keyboard, and what it saves.
#include "logic/zoneeditor/ZoneEditSession.h"

#include "logic/app/StringTable.h"
#include "logic/zoneeditor/EditorKeys.h"
#include "logic/zoneeditor/ZoneEditKeyboard.h"
#include "logic/zones/BuiltInLayouts.h"
#include "logic/zones/LayoutJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Cells = std::vector<std::vector<std::size_t>>;
using V = SplitOrientation;

// 1920 by 1080: the minimum is 120 px wide (6.25 %) and 120 px high (11.1 %); snapping reaches
// 8 px (0.42 % of the width).
constexpr EditorFrame kFullHd{1920, 1080, 1};
// Half a percent is 9.6 px of 1920, more than the 8 px snapping can shift a line. It lets one
// check serve both the pointer and the keyboard route.
constexpr double kHalfPercent = 0.005;

// Builds a grid from row heights and column widths, both fractions of the frame, and
// `cells[row][column]`, the index of the zone that fills the cell. An index that repeats makes one
// zone over several cells: `{{0, 0}, {1, 2}}` is a wide zone above two narrow ones.
ZoneLayout gridOf(std::vector<double> rows, std::vector<double> columns, Cells cells) {
    auto layout =
        ZoneLayout::grid("Edited", {std::move(rows), std::move(columns), std::move(cells)});
    EXPECT_TRUE(layout) << (layout ? "" : layout.error().description);
    return layout.value();
}

// Canvas zones are free rectangles in fractions of the frame (x, y, width, height). Unlike grid
// cells they may overlap or leave gaps.
ZoneLayout canvasOf(std::vector<Rect> zones) {
    auto layout = ZoneLayout::canvas("Free", std::move(zones), true);
    EXPECT_TRUE(layout) << (layout ? "" : layout.error().description);
    return layout.value();
}

ZoneLayout oneZone() {
    return gridOf({1}, {1}, {{0}});
}

// The areas in number order: index 0 is the zone the user sees as zone 1. Comparing two of these
// lists therefore also notices a changed numbering.
std::vector<Rect> areas(const ZoneEditSession& session) {
    std::vector<Rect> all;
    for (const EditorZone& zone : session.zones())
        all.push_back(zone.area);
    return all;
}

// Compares each side on its own and prints the whole rectangle on failure. The default tolerance
// only absorbs floating point error; callers pass a wider one for snapped, converted or stored
// values.
void expectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.description();
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.description();
    EXPECT_NEAR(actual.width, expected.width, tolerance) << actual.description();
    EXPECT_NEAR(actual.height, expected.height, tolerance) << actual.description();
}

// Empty when the edit was done, so a table row can state `std::nullopt` for success and a reason
// for a refusal, and one comparison covers both.
std::optional<EditRefusal> refusalOf(const EditOutcome& outcome) {
    return outcome.refusal();
}

// The editor's main path: three columns from the full zone, the first splitter to 30 %, the
// right two merged: two zones of 30 % and 70 %.
void expectThirtySeventy(const ZoneEditSession& session) {
    // Judges what would be saved, not the session's own zones, so both routes have to end in the
    // same stored grid.
    auto saved = session.result();
    ASSERT_TRUE(saved) << saved.error().description;
    const ZoneLayout& layout = saved.value();
    ASSERT_EQ(layout.kind(), LayoutKind::grid);
    ASSERT_EQ(layout.zones().size(), 2u);
    expectNear(layout.zones()[0], Rect{0, 0, 0.3, 1}, kHalfPercent);
    expectNear(layout.zones()[1], Rect{0.3, 0, 0.7, 1}, kHalfPercent);
    // One row of two cells: the line between the two merged columns must be gone. Were it kept,
    // the row would read `{0, 1, 1}`.
    EXPECT_EQ(layout.gridLines().cellZones, (Cells{{0, 1}}));
}

} // namespace

TEST(ZoneEditSession, ThreeColumnsBySplittingThenSplitterToThirtyThenMergeGivesTwoZones) {
    ZoneEditSession session(oneZone(), kFullHd);
    // 1/3 and 2/3 are the marks 8/24 and 16/24, so snapping leaves both lines exactly where they
    // were asked for. The second split names index 1, the right part that the first one made.
    ASSERT_TRUE(session.split(0, {1.0 / 3, 0.5}, V::vertical, Snapping::on));
    ASSERT_TRUE(session.split(1, {2.0 / 3, 0.5}, V::vertical, Snapping::on));
    ASSERT_EQ(session.zones().size(), 3u);
    ASSERT_EQ(session.splitters().size(), 2u);
    EXPECT_NEAR(session.splitters()[0].position, 1.0 / 3, 1e-9);

    session.beginDrag();
    // 0.33 is 6.4 px from the mark at 1/3, so it snaps back to where the splitter already stands,
    // and that still has to count as done. 0.30 is 16 px from the nearest mark, 7/24, and stays as
    // given.
    for (double x : {0.33, 0.32, 0.31, 0.30})
        ASSERT_TRUE(session.moveSplitter(0, x, Snapping::on));
    session.endDrag();
    // Indexes 1 and 2 are now 30 to 66.7 % and 66.7 to 100 %; together they fill the right 70 %.
    ASSERT_TRUE(session.merge({1, 2}));
    expectThirtySeventy(session);
    EXPECT_TRUE(session.hasChanges());
}

TEST(ZoneEditSession, TheSameLayoutWithTheKeyboardAlone) {
    ZoneEditSession session(oneZone(), kFullHd);
    ZoneEditKeyboard keyboard(session);
    // Each key has to be known and not refused, including Tab and M, which change only the focus
    // or what the next key means.
    const auto press = [&](EditorKey key, EditorModifiers modifiers = {}) {
        const auto handled = keyboard.press(key, modifiers);
        EXPECT_TRUE(handled.known);
        EXPECT_TRUE(handled.outcome.done());
    };
    // S splits the focused zone into equal halves. The focus starts on zone 1 and stays on the
    // left part, which is why a Tab comes before the second split.
    press(EditorKey::s);   // halves
    press(EditorKey::tab); // the right half
    press(EditorKey::s);   // 50 | 25 | 25
    press(EditorKey::tab); // the last zone
    press(EditorKey::tab); // the first splitter, at 50 %
    // Checked before the arrows are used, because they act on whatever has the focus.
    ASSERT_EQ(session.focus(), (EditorFocus{EditorFocus::Kind::splitter, 0}));
    // Each press moves the splitter by 1 % of the width, so 20 presses take it from 50 % to 30 %.
    for (int i = 0; i < 20; ++i)
        press(EditorKey::left);
    EXPECT_NEAR(session.splitters()[0].position, 0.30, 1e-9);
    press(EditorKey::tab, {.shift = true}); // back to zone 3
    press(EditorKey::tab, {.shift = true}); // zone 2
    ASSERT_EQ(session.focus(), (EditorFocus{EditorFocus::Kind::zone, 1}));
    // M alone changes nothing yet; it waits for an arrow that names the neighbour. From zone 2 the
    // right arrow picks zone 3.
    press(EditorKey::m);
    EXPECT_TRUE(keyboard.waitingForMergeDirection());
    press(EditorKey::right);
    expectThirtySeventy(session);
}

TEST(ZoneEditSession, ASplitAddsALineInsideThatZoneOnlyAndNumbersThePartAfterIt) {
    // Two rows; splitting the lower one leaves the upper zone whole (its cells grow instead).
    ZoneEditSession session(gridOf({0.5, 0.5}, {1}, {{0}, {1}}), kFullHd);
    // The point is in fractions of the whole frame, not of the zone. A vertical split uses only
    // its x, so the line stands at 25 %; a horizontal one, as further down, uses only its y.
    ASSERT_TRUE(session.split(1, {0.25, 0.75}, V::vertical, Snapping::off));
    expectNear(areas(session)[0], Rect{0, 0, 1, 0.5});
    expectNear(areas(session)[1], Rect{0, 0.5, 0.25, 0.5});
    expectNear(areas(session)[2], Rect{0.25, 0.5, 0.75, 0.5});
    // The grid's new column line runs through both rows, so the upper zone now fills two cells,
    // `{0, 0}`, while its area is unchanged.
    EXPECT_EQ(session.result().value().gridLines().cellZones, (Cells{{0, 0}, {1, 2}}));
    // Splitting zone 1 now puts the new zone second and moves the others up one.
    ASSERT_TRUE(session.split(0, {0.5, 0.25}, V::horizontal, Snapping::off));
    EXPECT_EQ(session.zones().size(), 4u);
    expectNear(areas(session)[1], Rect{0, 0.25, 1, 0.25});
    // This zone had index 2 before the second split and has index 3 after it, with the same area.
    expectNear(areas(session)[3], Rect{0.25, 0.5, 0.75, 0.5});
}

TEST(ZoneEditSession, SplittersRunBetweenCrossingsSoMovingOneResizesOnlyItsNeighbours) {
    // The two lines of this grid cross in the middle, which cuts each of them into two splitters.
    // A splitter holds its direction, its position, and where it starts and ends along its length;
    // the vertical ones come first in the list.
    ZoneEditSession session(BuiltInLayouts::all()[6], kFullHd); // Grid 2x2
    const auto splitters = session.splitters();
    ASSERT_EQ(splitters.size(), 4u);
    EXPECT_EQ(splitters[0], (EditorSplitter{V::vertical, 0.5, 0, 0.5}));
    EXPECT_EQ(splitters[1], (EditorSplitter{V::vertical, 0.5, 0.5, 1}));
    EXPECT_EQ(splitters[2], (EditorSplitter{V::horizontal, 0.5, 0, 0.5}));

    // Only the upper half of the vertical line moves. The grid then has column lines at 40 % and
    // 50 %, and the two lower zones keep theirs at 50 %.
    ASSERT_TRUE(session.moveSplitter(0, 0.4, Snapping::off));
    expectNear(areas(session)[0], Rect{0, 0, 0.4, 0.5});
    expectNear(areas(session)[1], Rect{0.4, 0, 0.6, 0.5});
    expectNear(areas(session)[2], Rect{0, 0.5, 0.5, 0.5});
    expectNear(areas(session)[3], Rect{0.5, 0.5, 0.5, 0.5});
    // Moved back onto the other's line, the grid drops the line it no longer needs.
    ASSERT_TRUE(session.moveSplitter(0, 0.5, Snapping::off));
    // Back to two columns. While the halves stood apart there were three: 40, 10 and 50 %.
    EXPECT_EQ(session.result().value().gridLines().columnSizes, (std::vector<double>{0.5, 0.5}));
}

TEST(ZoneEditSession, ASplitterAlongATJunctionCoversBothZonesOfTheLongSide) {
    // A wide zone on top of two: the horizontal border is one splitter under both lower zones.
    ZoneEditSession session(gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 0}, {1, 2}}), kFullHd);
    // The vertical line exists only between the lower zones, so it starts at 0.5. Nothing crosses
    // the horizontal one on its upper side, yet it has two zones below; it stays in one piece from
    // 0 to 1.
    const auto splitters = session.splitters();
    ASSERT_EQ(splitters.size(), 2u);
    EXPECT_EQ(splitters[0], (EditorSplitter{V::vertical, 0.5, 0.5, 1}));
    EXPECT_EQ(splitters[1], (EditorSplitter{V::horizontal, 0.5, 0, 1}));
    // Moving the one horizontal splitter resizes all three zones, so the two lower ones stay level
    // with each other.
    ASSERT_TRUE(session.moveSplitter(1, 0.6, Snapping::off));
    expectNear(areas(session)[0], Rect{0, 0, 1, 0.6});
    expectNear(areas(session)[1], Rect{0, 0.6, 0.5, 0.4});
    expectNear(areas(session)[2], Rect{0.5, 0.6, 0.5, 0.4});
}

struct SnapCase {
    const char* name;
    // Where the pointer drags the splitter, as a fraction of the width; `expected` is where it
    // comes to rest.
    double to;
    Snapping snapping;
    double expected;
};

class SplitterSnapping : public testing::TestWithParam<SnapCase> {};

// Two rows whose vertical splitters stand at 41 % (top) and 60 % (bottom): the bottom one is
// dragged.
TEST_P(SplitterSnapping, LandsOnTheNearestMarkOrLineWithinReach) {
    // The column lines stand at 0.41 and 0.41 + 0.19 = 0.60. The top row uses only the first and
    // the bottom row only the second, because the other line runs inside a zone there.
    ZoneEditSession session(gridOf({0.5, 0.5}, {0.41, 0.19, 0.4}, {{0, 1, 1}, {2, 2, 3}}), kFullHd);
    ASSERT_EQ(session.splitters()[1], (EditorSplitter{V::vertical, 0.6, 0.5, 1}));
    ASSERT_TRUE(session.moveSplitter(1, GetParam().to, GetParam().snapping));
    // Index 2 is the bottom left zone, which starts at 0, so its right edge is the position of the
    // dragged splitter.
    EXPECT_NEAR(areas(session)[2].maxX(), GetParam().expected, 1e-9);
}

// The reach is 8 of 1920 px, about 0.0042. 0.3345 is 2.2 px from 8/24 and lands on it. 0.4125 is
// 4.8 px from the other splitter's line at 0.41 and 8 px from the mark at 10/24, so the nearer
// line wins. 0.30 is 16 px from 7/24 and stays. With snapping off, the value is used as given.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, SplitterSnapping,
    testing::Values(SnapCase{"near_a_24th", 0.3345, Snapping::on, 8.0 / 24},
                    SnapCase{"near_the_other_line", 0.4125, Snapping::on, 0.41},
                    SnapCase{"out_of_reach", 0.30, Snapping::on, 0.30},
                    SnapCase{"alt_near_a_24th", 0.3345, Snapping::off, 0.3345},
                    SnapCase{"alt_near_the_other_line", 0.4125, Snapping::off, 0.4125}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneEditSession, ASplitSnapsItsLineLikeASplitter) {
    ZoneEditSession session(oneZone(), kFullHd);
    // 0.502 is 3.8 px from the mark at 12/24, so the line goes to exactly one half.
    ASSERT_TRUE(session.split(0, {0.502, 0.5}, V::vertical, Snapping::on));
    EXPECT_NEAR(areas(session)[0].width, 0.5, 1e-9);
}

struct MinimumCase {
    const char* name;
    EditorFrame frame;
    // Both parts count: a split at 0.95 leaves 5 % on the right, 96 px, and is refused like one at
    // 0.06. On the 3840 px frame 0.04 is 153.6 px, more than 120, yet refused, because there 5 %
    // (192 px) is the larger limit. On 1024 px the limit is 11.7 %, between 0.10 and 0.12.
    double splitAt; // fraction of the width, in a frame-wide zone
    bool refused;
};

class MinimumSize : public testing::TestWithParam<MinimumCase> {};

// A refused split must leave no trace: the same zones, no undo step and no unsaved change that the
// editor would have to ask about.
TEST_P(MinimumSize, ASplitLeavingAPartBelowTheMinimumIsRefusedAndChangesNothing) {
    ZoneEditSession session(oneZone(), GetParam().frame);
    const EditOutcome outcome =
        session.split(0, {GetParam().splitAt, 0.5}, V::vertical, Snapping::off);
    if (GetParam().refused) {
        EXPECT_EQ(refusalOf(outcome), EditRefusal::belowMinimumSize);
        EXPECT_EQ(session.zones().size(), 1u);
        EXPECT_FALSE(session.canUndo());
        EXPECT_FALSE(session.hasChanges());
    } else {
        EXPECT_TRUE(outcome);
        EXPECT_EQ(session.zones().size(), 2u);
    }
}

// 120 px of 1920 is 6.25 %; of 3840, 3.1 %, so there 5 % rules.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, MinimumSize,
    testing::Values(MinimumCase{"full_hd_at_6_percent", kFullHd, 0.06, true},
                    MinimumCase{"full_hd_at_6_5_percent", kFullHd, 0.065, false},
                    MinimumCase{"full_hd_at_95_percent", kFullHd, 0.95, true},
                    MinimumCase{"uhd_at_4_percent", {3840, 2160, 2}, 0.04, true},
                    MinimumCase{"uhd_at_5_5_percent", {3840, 2160, 2}, 0.055, false},
                    MinimumCase{"small_at_10_percent", {1024, 768, 1}, 0.10, true},
                    MinimumCase{"small_at_12_percent", {1024, 768, 1}, 0.12, false}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.1 of the height is 108 px and refused, 0.12 is 129.6 px and allowed. Measured against the
// minimum width of 6.25 %, the first would have passed.
TEST(ZoneEditSession, AHorizontalSplitUsesTheMinimumHeight) {
    ZoneEditSession session(oneZone(), kFullHd);
    EXPECT_EQ(refusalOf(session.split(0, {0.5, 0.1}, V::horizontal, Snapping::off)),
              EditRefusal::belowMinimumSize);
    EXPECT_TRUE(session.split(0, {0.5, 0.12}, V::horizontal, Snapping::off));
}

TEST(ZoneEditSession, ASplitterStopsAtTheMinimumAndIsRefusedOnceThere) {
    ZoneEditSession session(BuiltInLayouts::all()[1], kFullHd); // Columns 2
    // Asking for 1 % is not refused while the splitter can still move; it goes as far as the
    // minimum of 120 px. Only a move that begins there and goes further is refused.
    ASSERT_TRUE(session.moveSplitter(0, 0.01, Snapping::off));
    EXPECT_NEAR(areas(session)[0].width, 120.0 / 1920, 1e-9);
    const auto before = areas(session);
    EXPECT_EQ(refusalOf(session.moveSplitter(0, 0.0, Snapping::off)),
              EditRefusal::belowMinimumSize);
    // A nudge acts on the focused item, so the splitter has to be focused first.
    session.focusSplitter(0);
    EXPECT_EQ(refusalOf(session.nudgeFocused(ZoneDirection::left, NudgeStep::fine)),
              EditRefusal::belowMinimumSize);
    // Compared exactly: refused moves may not shift the edge even by a rounding error.
    EXPECT_EQ(areas(session), before);
}

struct MergeCase {
    const char* name;
    std::vector<std::size_t> zones;
    std::optional<EditRefusal> refusal;
    // The number of zones left. Merging n different zones takes away n - 1, and a refusal leaves
    // all four.
    std::size_t zonesAfter;
};

class GridMerge : public testing::TestWithParam<MergeCase> {};

// The union must fill its bounding rectangle. Zones 1, 2 and 3 of the 2x2 grid cover three of the
// four cells around them, so they are refused; zones 2 and 4 fill the right column and merge.
TEST_P(GridMerge, MergesOnlyZonesWhoseUnionIsARectangle) {
    ZoneEditSession session(BuiltInLayouts::all()[6], kFullHd); // Grid 2x2: 1 2 / 3 4
    const EditOutcome outcome = session.merge(GetParam().zones);
    EXPECT_EQ(refusalOf(outcome), GetParam().refusal);
    EXPECT_EQ(session.zones().size(), GetParam().zonesAfter);
    // A merge that was done is a step to undo, and a refused one adds none.
    EXPECT_EQ(session.canUndo(), outcome.done());
    EXPECT_TRUE(session.result());
}

// The order in which the zones are named does not matter, as in "all_four". A zone named twice
// counts once, so `{2, 2}` is too few, just like `{2}`.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, GridMerge,
    testing::Values(MergeCase{"side_by_side", {0, 1}, std::nullopt, 3},
                    MergeCase{"stacked", {1, 3}, std::nullopt, 3},
                    MergeCase{"all_four", {3, 2, 1, 0}, std::nullopt, 1},
                    MergeCase{"an_l_shape", {0, 1, 2}, EditRefusal::notARectangle, 4},
                    MergeCase{"diagonal", {0, 3}, EditRefusal::notARectangle, 4},
                    MergeCase{"one_zone", {2}, EditRefusal::tooFewZones, 4},
                    MergeCase{"the_same_twice", {2, 2}, EditRefusal::tooFewZones, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneEditSession, AMergedZoneTakesTheLowestNumberAndLaterOnesCloseUp) {
    ZoneEditSession session(BuiltInLayouts::all()[6], kFullHd);
    // Indexes 1 and 3 are the right column. The merged zone keeps index 1, and index 2, lower
    // left, stays as it is.
    ASSERT_TRUE(session.merge({1, 3}));
    EXPECT_EQ(session.result().value().gridLines().cellZones, (Cells{{0, 1}, {2, 1}}));
    // The right column is one zone the whole height, so the horizontal line stays for the left.
    expectNear(areas(session)[1], Rect{0.5, 0, 0.5, 1});
}

struct DeleteCase {
    const char* name;
    ZoneLayout start;
    std::size_t zone;
    std::optional<EditRefusal> refusal;
    // For a refusal these are the cells the case started with.
    Cells cellsAfter;
};

class GridDelete : public testing::TestWithParam<DeleteCase> {};

// The cells show which zones are left and how they are numbered, but not their sizes; the test of
// the 30 % column below looks at the size.
TEST_P(GridDelete, MergesTheZoneIntoItsNeighbour) {
    ZoneEditSession session(GetParam().start, kFullHd);
    EXPECT_EQ(refusalOf(session.removeZone(GetParam().zone)), GetParam().refusal);
    EXPECT_EQ(session.result().value().gridLines().cellZones, GetParam().cellsAfter);
}

// A pinwheel: every neighbour of the centre reaches past one of its edges.
const Cells kPinwheel{{0, 0, 1}, {3, 4, 1}, {3, 2, 2}};

// A neighbour can take the zone over only if the border they share is a whole edge of both. Below
// the two upper zones neither fits alone, but together they match the wide zone's edge, so both
// grow downwards. The upper left zone cannot go to the wide one below, which reaches past it, so
// its right neighbour takes it, leaving `{{0}, {1}}`.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, GridDelete,
    testing::Values(
        DeleteCase{"middle_column_goes_left", BuiltInLayouts::all()[2], 1, std::nullopt,
                   Cells{{0, 1}}},
        DeleteCase{"first_column_goes_right", BuiltInLayouts::all()[2], 0, std::nullopt,
                   Cells{{0, 1}}},
        DeleteCase{"lower_row_goes_up", BuiltInLayouts::all()[4], 1, std::nullopt, Cells{{0}}},
        DeleteCase{"wide_bottom_zone_shared_by_the_two_above",
                   gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {2, 2}}), 2, std::nullopt,
                   Cells{{0, 1}}},
        DeleteCase{"zone_above_a_wide_one_goes_right",
                   gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {2, 2}}), 0, std::nullopt,
                   Cells{{0}, {1}}},
        DeleteCase{"pinwheel_centre_refused", gridOf({0.3, 0.4, 0.3}, {0.3, 0.4, 0.3}, kPinwheel),
                   4, EditRefusal::noWholeNeighbour, kPinwheel},
        DeleteCase{"last_zone_refused", gridOf({1}, {1}, {{0}}), 0, EditRefusal::lastZone,
                   Cells{{0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneEditSession, DeletingTheLeftColumnGivesItsWidthToTheRightOne) {
    // Uneven widths, 30 and 70 %: the remaining zone has to cover the whole frame and not just
    // keep its 70 %.
    ZoneEditSession session(gridOf({1}, {0.3, 0.7}, {{0, 1}}), kFullHd);
    ASSERT_TRUE(session.removeZone(0));
    expectNear(areas(session)[0], Rect{0, 0, 1, 1});
}

TEST(ZoneEditSession, UndoAndRedoGoBackAndForthOverSixtySteps) {
    ZoneEditSession session(BuiltInLayouts::all()[1], kFullHd);
    session.focusSplitter(0);
    // Entry i holds the zones after i nudges, and entry 0 is the start. The undo and redo loops
    // compare against this list.
    std::vector<std::vector<Rect>> seen{areas(session)};
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(session.nudgeFocused(ZoneDirection::right, NudgeStep::fine));
        seen.push_back(areas(session));
    }
    // A fine step is one pixel, so 60 of them move the splitter by 60/1920, or 3.125 %.
    EXPECT_NEAR(session.splitters()[0].position, 0.5 + 60.0 / 1920, 1e-9);
    // i is already lowered inside the loop: the first undo is compared with entry 59 and the last
    // one with entry 0.
    for (int i = 60; i-- > 0;) {
        ASSERT_TRUE(session.undo());
        // Compared exactly: undo must bring back the very same values, not ones a pixel
        // calculation comes close to.
        EXPECT_EQ(areas(session), seen[i]);
    }
    // Undone to the start, the session counts as unchanged again, although there are still steps
    // to redo.
    EXPECT_FALSE(session.hasChanges());
    EXPECT_EQ(refusalOf(session.undo()), EditRefusal::nothingToUndo);
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(session.redo());
        EXPECT_EQ(areas(session), seen[i]);
    }
    EXPECT_EQ(refusalOf(session.redo()), EditRefusal::nothingToRedo);
}

TEST(ZoneEditSession, ADragIsOneStepAndANewChangeDropsTheRedo) {
    ZoneEditSession session(BuiltInLayouts::all()[1], kFullHd);
    session.beginDrag();
    // Some twenty moves between `beginDrag` and `endDrag`. The single undo below has to take back
    // all of them, to 50 %.
    for (double x = 0.5; x > 0.3; x -= 0.01)
        session.moveSplitter(0, x, Snapping::off);
    session.endDrag();
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.canUndo());
    EXPECT_NEAR(session.splitters()[0].position, 0.5, 1e-9);
    // Redo and undo again, to show the drag returns as one step too and to leave a redo for the
    // split below to drop.
    ASSERT_TRUE(session.redo());
    ASSERT_TRUE(session.undo());
    ASSERT_TRUE(session.split(0, {0.25, 0.5}, V::vertical, Snapping::off));
    EXPECT_FALSE(session.canRedo());
    // A drag that ends where it began is no step.
    session.beginDrag();
    // After the split, splitter 0 is the new line at 25 %. The drag takes it to 10 % and back to
    // 25 %.
    session.moveSplitter(0, 0.1, Snapping::off);
    session.moveSplitter(0, 0.25, Snapping::off);
    session.endDrag();
    // This undo has to take back the split. Had the drag been stored as a step, the split would
    // remain and `canUndo` would still be true.
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.canUndo());
}

TEST(ZoneEditSession, HistoryForgetsTheOldestStepsPastItsLength) {
    ZoneEditSession session(BuiltInLayouts::all()[1], kFullHd);
    session.focusSplitter(0);
    // Right and left in turn keep the splitter near the middle, so that no nudge hits the minimum
    // and is refused. Five steps more than the history keeps are made.
    for (std::size_t i = 0; i < ZoneEditSession::kHistorySteps + 5; ++i)
        ASSERT_TRUE(session.nudgeFocused(i % 2 ? ZoneDirection::left : ZoneDirection::right,
                                         NudgeStep::coarse));
    std::size_t undone = 0;
    while (session.undo())
        ++undone;
    // The oldest five are gone, so undo stops short of the layout the session opened with.
    EXPECT_EQ(undone, ZoneEditSession::kHistorySteps);
}

struct CanvasMoveCase {
    const char* name;
    // The new top left corner of the zone. It keeps its size, so a point too far out is pulled
    // back and the zone is not cut.
    Point to;
    Snapping snapping;
    Rect expected;
};

class CanvasMove : public testing::TestWithParam<CanvasMoveCase> {};

// Zone 1 of 30 % by 30 % moves; zone 2 stands at (50 %, 50 %).
TEST_P(CanvasMove, SnapsToFrameAndZoneEdgesAndStaysInsideTheFrame) {
    ZoneEditSession session(canvasOf({{0.1, 0.1, 0.3, 0.3}, {0.5, 0.5, 0.3, 0.3}}), kFullHd);
    ASSERT_TRUE(session.moveZone(0, GetParam().to, GetParam().snapping));
    expectNear(areas(session)[0], GetParam().expected);
    // The other zone is only something to snap to; it must not be pushed away, not even when the
    // two overlap.
    expectNear(areas(session)[1], Rect{0.5, 0.5, 0.3, 0.3});
}

// Either side of the zone may snap. Moved to x = 0.197 its right edge is at 0.497, 5.8 px from the
// other zone's left edge at 0.5, so x becomes 0.2. At 0.502 its left edge snaps to that same line.
// Past the frame, 0.9 becomes 1 - 0.3 = 0.7, with snapping on or off.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, CanvasMove,
    testing::Values(
        CanvasMoveCase{
            "right_edge_onto_the_other_zone", {0.197, 0.1}, Snapping::on, {0.2, 0.1, 0.3, 0.3}},
        CanvasMoveCase{
            "left_edge_onto_the_other_zone", {0.502, 0.1}, Snapping::on, {0.5, 0.1, 0.3, 0.3}},
        CanvasMoveCase{"top_onto_the_frame", {0.1, 0.003}, Snapping::on, {0.1, 0, 0.3, 0.3}},
        CanvasMoveCase{
            "alt_does_not_snap", {0.197, 0.003}, Snapping::off, {0.197, 0.003, 0.3, 0.3}},
        CanvasMoveCase{"past_the_right_edge", {0.9, 0.1}, Snapping::off, {0.7, 0.1, 0.3, 0.3}},
        CanvasMoveCase{"past_the_top_left", {-0.2, -0.5}, Snapping::on, {0, 0, 0.3, 0.3}},
        CanvasMoveCase{"onto_the_other_zone_overlapping",
                       {0.45, 0.45},
                       Snapping::off,
                       {0.45, 0.45, 0.3, 0.3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CanvasResizeCase {
    const char* name;
    // Only the edges named here follow the pointer; the opposite edges stay. With `right` alone,
    // the y of `to` has no effect.
    ZoneEdges edges;
    Point to;
    Snapping snapping;
    Rect expected;
};

class CanvasResize : public testing::TestWithParam<CanvasResizeCase> {};

// The pointer may leave the frame or cross the opposite edge. The dragged edge then stops at the
// last allowed place and the resize still counts as done.
TEST_P(CanvasResize, DraggedEdgesSnapAndStopAtTheFrameAndTheMinimum) {
    ZoneEditSession session(canvasOf({{0.1, 0.1, 0.3, 0.3}, {0.5, 0.5, 0.3, 0.3}}), kFullHd);
    ASSERT_TRUE(session.resizeZone(0, GetParam().edges, GetParam().to, GetParam().snapping));
    expectNear(areas(session)[0], GetParam().expected);
}

// The zone reaches from 0.1 to 0.4 both ways. Its right edge dragged to 0.503 snaps to 0.5, for a
// width of 0.4. Its left edge dragged to 0.9 stops 120 px before the right one, at 0.4 - 0.0625 =
// 0.3375. Its top at 0.004 of the height is 4.3 px from the frame and snaps to 0, so the height
// grows to 0.4.
INSTANTIATE_TEST_SUITE_P(
    ZoneEditSession, CanvasResize,
    testing::Values(
        CanvasResizeCase{"right_onto_the_other_zone",
                         {.right = true},
                         {0.503, 0},
                         Snapping::on,
                         {0.1, 0.1, 0.4, 0.3}},
        CanvasResizeCase{
            "right_alt", {.right = true}, {0.503, 0}, Snapping::off, {0.1, 0.1, 0.403, 0.3}},
        CanvasResizeCase{"corner_past_the_frame",
                         {.right = true, .bottom = true},
                         {1.3, 1.2},
                         Snapping::on,
                         {0.1, 0.1, 0.9, 0.9}},
        CanvasResizeCase{"left_past_the_right_edge",
                         {.left = true},
                         {0.9, 0},
                         Snapping::off,
                         {0.4 - 120.0 / 1920, 0.1, 120.0 / 1920, 0.3}},
        CanvasResizeCase{
            "top_onto_the_frame", {.top = true}, {0, 0.004}, Snapping::on, {0.1, 0, 0.3, 0.4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneEditSession, CanvasZonesAreAddedRemovedAndMovedWithTheKeyboard) {
    // A frame of 1000 by 1000 px makes one pixel 0.001, so the steps below can be read off the
    // fractions.
    ZoneEditSession session(BuiltInLayouts::all().back(), {1000, 1000, 2}); // Focus
    ASSERT_EQ(session.kind(), LayoutKind::canvas);
    // A new zone is a quarter of the frame wide and high and centred, (1 - 0.25) / 2 = 0.375. It
    // gets the last number and the focus, so the nudges that follow act on it.
    ASSERT_TRUE(session.addZone());
    ASSERT_EQ(session.zones().size(), 2u);
    expectNear(areas(session)[1], Rect{0.375, 0.375, 0.25, 0.25});
    EXPECT_EQ(session.focus(), (EditorFocus{EditorFocus::Kind::zone, 1}));
    // 10 logical px at scale 2 is 20 physical px; Ctrl: 1 physical px.
    ASSERT_TRUE(session.nudgeFocused(ZoneDirection::right, NudgeStep::coarse));
    ASSERT_TRUE(session.nudgeFocused(ZoneDirection::up, NudgeStep::fine));
    expectNear(areas(session)[1], Rect{0.395, 0.374, 0.25, 0.25});
    // Resizing moves the right or the bottom edge, and the top left corner stays: right makes the
    // zone 20 px wider (0.27), up makes it 1 px lower (0.249).
    ASSERT_TRUE(session.resizeFocused(ZoneDirection::right, NudgeStep::coarse));
    ASSERT_TRUE(session.resizeFocused(ZoneDirection::up, NudgeStep::fine));
    expectNear(areas(session)[1], Rect{0.395, 0.374, 0.27, 0.249});
    // From 270 px down to 120 px are 150 px, or eight steps of 20 px, the last one cut short. The
    // later presses are refused, so the outcomes are not checked.
    for (int i = 0; i < 40; ++i)
        session.resizeFocused(ZoneDirection::left, NudgeStep::coarse);
    EXPECT_NEAR(areas(session)[1].width, 0.12, 1e-9); // 120 of 1000 px
    EXPECT_EQ(refusalOf(session.resizeFocused(ZoneDirection::left, NudgeStep::coarse)),
              EditRefusal::belowMinimumSize);
    EXPECT_EQ(refusalOf(session.split(0, {0.5, 0.5}, V::vertical, Snapping::off)),
              EditRefusal::gridOnly);
    // With zone 1 gone the added zone has index 0, and as the only one left it cannot be removed.
    ASSERT_TRUE(session.removeZone(0));
    EXPECT_EQ(refusalOf(session.removeZone(0)), EditRefusal::lastZone);
}

TEST(ZoneEditSession, SwappingNumbersIsKeptInWhatIsSaved) {
    ZoneEditSession grid(BuiltInLayouts::all()[2], kFullHd); // Columns 3
    // The zones stay where they are and only their numbers change places: index 0 is now the right
    // third, and the cells read 2, 1, 0.
    ASSERT_TRUE(grid.swapNumbers(0, 2));
    expectNear(areas(grid)[0], Rect{2.0 / 3, 0, 1.0 / 3, 1});
    EXPECT_EQ(grid.result().value().gridLines().cellZones, (Cells{{2, 1, 0}}));

    ZoneEditSession canvas(canvasOf({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}), kFullHd);
    ASSERT_TRUE(canvas.swapNumbers(0, 1));
    const ZoneLayout saved = canvas.result().value();
    // On a canvas the order of the list is the numbering, so the layout has to carry the order
    // along, or zone 1 would be the left half again.
    EXPECT_TRUE(saved.hasOwnOrder());
    EXPECT_EQ(saved.zones()[0], (Rect{0.5, 0, 0.5, 1}));
    // Written and read back, the layout must still be equal: the swapped order has to survive the
    // stored form.
    const auto read = LayoutJson::layoutFromJson(saved.name(), LayoutJson::layoutToJson(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), saved);
}

TEST(ZoneEditSession, EveryBuiltInIsSavedAsItWasWhenNothingChanged) {
    for (const ZoneLayout& layout : BuiltInLayouts::all()) {
        if (layout.usesTargets())
            continue;
        ZoneEditSession session(layout, kFullHd);
        // Opening alone must not count as a change, and saving straight away has to give back an
        // equal layout.
        EXPECT_FALSE(session.hasChanges()) << layout.name();
        const auto saved = session.result();
        ASSERT_TRUE(saved) << layout.name();
        EXPECT_EQ(saved.value(), layout) << layout.name();
    }
}

TEST(ZoneEditSession, AnEditedGridRoundTripsThroughTheStoredFormatAndStaysAGrid) {
    ZoneEditSession session(BuiltInLayouts::all()[7], kFullHd); // Grid 3x3
    // The upper left block of four becomes one zone, which leaves six; the split below makes
    // seven.
    ASSERT_TRUE(session.merge({0, 1, 3, 4}));
    ASSERT_TRUE(session.moveSplitter(0, 0.5, Snapping::on));
    // Index 1 is now the upper right zone. 0.17 of the height is 3.6 px from the mark at 4/24, so
    // the line goes to 1/6 and both parts are 180 px high, above the minimum.
    ASSERT_TRUE(session.split(1, {0.8, 0.17}, V::horizontal, Snapping::on));
    const auto saved = session.result();
    ASSERT_TRUE(saved) << saved.error().description;
    ASSERT_EQ(saved.value().kind(), LayoutKind::grid);
    // ZoneLayout::grid accepted it; the stored form gives it back, and editing it again starts
    // from the same zones.
    const auto read =
        LayoutJson::layoutFromJson(saved.value().name(), LayoutJson::layoutToJson(saved.value()));
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(read.value().zones().size(), saved.value().zones().size());
    // The tolerance is wider than elsewhere, since the values have been through the stored form.
    for (std::size_t i = 0; i < saved.value().zones().size(); ++i)
        expectNear(read.value().zones()[i], saved.value().zones()[i], 1e-6);
    ZoneEditSession again(read.value(), kFullHd);
    // The same number of zones and splitters shows that the reopened grid has neither lost a line
    // nor gained one.
    EXPECT_EQ(again.zones().size(), session.zones().size());
    EXPECT_EQ(again.splitters().size(), session.splitters().size());
}

TEST(ZoneEditSession, ClassicStartsAsOneZoneAndSwitchesBetweenGridAndCanvas) {
    ZoneEditSession session(BuiltInLayouts::all()[0], kFullHd);
    ASSERT_EQ(session.zones().size(), 1u);
    // This split gives two halves, which the switch to a canvas keeps as free zones.
    ASSERT_TRUE(session.split(0, {0.5, 0.5}, V::vertical, Snapping::off));
    ASSERT_TRUE(session.switchTo(LayoutKind::canvas));
    // Zone 2 now covers 0.4 to 0.9: it overlaps zone 1 by 0.1 and leaves 0.1 free at the right, so
    // the zones no longer tile the frame.
    ASSERT_TRUE(session.moveZone(1, {0.4, 0}, Snapping::off)); // leaves a gap and overlaps
    EXPECT_EQ(refusalOf(session.switchTo(LayoutKind::grid)), EditRefusal::notATiling);
    // Takes back only the move, not the switch. The session is still a canvas, but its zones tile
    // the frame again, so it can become a grid.
    ASSERT_TRUE(session.undo());
    ASSERT_TRUE(session.switchTo(LayoutKind::grid));
    EXPECT_EQ(session.result().value().gridLines().cellZones, (Cells{{0, 1}}));
}

TEST(ZoneEditSession, TabGoesThroughZonesThenSplittersAndWraps) {
    ZoneEditSession session(BuiltInLayouts::all()[2], kFullHd); // Columns 3: 3 zones, 2 splitters
    std::vector<EditorFocus> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(session.focus());
        // No step after the sixth entry, so the focus still stands on zone 1 and `focusPrevious`
        // has to wrap back to the last splitter.
        if (i < 5)
            session.focusNext();
    }
    using F = EditorFocus;
    EXPECT_EQ(seen, (std::vector<F>{{F::Kind::zone, 0},
                                    {F::Kind::zone, 1},
                                    {F::Kind::zone, 2},
                                    {F::Kind::splitter, 0},
                                    {F::Kind::splitter, 1},
                                    {F::Kind::zone, 0}}));
    session.focusPrevious();
    EXPECT_EQ(session.focus(), (F{F::Kind::splitter, 1}));
    // A vertical splitter moves left and right only.
    EXPECT_EQ(refusalOf(session.nudgeFocused(ZoneDirection::up, NudgeStep::coarse)),
              EditRefusal::wrongDirection);
    // The focus follows a splitter that moves past another in the order.
    session.focusSplitter(0);
    // The merge removes the second splitter; the focus has to stay on the first, which still
    // exists.
    ASSERT_TRUE(session.merge({1, 2}));
    EXPECT_EQ(session.focus(), (F{F::Kind::splitter, 0}));
}

TEST(ZoneEditSession, MergeTowardAnArrowNeedsANeighbourSharingTheWholeEdge) {
    ZoneEditSession session(gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {2, 2}}), kFullHd);
    // Above the wide zone are two zones, each sharing only half of its edge, and below it is the
    // frame. Both directions are refused for the same reason.
    session.focusZone(2);
    EXPECT_EQ(refusalOf(session.mergeFocused(ZoneDirection::up)), EditRefusal::notARectangle);
    EXPECT_EQ(refusalOf(session.mergeFocused(ZoneDirection::down)), EditRefusal::notARectangle);
    session.focusZone(0);
    // Zones 1 and 2 share a whole edge, so this merge works from the very same grid.
    ASSERT_TRUE(session.mergeFocused(ZoneDirection::right));
    EXPECT_EQ(session.zones().size(), 2u);
}

TEST(ZoneEditSession, ThePanelGivesPercentAndPixelsAndSettingItKeepsTheRules) {
    ZoneEditSession grid(BuiltInLayouts::all()[2], kFullHd);
    // The middle column goes from 33.3 to 66.7 % to 25 to 75 %, which moves the splitters on both
    // sides of it.
    ASSERT_TRUE(grid.setZoneArea(1, Rect{0.25, 0, 0.5, 1}));
    expectNear(grid.panel(1).percent, Rect{25, 0, 50, 100}, 1e-6);
    // 25 % of 1920 is 480 px and 50 % is 960 px: the panel counts in pixels of the frame.
    expectNear(grid.panel(1).pixels, Rect{480, 0, 960, 1080}, 1e-6);
    ASSERT_TRUE(grid.undo());
    EXPECT_FALSE(grid.canUndo()); // both splitters moved in one step
    // Too narrow: the splitters stop where the zone has the minimum width.
    ASSERT_TRUE(grid.setZoneArea(0, Rect{0, 0, 0.01, 1}));
    // 1 % would be 19.2 px. The request is not refused; the zone gets the 120 px minimum instead.
    EXPECT_NEAR(grid.panel(0).pixels.width, 120, 1e-6);

    ZoneEditSession canvas(canvasOf({{0.1, 0.1, 0.3, 0.3}}), kFullHd);
    ASSERT_TRUE(canvas.setZoneArea(0, Rect{-0.2, 0.9, 0.01, 0.3}));
    // Each value is brought into range: x from -0.2 to 0, the width from 0.01 to 120 px, and y
    // from 0.9 to 0.7 so that the height of 0.3 still fits.
    expectNear(areas(canvas)[0], Rect{0, 0.7, 120.0 / 1920, 0.3});
}

TEST(ZoneEditSession, AccessibleNamesSayNumberWidthAndHeightInTheLanguage) {
    ZoneEditSession session(BuiltInLayouts::all()[2], kFullHd);
    // Reads the real translation files, so the test also fails when a text or its placeholders
    // change there.
    const auto read = [](const std::string& language) {
        std::ifstream file(std::string(PANEFORGE_TRANSLATIONS_DIR) + "/" + language + ".json");
        std::ostringstream text;
        text << file.rdbuf();
        return StringTable::parse(text.str()).value();
    };
    for (const auto& [language, expected] :
         std::vector<std::pair<std::string, std::string>>{{"en", "Zone 3, 33 % by 100 %"},
                                                          {"de", "Zone 3, 33 % mal 100 %"},
                                                          {"zh_CN", "区域 3，33% × 100%"}}) {
        const StringTable table = read(language);
        // A missing text comes back as its key, which then shows up in the failed comparison.
        const auto localize = [&](const std::string& key) {
            const std::string* text = table.find(key);
            return text ? *text : key;
        };
        // Index 2 is spoken as zone 3, and a third of the width as 33 %.
        EXPECT_EQ(session.accessibleName(2, localize), expected);
    }
}

TEST(EditorKeys, EachKeyAndModifiersMeanOneActionAndTheWindowGetsSaveAndCancel) {
    const auto table = EditorKeys::table();
    // Compares each pair of entries once. Two entries may share a key only if their modifiers
    // differ, as S, Shift+S and Ctrl+S do.
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            EXPECT_FALSE(table[i].key == table[j].key && table[i].modifiers == table[j].modifiers)
                << i << " and " << j;

    ZoneEditSession session(oneZone(), kFullHd);
    ZoneEditKeyboard keyboard(session);
    // Save and cancel are only handed back as requests, and the session stays as it is. Ctrl+S in
    // particular must not split the zone as S alone does; the zone count below shows that.
    EXPECT_EQ(keyboard.press(EditorKey::s, {.control = true}).request,
              ZoneEditKeyboard::Request::save);
    EXPECT_EQ(keyboard.press(EditorKey::escape, {}).request, ZoneEditKeyboard::Request::cancel);
    EXPECT_EQ(session.zones().size(), 1u);
    // The modifiers have to match: M alone starts a merge, Ctrl+M means nothing.
    EXPECT_FALSE(keyboard.press(EditorKey::m, {.control = true}).known);
    // M followed by anything but an arrow does that key's own action.
    keyboard.press(EditorKey::m, {});
    // Shift+S splits into an upper and a lower half. It also ends the wait for an arrow, so a
    // later arrow key does not merge by surprise.
    ASSERT_TRUE(keyboard.press(EditorKey::s, {.shift = true}).outcome);
    EXPECT_FALSE(keyboard.waitingForMergeDirection());
    expectNear(areas(session)[0], Rect{0, 0, 1, 0.5});
    ASSERT_TRUE(keyboard.press(EditorKey::z, {.control = true}).outcome);
    // The redo brings the second zone back; without it Delete would meet the last zone and be
    // refused.
    ASSERT_TRUE(keyboard.press(EditorKey::z, {.shift = true, .control = true}).outcome);
    keyboard.press(EditorKey::tab, {});
    ASSERT_TRUE(keyboard.press(EditorKey::del, {}).outcome);
    EXPECT_EQ(session.zones().size(), 1u);
}

TEST(ZoneEditSession, ALineAHairFromAnotherGoesOntoItSoNoSliverIsSaved) {
    // The top row is split at 50 %; splitting the bottom zone 1 px off that line, snapping off,
    // lines the two up instead of leaving a column the stored format refuses.
    ZoneEditSession session(gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {2, 2}}), kFullHd);
    ASSERT_TRUE(session.split(2, {0.5 + 1.0 / 1920, 0.75}, V::vertical, Snapping::off));
    // Compared exactly, because a line merely close to 0.5 would still be a second line in the
    // grid.
    EXPECT_EQ(areas(session)[3].x, 0.5);
    EXPECT_EQ(session.result().value().gridLines().columnSizes.size(), 2u);
    // Moving one of the two splitters 1 px off the shared line would leave the same sliver.
    EXPECT_EQ(refusalOf(session.moveSplitter(0, 0.5 + 1.0 / 1920, Snapping::off)),
              EditRefusal::belowMinimumSize);
    // 2 % is a column of 38 px between the two lines. That is allowed, as the minimum applies to
    // zones and no zone is that narrow.
    EXPECT_TRUE(session.moveSplitter(0, 0.52, Snapping::off));
    EXPECT_TRUE(session.result());
}

TEST(ZoneEditSession, ThePointerFindsSplittersWithinReachAndTheZonesADragCrosses) {
    ZoneEditSession session(gridOf({0.5, 0.5}, {0.5, 0.5}, {{0, 0}, {1, 2}}), kFullHd);
    // The reach of 4 is in pixels: 3 px beside the line finds the splitter, 6 px does not.
    EXPECT_EQ(session.splitterAt({0.5 + 3.0 / 1920, 0.8}, 4), 0u);
    EXPECT_EQ(session.splitterAt({0.5 + 6.0 / 1920, 0.8}, 4), std::nullopt);
    EXPECT_EQ(session.splitterAt({0.5, 0.3}, 4), std::nullopt); // inside the wide zone
    // For a horizontal splitter the distance is measured in the height, 2 of 1080 px.
    EXPECT_EQ(session.splitterAt({0.2, 0.5 - 2.0 / 1080}, 4), 1u);
    // A drag selects the zones its rectangle touches, here both lower ones. A click without
    // movement, as in the next line, gives the one zone under it.
    EXPECT_EQ(session.zonesAcross({0.2, 0.7}, {0.7, 0.9}), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(session.zonesAcross({0.2, 0.2}, {0.2, 0.2}), (std::vector<std::size_t>{0}));
    // On a shared edge the zone to the right and below wins. At the frame's far corner there is
    // none beyond, so the last zone has to take the point, or the outermost pixels would belong to
    // nobody.
    EXPECT_EQ(session.zoneAt({0.5, 0.5}), 2u);
    EXPECT_EQ(session.zoneAt({1, 1}), 2u);
}

TEST(ZoneEditSession, AZoneIndexTheLayoutNoLongerHasIsRefused) {
    ZoneEditSession session(BuiltInLayouts::all()[1], kFullHd); // Columns 2
    // Leaves one zone and no splitter, so zone index 1 and splitter 0 below are both out of date.
    ASSERT_TRUE(session.merge({0, 1}));
    // The calls run in the order written and on the same session. As each is refused, the next one
    // meets the same single zone.
    for (const EditOutcome& outcome :
         {session.split(1, {0.5, 0.5}, V::vertical, Snapping::off), session.merge({0, 1}),
          session.removeZone(1), session.swapNumbers(0, 1), session.setZoneArea(1, {0, 0, 1, 1}),
          session.moveSplitter(0, 0.5, Snapping::off)})
        EXPECT_TRUE(refusalOf(outcome) == EditRefusal::noSuchZone ||
                    refusalOf(outcome) == EditRefusal::nothingFocused);
    // An index that is gone gives an empty name and not the text of another zone.
    EXPECT_EQ(session.accessibleName(1, [](const std::string& key) { return key; }), "");
    EXPECT_EQ(session.zones().size(), 1u);
}

TEST(EditRefusals, EveryReasonHasItsTextInEachLanguage) {
    // The same three languages as for the accessible names.
    for (const std::string language : {"en", "de", "zh_CN"}) {
        std::ifstream file(std::string(PANEFORGE_TRANSLATIONS_DIR) + "/" + language + ".json");
        std::ostringstream text;
        text << file.rdbuf();
        const auto table = StringTable::parse(text.str());
        ASSERT_TRUE(table) << language;
        // Counts through the reasons from 0 up to `noSuchZone`, which therefore has to stay the
        // last one: a reason added after it would not be looked up here.
        for (int reason = 0; reason <= static_cast<int>(EditRefusal::noSuchZone); ++reason) {
            const std::string key(EditRefusals::key(static_cast<EditRefusal>(reason)));
            EXPECT_NE(table.value().find(key), nullptr) << language << ": " << key;
        }
    }
}
