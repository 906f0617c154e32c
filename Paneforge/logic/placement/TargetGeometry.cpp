// TargetGeometry: the multiplier table of the region targets, declared once.
#include "logic/placement/TargetGeometry.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

struct Multipliers {
    double fx, fy, fw, fh;
};

using TargetGeometry::kThird;
using TargetGeometry::kTwoThirds;

// Indexed by declaration order; "top" regions start at fy = 0.5 because y grows upward.
constexpr std::array<Multipliers, 13> kRegionMultipliers = {{
    {0, 0, 1, 1},               // fullScreen
    {0, 0.5, 0.5, 0.5},         // topLeft
    {0, 0, 0.5, 0.5},           // bottomLeft
    {0, 0, 0.5, 1},             // left
    {0, 0, kThird, 1},          // left1_3
    {0.25, 0.25, 0.5, 0.5},     // center
    {0, 0.5, 1, 0.5},           // top
    {0, 0, 1, 0.5},             // bottom
    {0.5, 0.5, 0.5, 0.5},       // topRight
    {0.5, 0, 0.5, 0.5},         // bottomRight
    {0.5, 0, 0.5, 1},           // right
    {kTwoThirds, 0, kThird, 1}, // right1_3
    {kThird, 0, kThird, 1},     // middle1_3
}};
static_assert(static_cast<std::size_t>(WindowTargetPosition::middle1_3) + 1 ==
              kRegionMultipliers.size());

} // namespace

namespace TargetGeometry {

Rect targetFrame(WindowTargetPosition target, const Rect& v) {
    if (!TargetPositions::isRegion(target))
        return Rect{};
    const Multipliers& m = kRegionMultipliers[static_cast<std::size_t>(target)];
    return Rect{v.x + v.width * m.fx, v.y + v.height * m.fy, v.width * m.fw, v.height * m.fh};
}

std::optional<double> windowSpaceOffset(const std::vector<Rect>& frames) {
    if (frames.empty())
        return std::nullopt;
    auto primary = std::find_if(frames.begin(), frames.end(),
                                [](const Rect& f) { return f.x == 0 && f.y == 0; });
    if (primary == frames.end())
        return std::nullopt;
    double top = frames.front().maxY();
    for (const Rect& f : frames)
        top = std::max(top, f.maxY());
    return top - primary->height;
}

Rect tileCell(const Rect& f, std::size_t count, std::size_t index) {
    assert(count >= 1 && index < count);
    const std::size_t rows = (count + 1) / 2;
    const double cellWidth = f.width * 0.5;
    const double cellHeight = f.height / static_cast<double>(rows);
    const double x = f.x + static_cast<double>(index % 2) * cellWidth;
    const double y = f.y + f.height - static_cast<double>(index / 2 + 1) * cellHeight;
    return Rect{x, y, cellWidth, cellHeight};
}

} // namespace TargetGeometry
