// Root coordinates against screen and window space, and visible frames from panel struts.
#include "logic/desktoprules/RootGeometry.h"

#include <gtest/gtest.h>

// Found by argument-dependent lookup, so it lives beside Rect in the global namespace.
static void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.description();
}

namespace {

const RootBox kLeft{0, 0, 1920, 1080};
const RootBox kRight{1920, 0, 1920, 1080};

RootGeometry sideBySide() {
    return RootGeometry({{"LEFT", kLeft}, {"RIGHT", kRight}}, 3840, 1080);
}

// A bottom panel 40 high along one span of the root's bottom edge.
Strut bottomPanel(long startX, long endX, long size = 40) {
    return Strut::fromPartial({0, 0, 0, size, 0, 0, 0, 0, 0, 0, startX, endX});
}

} // namespace

TEST(RootGeometry, APanelReservesSpaceOnlyOnTheMonitorItSpans) {
    const RootGeometry g = sideBySide();
    const std::vector<Strut> struts = {bottomPanel(1920, 3839)};
    EXPECT_EQ(g.visibleFrame(kLeft, struts), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(g.visibleFrame(kRight, struts), (Rect{1920, 40, 1920, 1040}));
}

TEST(RootGeometry, StrutsOnEveryEdgeShrinkTheMonitorTheyReachInto) {
    struct Case {
        const char* what;
        std::vector<long> partial;
        Rect expectedRight;
    };
    const Case cases[] = {
        {"left strut of the left monitor stops at its edge",
         {50, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0},
         {1920, 0, 1920, 1080}},
        {"left strut wide enough to reach the right monitor",
         {1970, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0},
         {1970, 0, 1870, 1080}},
        {"right strut", {0, 30, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0}, {1920, 0, 1890, 1080}},
        {"top strut over the right monitor",
         {0, 0, 25, 0, 0, 0, 0, 0, 1920, 3839, 0, 0},
         {1920, 0, 1920, 1055}},
        {"top strut over the left monitor only",
         {0, 0, 25, 0, 0, 0, 0, 0, 0, 1919, 0, 0},
         {1920, 0, 1920, 1080}},
        {"a strut that swallows the monitor leaves it empty, not negative",
         {0, 0, 0, 5000, 0, 0, 0, 0, 0, 0, 0, 3839},
         {1920, 1080, 1920, 0}},
        {"too few values are no strut", {0, 0, 25}, {1920, 0, 1920, 1080}},
    };
    const RootGeometry g = sideBySide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(g.visibleFrame(kRight, {Strut::fromPartial(c.partial)}), c.expectedRight);
    }
}

// A panel on an inner edge: its strut reaches from the root's edge across the neighbouring
// monitor. It reserves space on the monitor it sits on and leaves the neighbour whole.
TEST(RootGeometry, AStrutOnAnInnerEdgeIsClippedToTheMonitorItEndsOn) {
    const RootGeometry g = sideBySide();
    struct Case {
        const char* what;
        std::vector<long> partial;
        Rect expectedLeft;
        Rect expectedRight;
    };
    const Case cases[] = {
        {"a panel on the left edge of the right monitor",
         {1960, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0},
         {0, 0, 1920, 1080},
         {1960, 0, 1880, 1080}},
        {"a panel on the right edge of the left monitor",
         {0, 1950, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0},
         {0, 0, 1890, 1080},
         {1920, 0, 1920, 1080}},
        {"a panel as wide as the whole desktop still shrinks both",
         {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 3839},
         {0, 40, 1920, 1040},
         {1920, 40, 1920, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Strut> struts = {Strut::fromPartial(c.partial)};
        EXPECT_EQ(g.visibleFrame(kLeft, struts), c.expectedLeft);
        EXPECT_EQ(g.visibleFrame(kRight, struts), c.expectedRight);
    }
    // Above and below: a top strut of the lower monitor reaching across the upper one.
    const RootBox top{0, 0, 1920, 1080};
    const RootBox bottom{0, 1080, 1920, 1080};
    const RootGeometry stacked({{"BOTTOM", bottom}, {"TOP", top}}, 1920, 2160);
    const Strut panel = Strut::fromPartial({0, 0, 1110, 0, 0, 0, 0, 0, 0, 1919, 0, 0});
    EXPECT_EQ(stacked.visibleFrame(top, {panel}), (Rect{0, 1080, 1920, 1080}));
    EXPECT_EQ(stacked.visibleFrame(bottom, {panel}), (Rect{0, 0, 1920, 1050}));
}

TEST(RootGeometry, TheOlderFullStrutSpansTheWholeEdge) {
    const RootGeometry g = sideBySide();
    const Strut strut = Strut::fromFull({0, 0, 0, 40}, 3840, 1080);
    EXPECT_EQ(g.visibleFrame(kLeft, {strut}), (Rect{0, 40, 1920, 1040}));
    EXPECT_EQ(g.visibleFrame(kRight, {strut}), (Rect{1920, 40, 1920, 1040}));
}

TEST(RootGeometry, APanelOnTheLowerEdgeOfTheUpperMonitorOnlyShrinksTheUpperOne) {
    // Upper monitor on top of the primary: a bottom strut measured from the root's bottom edge
    // covers the lower monitor entirely, so such a panel can only use a top or side strut there.
    const RootBox top{0, 0, 1920, 1080};
    const RootBox bottom{0, 1080, 1920, 1080};
    const RootGeometry g({{"BOTTOM", bottom}, {"TOP", top}}, 1920, 2160);
    const Strut topPanel = Strut::fromPartial({0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0});
    EXPECT_EQ(g.visibleFrame(top, {topPanel}), (Rect{0, 1080, 1920, 1050}));
    EXPECT_EQ(g.visibleFrame(bottom, {topPanel}), (Rect{0, 0, 1920, 1080}));
}

TEST(RootGeometry, ScreenSpaceHasThePrimarysLowerLeftCornerAtTheOrigin) {
    // The primary is the second monitor in root order and sits lower than the other.
    const RootBox primary{1280, 200, 1920, 1080};
    const RootBox other{0, 0, 1280, 1024};
    const RootGeometry g({{"P", primary}, {"O", other}}, 3200, 1280);
    EXPECT_EQ(g.screenFrame(primary), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(g.screenFrame(other), (Rect{-1280, 256, 1280, 1024}));
    EXPECT_EQ(g.screenPointFromRoot(1280, 200), (Point{0, 1080}));
    EXPECT_EQ(g.windowSpaceOffset(), 200);
}

TEST(RootGeometry, WindowSpaceRoundTripsThroughRootCoordinates) {
    struct Case {
        const char* what;
        RootGeometry geometry;
        Rect windowSpace;
        RootBox root;
    };
    const Case cases[] = {
        {"single",
         RootGeometry({{"M", {0, 0, 1920, 1080}}}, 1920, 1080),
         {0, 540, 960, 540},
         {0, 0, 960, 540}},
        {"a monitor above the primary: window space is shifted up by its height",
         RootGeometry({{"BOTTOM", {0, 1080, 1920, 1080}}, {"TOP", {0, 0, 1920, 1080}}}, 1920, 2160),
         {0, 1080 + 70, 960, 987},
         {0, 1080 + 23, 960, 987}},
        {"a window on the upper monitor",
         RootGeometry({{"BOTTOM", {0, 1080, 1920, 1080}}, {"TOP", {0, 0, 1920, 1080}}}, 1920, 2160),
         {0, 2160 + 540, 1920, 540},
         {0, 0, 1920, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RootBox root = c.geometry.rootFromWindowSpace(c.windowSpace);
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(c.geometry.windowSpaceFromRoot(root), c.windowSpace);
    }
}

TEST(RootGeometry, RoundingKeepsAdjacentThirdsAdjacent) {
    const RootGeometry g({{"M", {0, 0, 1000, 1000}}}, 1000, 1000);
    // Thirds of a 1001-wide frame are 330.33 wide: the edges round and the widths follow.
    const RootBox first = g.rootFromWindowSpace({0, 0, 330.33, 1000});
    const RootBox second = g.rootFromWindowSpace({330.33, 0, 330.33, 1000});
    const RootBox third = g.rootFromWindowSpace({660.66, 0, 330.33, 1000});
    EXPECT_EQ(first.x + first.width, second.x);
    EXPECT_EQ(second.x + second.width, third.x);
    EXPECT_EQ(third.x + third.width, 991);
    // Half pixels round up on both edges, so the size stays whole.
    const RootBox halves = g.rootFromWindowSpace({10.5, 20.5, 100, 100});
    EXPECT_EQ(halves, (RootBox{11, 1000 - 121, 100, 100}));
}
