// WindowFit: the size a window's hints allow, anchored at the edges its target shares with the
// visible frame, inside that frame.
#include "logic/desktoprules/WindowFit.h"

#include <gtest/gtest.h>

#include <ostream>

// The tests give fitWindow a target box, the visible frame, the decoration and shadow widths and a
// window's size hints, then check the outer box, the client size and the position to request. The
// client size comes first, from the target less the decorations and then the hints; the outer box
// is that size plus the decorations, placed by the edges the target shares with the visible frame.
// SizeHints::fromProperty, which turns the raw property into those hints, is tested on its own.
void PrintTo(const RootBox& box, std::ostream* out) {
    *out << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
}

namespace {

// One 1920 x 1080 monitor with a 40-px panel at the bottom; decorations of 5, 5, 29, 5.
constexpr RootBox kVisible{0, 0, 1920, 1040};
// The order is left, right, top, bottom, so decorations add 10 to a client's width and 34 to its
// height.
constexpr std::array<long, 4> kFrame{5, 5, 29, 5};
constexpr std::array<long, 4> kNoShadow{};

// A target's shared edges follow from its numbers: the right half ends at 960 + 960 = 1920 and the
// bottom half at 520 + 520 = 1040, both edges of kVisible. The centre box shares none, and the
// middle third only the top and bottom.
constexpr RootBox kLeftHalf{0, 0, 960, 1040};
constexpr RootBox kRightHalf{960, 0, 960, 1040};
constexpr RootBox kBottomHalf{0, 520, 1920, 520};
constexpr RootBox kBottomRight{960, 520, 960, 520};
constexpr RootBox kCentre{480, 260, 960, 520};
constexpr RootBox kMiddleThird{634, 0, 634, 1040};

// xterm's hints: base 4 x 4 (less its font's cell), cells of 7 x 13.
SizeHints terminal() {
    // The minimum is the base plus one cell: 4 + 7 = 11 and 4 + 13 = 17.
    SizeHints hints;
    hints.baseWidth = 4;
    hints.baseHeight = 4;
    hints.minWidth = 11;
    hints.minHeight = 17;
    hints.widthIncrement = 7;
    hints.heightIncrement = 13;
    return hints;
}
SizeHints minimum(long width, long height) {
    SizeHints hints;
    // The base equals the minimum, as fromProperty fills it in when a client gives only a minimum.
    hints.minWidth = hints.baseWidth = width;
    hints.minHeight = hints.baseHeight = height;
    return hints;
}

TEST(WindowFit, WithoutHintsTheWindowIsTheTarget) {
    const WindowFit fit = fitWindow(kRightHalf, kVisible, kFrame, kNoShadow, {});
    // The client is the target less the decorations: 960 - 10 = 950 and 1040 - 34 = 1006.
    EXPECT_EQ(fit.outer, kRightHalf);
    EXPECT_EQ(fit.clientWidth, 950);
    EXPECT_EQ(fit.clientHeight, 1006);
    // The request names the frame's top-left corner.
    EXPECT_EQ(fit.x, 960);
    EXPECT_EQ(fit.y, 0);
}

TEST(WindowFit, ATerminalKeepsTheOuterEdgesAndLeavesTheGapInside) {
    // For the right half, 949 + 10 = 959 wide puts x at 1920 - 959 = 961, so the spare pixel falls
    // on the inner side. The half touches both top and bottom, and the top wins, so y stays 0. In
    // the centre case the single spare pixel can't be split, and the box keeps the target's
    // corner.
    struct Case {
        const char* what;
        RootBox target;
        RootBox outer;
    };
    // Client sizes are 4 + 7k by 4 + 13k, at most the wanted size: a half's 950 x 1006 gives
    // 949 x 1005, a quarter's 486 in height gives 485.
    const Case cases[] = {
        {"left half: left, top", kLeftHalf, {0, 0, 959, 1039}},
        {"right half: right, top", kRightHalf, {961, 0, 959, 1039}},
        {"bottom half: left, bottom", kBottomHalf, {0, 521, 1918, 519}},
        {"bottom-right quarter: right, bottom", kBottomRight, {961, 521, 959, 519}},
        {"centre: centred in both directions", kCentre, {480, 260, 959, 519}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFit fit = fitWindow(c.target, kVisible, kFrame, kNoShadow, terminal());
        EXPECT_EQ(fit.outer, c.outer);
        EXPECT_EQ(fit.x, c.outer.x);
        EXPECT_EQ(fit.y, c.outer.y);
        // Checks the cell grid apart from the expected boxes: what is left after the base must be
        // whole cells.
        EXPECT_EQ((fit.clientWidth - 4) % 7, 0);
        EXPECT_EQ((fit.clientHeight - 4) % 13, 0);
    }
}

TEST(WindowFit, AWindowLargerThanItsTargetStaysInsideTouchingTheOuterEdges) {
    struct Case {
        const char* what;
        RootBox target;
        SizeHints hints;
        RootBox outer;
    };
    // A minimum of 1100 makes 1110 with decorations, so the right half starts at 1920 - 1110 =
    // 810. The middle third has its centre at 634 + 317 = 951, and 951 - 555 = 396. At 2010 wide,
    // keeping the right edge would give x = -90; the left edge of the visible frame takes over and
    // the window runs past the right one.
    const Case cases[] = {
        {"right half: keeps the right edge", kRightHalf, minimum(1100, 300), {810, 0, 1110, 1040}},
        {"left half: keeps the left edge", kLeftHalf, minimum(1100, 300), {0, 0, 1110, 1040}},
        {"middle third: centred on it", kMiddleThird, minimum(1100, 300), {396, 0, 1110, 1040}},
        {"bottom-right quarter: both outer edges",
         kBottomRight,
         minimum(1100, 600),
         {810, 406, 1110, 634}},
        {"wider than the monitor: from its left edge",
         kRightHalf,
         minimum(2000, 300),
         {0, 0, 2010, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitWindow(c.target, kVisible, kFrame, kNoShadow, c.hints).outer, c.outer);
    }
}

TEST(WindowFit, AWindowThatFitsItsTargetStaysOnItEvenBeyondTheVisibleFrame) {
    // Tile-all's cells cover the whole monitor, the panel's strip included.
    const RootBox cellUnderThePanel{0, 540, 960, 540};
    // The cell ends at 540 + 540 = 1080, below the visible 1040. Pushing it inside would move it
    // up to y = 500 and out of line with its target.
    EXPECT_EQ(fitWindow(cellUnderThePanel, kVisible, kFrame, kNoShadow, {}).outer,
              cellUnderThePanel);
}

TEST(WindowFit, ClientSideShadowsLieOutsideTheVisibleFrame) {
    // gtk3-demo under mutter: no decorations, shadows of 26, 26, 23, 29 inside the client.
    const std::array<long, 4> shadow{26, 26, 23, 29};
    // The outer box is what the user sees, without the shadow. The client grows by the shadow on
    // each side, and the requested corner moves left by 26 and up by 23 to make room for it.
    const WindowFit fit = fitWindow(kRightHalf, kVisible, {}, shadow, {});
    EXPECT_EQ(fit.outer, kRightHalf);
    EXPECT_EQ(fit.clientWidth, 960 + 52);
    EXPECT_EQ(fit.clientHeight, 1040 + 52);
    EXPECT_EQ(fit.x, 960 - 26);
    EXPECT_EQ(fit.y, -23);
}

TEST(WindowFit, SizeHintsAreReadAsTheClientWroteThem) {
    // Bits of the flags word, the first value of WM_NORMAL_HINTS; each says whether its pair of
    // fields counts.
    constexpr long kMin = 16, kMax = 32, kIncrement = 64, kBase = 256;
    struct Case {
        const char* what;
        std::vector<long> values;
        SizeHints expected;
    };
    SizeHints minimumOnly;
    minimumOnly.minWidth = minimumOnly.baseWidth = 300;
    minimumOnly.minHeight = minimumOnly.baseHeight = 200;
    SizeHints baseOnly;
    baseOnly.minWidth = baseOnly.baseWidth = 4;
    baseOnly.minHeight = baseOnly.baseHeight = 6;
    baseOnly.widthIncrement = 7;
    baseOnly.heightIncrement = 13;
    SizeHints maximum;
    maximum.maxWidth = 800;
    maximum.maxHeight = 600;
    // The property has 18 values: the minimum is at indexes 5 and 6, the maximum at 7 and 8, the
    // increments at 9 and 10, and the base at 15 and 16.
    const Case cases[] = {
        {"a minimum without a base stands for the base",
         {kMin, 0, 0, 0, 0, 300, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         minimumOnly},
        {"a base without a minimum stands for the minimum",
         {kBase | kIncrement, 0, 0, 0, 0, 0, 0, 0, 0, 7, 13, 0, 0, 0, 0, 4, 6, 0},
         baseOnly},
        {"a maximum", {kMax, 0, 0, 0, 0, 0, 0, 800, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0}, maximum},
        {"fields whose flag is off are ignored",
         {0, 0, 0, 0, 0, 300, 200, 800, 600, 7, 13, 0, 0, 0, 0, 4, 6, 0},
         {}},
        {"zero or negative increments are none",
         {kIncrement, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0},
         {}},
        {"too short a property is none", {kMin, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SizeHints::fromProperty(c.values), c.expected);
    }
}

TEST(WindowFit, AMaximumSmallerThanTheTargetKeepsTheOuterEdges) {
    SizeHints hints;
    hints.maxWidth = 600;
    hints.maxHeight = 400;
    const WindowFit fit = fitWindow(kRightHalf, kVisible, kFrame, kNoShadow, hints);
    // The size is 600 + 10 by 400 + 34. The right edge holds, so x = 1920 - 610 = 1310, and the
    // top is kept over the bottom.
    EXPECT_EQ(fit.outer, (RootBox{1310, 0, 610, 434}));
}

} // namespace
