// ZoneNeighbours: each direction turned into one axis (along) and the other (across), so one
// search serves all four.
#include "logic/zones/ZoneNeighbours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// In fractions of the frame. Sums of sizes carry rounding: 0.1 + 0.2 comes out slightly above 0.3,
// and without a tolerance a zone starting at 0.3 would not count as beyond one ending there.
constexpr double kLevelTolerance = 1e-6;

struct AxisInterval {
    double low, high;
    double middle() const { return (low + high) / 2; }
};

// The source and a candidate, seen along the direction: `low` is nearer to the direction's
// start, so "beyond" always means larger values.
struct ProjectedRect {
    AxisInterval along;
    AxisInterval across;
};

// Left and up negate the interval and swap its ends, so `low` stays the smaller: going left, a
// zone from 0.2 to 0.5 becomes -0.5 to -0.2. Down needs no negation because y grows downwards.
ProjectedRect projectAlong(const Rect& r, ZoneDirection direction) {
    const AxisInterval horizontal{r.x, r.maxX()}, vertical{r.y, r.maxY()};
    switch (direction) {
    case ZoneDirection::right:
        return {horizontal, vertical};
    case ZoneDirection::left:
        return {{-horizontal.high, -horizontal.low}, vertical};
    case ZoneDirection::down:
        return {vertical, horizontal};
    case ZoneDirection::up:
        return {{-vertical.high, -vertical.low}, horizontal};
    }
    return {horizontal, vertical};
}

bool isLevel(const AxisInterval& candidate, const AxisInterval& source) {
    // A point has no extent to share, so it is tested for containment instead. The half-open test
    // gives a point on a shared edge to one of the two zones, not both.
    if (source.high - source.low <= kLevelTolerance)
        return candidate.low <= source.low && source.low < candidate.high;
    // The shared stretch must exceed the tolerance. Zones that touch only at a corner, such as 0
    // to 0.5 and 0.5 to 1 across, are not level.
    return candidate.low < source.high - kLevelTolerance &&
           source.low < candidate.high - kLevelTolerance;
}

std::optional<std::size_t> nearestInDirection(const std::vector<Rect>& zones, const Rect& source,
                                              std::optional<std::size_t> exclude,
                                              ZoneDirection direction) {
    const ProjectedRect from = projectAlong(source, direction);
    struct Best {
        std::optional<std::size_t> zone;
        double distance = std::numeric_limits<double>::infinity();
        double offset = std::numeric_limits<double>::infinity();
        void consider(std::size_t index, double d, double o) {
            // The nearer zone wins; distances within the tolerance count as equal and the
            // better-centred zone wins. A full tie keeps the lower index. The infinite start lets
            // the first candidate in.
            if (d < distance - kLevelTolerance ||
                (std::abs(d - distance) <= kLevelTolerance && o < offset)) {
                zone = index;
                distance = d;
                offset = o;
            }
        }
    };
    // In order of preference: beyond the edge and level; beyond the edge; level with the centre
    // beyond (zones of a canvas that overlap the source).
    Best beyondLevel, beyond, centreBeyond;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (exclude && *exclude == i)
            continue;
        const ProjectedRect to = projectAlong(zones[i], direction);
        const double offset = std::abs(to.across.middle() - from.across.middle());
        if (to.along.low >= from.along.high - kLevelTolerance) {
            // Going right from a zone ending at 0.5, a zone starting at 0.5 has gap 0 and one
            // starting at 0.75 has gap 0.25. Rounding can make the gap slightly negative.
            const double gap = to.along.low - from.along.high;
            (isLevel(to.across, from.across) ? beyondLevel : beyond).consider(i, gap, offset);
        } else if (to.along.middle() > from.along.middle() + kLevelTolerance &&
                   isLevel(to.across, from.across)) {
            // These zones start before the source ends, so centres are measured instead of edges:
            // from 0 to 0.6 against 0.4 to 1, the distance is 0.7 - 0.3 = 0.4.
            centreBeyond.consider(i, to.along.middle() - from.along.middle(), offset);
        }
    }
    // The order outranks distance: a far zone level with the source beats a near one that is not.
    for (const Best* best : {&beyondLevel, &beyond, &centreBeyond})
        if (best->zone)
            return best->zone;
    return std::nullopt;
}

} // namespace

namespace ZoneNeighbours {

std::optional<ZoneDirection> directionNamed(std::string_view name) {
    if (name == "left")
        return ZoneDirection::left;
    if (name == "right")
        return ZoneDirection::right;
    if (name == "up" || name == "above")
        return ZoneDirection::up;
    if (name == "down" || name == "below")
        return ZoneDirection::down;
    return std::nullopt;
}

std::optional<std::size_t> fromZone(const std::vector<Rect>& zones, std::size_t from,
                                    ZoneDirection direction) {
    if (from >= zones.size())
        return std::nullopt;
    return nearestInDirection(zones, zones[from], from, direction);
}

// The point becomes a rectangle of no size and nothing is excluded, so the zone holding it can be
// chosen. From x 0.6 in a last column spanning 0.5 to 1, right finds that same column, as its
// centre is at 0.75.
std::optional<std::size_t> fromPoint(const std::vector<Rect>& zones, Point point,
                                     ZoneDirection direction) {
    return nearestInDirection(zones, Rect{point.x, point.y, 0, 0}, std::nullopt, direction);
}

} // namespace ZoneNeighbours
