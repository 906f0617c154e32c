// ZoneGeometry: the flip between the layouts' y-down fractions and window space's y-up frames.
#include "logic/zones/ZoneGeometry.h"

#include "logic/placement/TargetGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZoneGeometry {

// Turns y over by measuring from the zone's lower edge. With v.y = 100 and height 800, a zone at y
// 0.25 with height 0.5 has maxY 0.75, so it starts at 100 + 0.25 * 800 = 300 and ends at 700.
Rect area(const Rect& f, const Rect& v) {
    // A zone whose bottom is the frame's bottom (maxY = 1) starts at the frame's y exactly.
    return Rect{v.x + f.x * v.width, v.y + (1 - f.maxY()) * v.height, f.width * v.width,
                f.height * v.height};
}

Rect frame(const Rect& fraction, const Rect& visibleFrame, double gap) {
    return TargetGeometry::withGap(area(fraction, visibleFrame), visibleFrame, gap);
}

std::vector<Rect> frames(const ZoneLayout& layout, const Rect& visibleFrame, double gap) {
    std::vector<Rect> result;
    result.reserve(layout.zones().size());
    for (const Rect& zone : layout.zones())
        result.push_back(frame(zone, visibleFrame, gap));
    return result;
}

Point fractionOf(Point p, const Rect& v) {
    // An empty frame would mean a division by zero below; the origin is returned instead.
    if (v.isEmpty())
        return Point{};
    return Point{(p.x - v.x) / v.width, (v.maxY() - p.y) / v.height};
}

// Compares the four edges, not the width and height, so errors on opposite edges do not add up
// against the tolerance. Where several zones fit, the lowest number wins.
std::optional<std::size_t> zoneWithFrame(const ZoneLayout& layout, const Rect& visibleFrame,
                                         double gap, const Rect& w, double tolerance) {
    const std::vector<Rect> zoneFrames = frames(layout, visibleFrame, gap);
    for (std::size_t i = 0; i < zoneFrames.size(); ++i) {
        const Rect& z = zoneFrames[i];
        if (std::abs(z.x - w.x) <= tolerance && std::abs(z.y - w.y) <= tolerance &&
            std::abs(z.maxX() - w.maxX()) <= tolerance &&
            std::abs(z.maxY() - w.maxY()) <= tolerance)
            return i;
    }
    return std::nullopt;
}

// Works with y up or down alike: top is merely the smaller y, and the opposite edge the larger
// one.
Rect unite(const Rect& a, const Rect& b) {
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return Rect{left, top, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - top};
}

} // namespace ZoneGeometry
