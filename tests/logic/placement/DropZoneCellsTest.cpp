// The pixel cells an agent hit-tests during a move name, for every pointer pixel probed, exactly
// the target the window manager's own lookup gives: on zone edges, screen edges and in between.
#include "logic/placement/DropZoneCells.h"
#include "WindowManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

struct Layout {
    const char* name;
    std::vector<RootMonitor> monitors;
    long rootWidth;
    long rootHeight;
};

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    return out << layout.name;
}

WindowTargetPosition firstCell(const std::vector<DropZoneCell>& cells, long x, long y) {
    for (const DropZoneCell& cell : cells)
        if (x >= cell.box.x && x < cell.box.x + cell.box.width && y >= cell.box.y &&
            y < cell.box.y + cell.box.height)
            return cell.target;
    return WindowTargetPosition::unknown;
}

class DropZoneCellsTest : public WindowManagerFixture,
                          public testing::WithParamInterface<Layout> {};

TEST_P(DropZoneCellsTest, FirstCellNamesTheWindowManagersTargetAtEveryProbedPixel) {
    const Layout& layout = GetParam();
    const RootGeometry geometry(layout.monitors, layout.rootWidth, layout.rootHeight);
    for (const RootMonitor& monitor : layout.monitors)
        ws.addScreen(monitor.name, geometry.screenFrame(monitor.box));
    const auto cells = DropZoneCells::cells(geometry);
    ASSERT_FALSE(cells.empty());

    // Every cell edge and every screen edge, one pixel either side, crossed with the same set
    // in the other direction; plus a coarse grid over the whole root.
    std::set<long> xs, ys;
    const auto around = [](std::set<long>& set, long v) {
        for (long d = -2; d <= 2; ++d)
            set.insert(v + d);
    };
    for (const DropZoneCell& cell : cells) {
        around(xs, cell.box.x);
        around(xs, cell.box.x + cell.box.width);
        around(ys, cell.box.y);
        around(ys, cell.box.y + cell.box.height);
    }
    for (const RootMonitor& monitor : layout.monitors) {
        around(xs, monitor.box.x);
        around(xs, monitor.box.x + monitor.box.width);
        around(ys, monitor.box.y);
        around(ys, monitor.box.y + monitor.box.height);
    }
    // The grid thins out on a screen as large as an agent may report (2^24 pixels).
    for (long v = 0; v < layout.rootWidth; v += std::max(97L, layout.rootWidth / 200))
        xs.insert(v);
    for (long v = 0; v < layout.rootHeight; v += std::max(89L, layout.rootHeight / 200))
        ys.insert(v);

    std::set<WindowTargetPosition> seen;
    for (long y : ys)
        for (long x : xs) {
            pointer.location = geometry.screenPointFromRoot(x, y);
            const WindowTargetPosition expected = manager.targetUnderPointer();
            ASSERT_EQ(firstCell(cells, x, y), expected) << "at root pixel " << x << ", " << y;
            ASSERT_EQ(DropZoneCells::targetAt(geometry, x, y), expected);
            seen.insert(expected);
        }
    // The probe reached every region target, so no cell went untested.
    EXPECT_EQ(seen.size(), 14u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DropZoneCellsTest,
    testing::Values(
        Layout{"single", {{"MAIN", {0, 0, 1920, 1080}}}, 1920, 1080},
        Layout{
            "side", {{"LEFT", {0, 0, 1920, 1080}}, {"RIGHT", {1920, 0, 1920, 1080}}}, 3840, 1080},
        Layout{
            "above", {{"BOTTOM", {0, 1080, 1920, 1080}}, {"TOP", {0, 0, 1920, 1080}}}, 1920, 2160},
        Layout{
            "mixed", {{"MAIN", {0, 0, 1920, 1200}}, {"SIDE", {1920, 176, 1280, 1024}}}, 3200, 1200},
        Layout{"odd", {{"ODD", {0, 0, 1366, 767}}}, 1366, 767},
        Layout{"huge", {{"HUGE", {0, 0, 16777216, 16777216}}}, 16777216, 16777216}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
