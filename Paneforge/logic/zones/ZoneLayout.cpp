// ZoneLayout: validation of grids and canvases; every fault is one sentence naming what is wrong.
#include "logic/zones/ZoneLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Fractions read from files are rounded (33.33 %, 3333 of 10000): edges that miss by this much
// are on the edge.
constexpr double kFileRounding = 1e-6;

// std::to_string gives six decimals, so 0.500000 becomes "0.5", and 1.000000 becomes "1." and then
// loses its point. A size under half a millionth reads "0".
std::string shortNumber(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

Expected<std::vector<double>> checkedSizes(const std::vector<double>& sizes, const char* what) {
    if (sizes.empty())
        return Error{std::string("it has no ") + what};
    if (sizes.size() > ZoneLayout::kMaxGridLines)
        return Error{std::string("it has ") + std::to_string(sizes.size()) + " " + what +
                     ", more than " + std::to_string(ZoneLayout::kMaxGridLines)};
    double sum = 0;
    for (double size : sizes) {
        // Finiteness is tested by itself because a NaN compares false with everything: it would
        // pass the minimum here and the test of the sum as well.
        if (!std::isfinite(size) || size < ZoneLayout::kMinZoneSize)
            return Error{std::string("one of its ") + what + " has size " + shortNumber(size)};
        sum += size;
    }
    // Three sizes of 0.3333333 miss the whole by 1e-7 and pass; 0.5 and 0.4 are refused. The sizes
    // are returned as given, not scaled to fit.
    if (std::abs(sum - 1) > kFileRounding)
        return Error{std::string("the sizes of its ") + what + " add up to " + shortNumber(sum) +
                     " of the frame, not all of it"};
    return sizes;
}

} // namespace

// Sets nothing but the name, so the layout has no zones, and it cannot fail as the two other
// factories can.
ZoneLayout ZoneLayout::classic(std::string name) {
    ZoneLayout layout;
    layout.m_name = std::move(name);
    return layout;
}

// Checks the sizes first, then the shape of the cell map, then each zone's cells. The later steps
// index by the counts the earlier ones established, so the order matters.
Expected<ZoneLayout> ZoneLayout::grid(std::string name, Grid grid) {
    auto rows = checkedSizes(grid.rowSizes, "rows");
    if (!rows)
        return rows.error();
    auto columns = checkedSizes(grid.columnSizes, "columns");
    if (!columns)
        return columns.error();
    const std::size_t rowCount = rows.value().size();
    const std::size_t columnCount = columns.value().size();
    if (grid.cellZones.size() != rowCount)
        return Error{"its cell map has " + std::to_string(grid.cellZones.size()) + " rows, not " +
                     std::to_string(rowCount)};
    // The count is the highest zone number plus one, not how many different numbers occur: a map
    // of 0 and 2 gives 3, and the missing 1 is found further down.
    std::size_t zoneCount = 0;
    for (const auto& row : grid.cellZones) {
        if (row.size() != columnCount)
            return Error{"a row of its cell map has " + std::to_string(row.size()) +
                         " cells, not " + std::to_string(columnCount)};
        for (std::size_t zone : row)
            zoneCount = std::max(zoneCount, zone + 1);
    }
    // Tested before one box per zone is allocated, so a high number in a file does not size the
    // vector.
    if (zoneCount > kMaxZones)
        return Error{"it has " + std::to_string(zoneCount) + " zones, more than " +
                     std::to_string(kMaxZones)};

    // Each zone's cells must fill their bounding box exactly: a zone in two places or in an L
    // shape has no one rectangle.
    struct Box {
        // Top and left start at the largest value so that the first cell replaces them. Bottom and
        // right are exclusive, one past the last cell, which lets them index the starts directly.
        std::size_t top = std::numeric_limits<std::size_t>::max();
        std::size_t left = std::numeric_limits<std::size_t>::max();
        std::size_t bottom = 0, right = 0, cells = 0;
    };
    std::vector<Box> boxes(zoneCount);
    for (std::size_t r = 0; r < rowCount; ++r) {
        for (std::size_t c = 0; c < columnCount; ++c) {
            Box& box = boxes[grid.cellZones[r][c]];
            box.top = std::min(box.top, r);
            box.left = std::min(box.left, c);
            box.bottom = std::max(box.bottom, r + 1);
            box.right = std::max(box.right, c + 1);
            ++box.cells;
        }
    }
    // One more entry than there are rows or columns, the first being 0: columns of 0.25, 0.5 and
    // 0.25 give 0, 0.25, 0.75 and 1.
    std::vector<double> rowStarts(rowCount + 1, 0), columnStarts(columnCount + 1, 0);
    std::partial_sum(rows.value().begin(), rows.value().end(), rowStarts.begin() + 1);
    std::partial_sum(columns.value().begin(), columns.value().end(), columnStarts.begin() + 1);
    // The sums may miss 1 by the tolerance allowed above. Setting the last boundary to 1 makes the
    // final row and column take up the difference, so the grid ends on the frame's edge.
    rowStarts.back() = columnStarts.back() = 1;

    ZoneLayout layout;
    layout.m_name = std::move(name);
    layout.m_kind = LayoutKind::grid;
    for (std::size_t zone = 0; zone < zoneCount; ++zone) {
        const Box& box = boxes[zone];
        // Comes before the rectangle test because a box without cells still holds its starting
        // values, and its sides would mean nothing.
        if (box.cells == 0)
            return Error{"its cell map has no cell for zone " + std::to_string(zone + 1) +
                         " (the numbers must run from 0 without holes)"};
        // In the map {0,0},{0,1} zone 0 has 3 cells in a box of 2 by 2, so it is refused; in a
        // single row 0,1,0 it has 2 cells in a box of 3.
        if (box.cells != (box.bottom - box.top) * (box.right - box.left))
            return Error{"zone " + std::to_string(zone + 1) +
                         " of its cell map is not one rectangle of cells"};
        layout.m_zones.push_back(Rect{columnStarts[box.left], rowStarts[box.top],
                                      columnStarts[box.right] - columnStarts[box.left],
                                      rowStarts[box.bottom] - rowStarts[box.top]});
    }
    // The sizes are moved only now, when the starts have been summed from them and no fault can be
    // returned any more.
    grid.rowSizes = std::move(rows.value());
    grid.columnSizes = std::move(columns.value());
    layout.m_grid = std::move(grid);
    return layout;
}

// Zones may overlap or leave parts of the frame bare; neither is checked. Each must be finite,
// inside the frame and large enough.
Expected<ZoneLayout> ZoneLayout::canvas(std::string name, std::vector<Rect> zones, bool keepOrder) {
    if (zones.empty())
        return Error{"it has no zones"};
    if (zones.size() > kMaxZones)
        return Error{"it has " + std::to_string(zones.size()) + " zones, more than " +
                     std::to_string(kMaxZones)};
    // Runs before the sorting, so a fault names the zone by its place in the caller's list.
    for (std::size_t i = 0; i < zones.size(); ++i) {
        Rect& zone = zones[i];
        const std::string which = "zone " + std::to_string(i + 1);
        if (!std::isfinite(zone.x) || !std::isfinite(zone.y) || !std::isfinite(zone.width) ||
            !std::isfinite(zone.height))
            return Error{which + " is not a number"};
        if (zone.x < -kFileRounding || zone.y < -kFileRounding || zone.maxX() > 1 + kFileRounding ||
            zone.maxY() > 1 + kFileRounding)
            return Error{which + " reaches outside the frame " + zone.description()};
        // Rounding noise past the edges is taken off, so an edge zone ends on the frame's edge.
        if (zone.x < 0 || zone.y < 0 || zone.maxX() > 1 || zone.maxY() > 1) {
            // Both far edges are read from the old rectangle before it is replaced. A zone at x
            // -0.0000005 with width 0.5 keeps its right edge and becomes x 0 with width 0.4999995.
            const double left = std::max(0.0, zone.x), top = std::max(0.0, zone.y);
            zone = Rect{left, top, std::min(1.0, zone.maxX()) - left,
                        std::min(1.0, zone.maxY()) - top};
        }
        // Measured after the trimming, so the size that counts is the one the layout keeps.
        if (zone.width < kMinZoneSize || zone.height < kMinZoneSize)
            return Error{which + " has no size (" + shortNumber(zone.width) + " by " +
                         shortNumber(zone.height) + ")"};
    }
    if (!keepOrder) {
        // Compared on a grid of the tolerance, so that edges a rounding apart count as level and
        // the order stays a strict weak one.
        const auto key = [](const Rect& r) {
            // Row first, then column: y values of 0.3333333 and 0.3333334 both round to 333333, so
            // x decides which zone is numbered first.
            return std::pair{std::llround(r.y / kFileRounding), std::llround(r.x / kFileRounding)};
        };
        // Zones with equal keys, such as two at the same corner, stay in the order given, so their
        // numbers do not depend on the sort.
        std::stable_sort(zones.begin(), zones.end(),
                         [&](const Rect& a, const Rect& b) { return key(a) < key(b); });
    }
    ZoneLayout layout;
    layout.m_name = std::move(name);
    layout.m_kind = LayoutKind::canvas;
    layout.m_zones = std::move(zones);
    layout.m_ownOrder = keepOrder;
    return layout;
}
