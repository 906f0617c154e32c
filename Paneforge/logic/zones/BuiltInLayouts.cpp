// BuiltInLayouts: one table row per layout; grids are rows, columns and a cell map.
#include "logic/zones/BuiltInLayouts.h"

#include <cassert>

namespace {

// Builds the fixed set of layouts once and answers lookups from it. The grid rows of the table go
// through ZoneLayout::grid between the Classic layout and the Focus canvas, so the order of the
// pushes is the order callers see. The finished list is shared state, built at the first call of
// all(), and isBuiltIn() searches that same list.
struct BuiltInGrid {
    std::string_view name;
    std::vector<double> rows;
    std::vector<double> columns;
    std::vector<std::vector<std::size_t>> cells;
};

// Sizes are fractions of the frame, and a cell holds the index from 0 of the zone covering it:
// "Priority grid" is one row whose cell 1 is the half-width centre.
const std::vector<BuiltInGrid>& builtInGrids() {
    constexpr double third = 1.0 / 3;
    static const std::vector<BuiltInGrid> table = {
        {"Columns 2", {1}, {0.5, 0.5}, {{0, 1}}},
        {"Columns 3", {1}, {third, third, third}, {{0, 1, 2}}},
        {"Columns 4", {1}, {0.25, 0.25, 0.25, 0.25}, {{0, 1, 2, 3}}},
        {"Rows 2", {0.5, 0.5}, {1}, {{0}, {1}}},
        {"Rows 3", {third, third, third}, {1}, {{0}, {1}, {2}}},
        {"Grid 2x2", {0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {2, 3}}},
        {"Grid 3x3",
         {third, third, third},
         {third, third, third},
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
        {"Priority grid", {1}, {0.25, 0.5, 0.25}, {{0, 1, 2}}},
    };
    return table;
}

// Focus: a wide centre column the whole height of the frame, for one window at a time.
constexpr Rect kFocusZone{0.2, 0, 0.6, 1};

std::vector<ZoneLayout> buildBuiltIns() {
    std::vector<ZoneLayout> layouts;
    layouts.push_back(ZoneLayout::classic(std::string(BuiltInLayouts::kClassicName)));
    for (const BuiltInGrid& row : builtInGrids()) {
        auto layout = ZoneLayout::grid(std::string(row.name), {row.rows, row.columns, row.cells});
        // A table row that ZoneLayout::grid refuses stops a debug build here.
        assert(layout);
        layouts.push_back(std::move(layout.value()));
    }
    auto focus = ZoneLayout::canvas("Focus", {kFocusZone});
    assert(focus);
    layouts.push_back(std::move(focus.value()));
    return layouts;
}

} // namespace

namespace BuiltInLayouts {

const std::vector<ZoneLayout>& all() {
    static const std::vector<ZoneLayout> layouts = buildBuiltIns();
    return layouts;
}

// The name must match exactly.
bool isBuiltIn(std::string_view name) {
    for (const ZoneLayout& layout : all())
        if (layout.name() == name)
            return true;
    return false;
}

} // namespace BuiltInLayouts
