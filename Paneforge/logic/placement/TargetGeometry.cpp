// TargetGeometry: the multiplier table of the region targets, declared once.
#include "logic/placement/TargetGeometry.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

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

namespace {
// Placed frames are sums of products of doubles; an edge "on" the container's edge may be off
// by rounding noise.
bool sameEdge(double a, double b) {
    return std::abs(a - b) < 1e-6;
}
} // namespace

namespace TargetGeometry {

Rect withGap(const Rect& r, const Rect& c, double gap) {
    if (gap <= 0)
        return r;
    const double half = gap / 2;
    const double left = sameEdge(r.x, c.x) ? gap : half;
    const double right = sameEdge(r.maxX(), c.maxX()) ? gap : half;
    const double bottom = sameEdge(r.y, c.y) ? gap : half;
    const double top = sameEdge(r.maxY(), c.maxY()) ? gap : half;
    const double width = std::max(1.0, r.width - left - right);
    const double height = std::max(1.0, r.height - bottom - top);
    return Rect{r.x + left, r.y + bottom, width, height};
}

bool cyclesSize(WindowTargetPosition target) {
    using W = WindowTargetPosition;
    switch (target) {
    case W::left:
    case W::right:
    case W::top:
    case W::bottom:
    case W::topLeft:
    case W::topRight:
    case W::bottomLeft:
    case W::bottomRight:
        return true;
    default:
        return false;
    }
}

double cycleFraction(std::size_t step) {
    constexpr std::array<double, kCycleLength> kFractions = {1.0 / 2, 2.0 / 3, 1.0 / 3};
    return kFractions[step % kCycleLength];
}

Rect targetFrame(WindowTargetPosition target, const Rect& v, double fraction) {
    Rect r = targetFrame(target, v);
    if (!cyclesSize(target))
        return r;
    using W = WindowTargetPosition;
    if (target == W::top || target == W::bottom) {
        r.height = v.height * fraction;
        if (target == W::top)
            r.y = v.maxY() - r.height;
        return r;
    }
    // Left, right and the quarters: the width cycles; the right-hand ones stay on the right edge.
    r.width = v.width * fraction;
    if (target == W::right || target == W::topRight || target == W::bottomRight)
        r.x = v.maxX() - r.width;
    return r;
}

Rect transferFrame(const Rect& f, const Rect& from, const Rect& to) {
    const double fx = (f.x - from.x) / from.width;
    const double fy = (f.y - from.y) / from.height;
    const double fw = f.width / from.width;
    const double fh = f.height / from.height;
    return Rect{to.x + to.width * fx, to.y + to.height * fy, to.width * fw, to.height * fh};
}

Rect restoredAround(const Rect& dropped, Point pointer, double width, double height) {
    const double along =
        dropped.width > 0 ? std::clamp((pointer.x - dropped.x) / dropped.width, 0.0, 1.0) : 0.5;
    // The top edge stays where it was, so the pointer stays as far below it.
    const double top = std::max(dropped.maxY(), pointer.y);
    return Rect{pointer.x - along * width, top - height, width, height};
}

std::size_t neighbourScreen(const std::vector<Rect>& frames, std::size_t from, int step) {
    if (frames.empty())
        return from;
    std::vector<std::size_t> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable: screens at the same place keep the window system's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (frames[a].x != frames[b].x)
            return frames[a].x < frames[b].x;
        return frames[a].maxY() > frames[b].maxY();
    });
    const auto at = std::find(order.begin(), order.end(), from);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    const std::ptrdiff_t index = at == order.end() ? 0 : at - order.begin();
    const std::ptrdiff_t next = ((index + step) % n + n) % n;
    return order[static_cast<std::size_t>(next)];
}

} // namespace TargetGeometry
