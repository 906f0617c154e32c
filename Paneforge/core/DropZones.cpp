// DropZones: the zone table. The top zones reach 101 because a pointer resting on a screen's top
// edge gives y = 100.
#include "core/DropZones.h"

#include <array>

namespace {
constexpr std::array<Rect, 13> kZones = {{
    {1, 99, 98, 2},   // fullScreen: top edge, except the corners
    {0, 99, 1, 2},    // topLeft
    {0, 0, 1, 2},     // bottomLeft
    {0, 25, 1, 50},   // left: left edge, middle half
    {1, 0, 32, 1},    // left1_3: bottom edge, left part
    {25, 25, 50, 50}, // center
    {0, 75, 1, 24},   // top: left edge, upper quarter
    {0, 1, 1, 24},    // bottom: left edge, lower quarter
    {99, 99, 1, 2},   // topRight
    {99, 0, 1, 2},    // bottomRight
    {99, 25, 1, 50},  // right
    {67, 0, 32, 1},   // right1_3
    {33, 0, 33, 1},   // middle1_3
}};
static_assert(static_cast<std::size_t>(WindowTargetPosition::middle1_3) + 1 == kZones.size());
} // namespace

namespace DropZones {

std::optional<Rect> zone(WindowTargetPosition target) {
    if (!TargetPositions::isRegion(target))
        return std::nullopt;
    return kZones[static_cast<std::size_t>(target)];
}

WindowTargetPosition targetAt(Point percent) {
    for (std::size_t i = 0; i < kZones.size(); ++i)
        if (kZones[i].containsHalfOpen(percent))
            return static_cast<WindowTargetPosition>(i);
    return WindowTargetPosition::unknown;
}

} // namespace DropZones
