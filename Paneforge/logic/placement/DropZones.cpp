// DropZones: the zone table. The top zones reach 101 because a pointer resting on a screen's top
// edge gives y = 100.
#include "logic/placement/DropZones.h"

#include <array>

namespace {

struct DropZone {
    WindowTargetPosition target;
    Rect zone;
};

// One row per region target, in the targets' declaration order: overlapping zones (the left-edge
// corners over the top and bottom strips) are resolved by that order.
constexpr std::array<DropZone, 13> kZones = {{
    {WindowTargetPosition::fullScreen, {1, 99, 98, 2}}, // top edge, except the corners
    {WindowTargetPosition::topLeft, {0, 99, 1, 2}},
    {WindowTargetPosition::bottomLeft, {0, 0, 1, 2}},
    {WindowTargetPosition::left, {0, 25, 1, 50}},     // left edge, middle half
    {WindowTargetPosition::left1_3, {1, 0, 32, 1}},   // bottom edge, left part
    {WindowTargetPosition::center, {25, 25, 50, 50}}, // the middle, away from every edge
    {WindowTargetPosition::top, {0, 75, 1, 24}},      // left edge, upper quarter
    {WindowTargetPosition::bottom, {0, 1, 1, 24}},    // left edge, lower quarter
    {WindowTargetPosition::topRight, {99, 99, 1, 2}},
    {WindowTargetPosition::bottomRight, {99, 0, 1, 2}},
    {WindowTargetPosition::right, {99, 25, 1, 50}},    // right edge, middle half
    {WindowTargetPosition::right1_3, {67, 0, 32, 1}},  // bottom edge, right part
    {WindowTargetPosition::middle1_3, {33, 0, 33, 1}}, // bottom edge, middle part
}};

constexpr bool inDeclarationOrder() {
    for (std::size_t i = 0; i < kZones.size(); ++i)
        if (static_cast<std::size_t>(kZones[i].target) != i)
            return false;
    return true;
}
static_assert(inDeclarationOrder(), "zones are tested in the targets' declaration order");

} // namespace

namespace DropZones {

std::optional<Rect> zone(WindowTargetPosition target) {
    for (const DropZone& row : kZones)
        if (row.target == target)
            return row.zone;
    return std::nullopt;
}

WindowTargetPosition targetAt(Point percent) {
    for (const DropZone& row : kZones)
        if (row.zone.containsHalfOpen(percent))
            return row.target;
    return WindowTargetPosition::unknown;
}

bool hasEdgeNear(Point percent, Point reach) {
    for (const DropZone& row : kZones)
        if (row.zone.hasEdgeNear(percent, reach))
            return true;
    return false;
}

} // namespace DropZones
