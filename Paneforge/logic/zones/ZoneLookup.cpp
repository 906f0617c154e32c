// ZoneLookup: monitor first, then a linear scan of its zones; a monitor has tens of zones, and a
// scan of contiguous rectangles beats any index at that size.
#include "logic/zones/ZoneLookup.h"

#include "logic/zones/ZoneGeometry.h"

#include <cassert>

// Monitors and zones keep the caller's order, and a monitor without zones still gets an entry, so
// the indices in a ZoneHit also fit the list passed in.
ZoneLookup::ZoneLookup(const std::vector<Monitor>& monitors) {
    m_monitors.reserve(monitors.size());
    for (const Monitor& monitor : monitors) {
        MonitorAreas areas;
        areas.bounds = monitor.visibleFrame;
        for (const Rect& fraction : monitor.zones) {
            const Rect rect = ZoneGeometry::area(fraction, monitor.visibleFrame);
            areas.zones.push_back({rect, Point{rect.midX(), rect.midY()}});
        }
        // One overlapping pair settles the flag: the break leaves the inner loop and the outer
        // condition then stops the search.
        for (std::size_t i = 0; i < areas.zones.size() && !areas.overlapping; ++i)
            for (std::size_t j = i + 1; j < areas.zones.size(); ++j)
                if (areas.zones[i].rect.intersectionArea(areas.zones[j].rect) > 0) {
                    areas.overlapping = true;
                    break;
                }
        m_monitors.push_back(std::move(areas));
    }
}

std::optional<ZoneHit> ZoneLookup::zoneAt(Point p) const {
    for (std::size_t m = 0; m < m_monitors.size(); ++m) {
        const MonitorAreas& monitor = m_monitors[m];
        if (!monitor.bounds.containsHalfOpen(p))
            continue;
        std::optional<ZoneHit> best;
        double bestDistance = 0;
        for (std::size_t z = 0; z < monitor.zones.size(); ++z) {
            const Area& area = monitor.zones[z];
            if (!area.rect.containsHalfOpen(p))
                continue;
            // With no overlap at most one zone can hold the point, so the first found is the
            // answer and no distance is needed.
            if (!monitor.overlapping)
                return ZoneHit{m, z};
            const double dx = p.x - area.centre.x, dy = p.y - area.centre.y;
            // The squared distance orders zones just as the true one would: a centre 3 and 4 away
            // gives 25 and beats one 5 and 1 away, at 26.
            const double distance = dx * dx + dy * dy;
            // The strict comparison keeps the earlier zone on a tie, which gives the lower number.
            if (!best || distance < bestDistance) {
                best = ZoneHit{m, z};
                bestDistance = distance;
            }
        }
        // Visible frames do not overlap: the first monitor containing the point is the one.
        return best;
    }
    return std::nullopt;
}

// Every monitor is examined, without first asking which one holds the point, because the edge of a
// neighbouring frame may be within reach too.
bool ZoneLookup::hasEdgeNear(Point p, Point reach) const {
    for (const MonitorAreas& monitor : m_monitors) {
        if (monitor.bounds.hasEdgeNear(p, reach))
            return true;
        int holding = 0;
        for (const Area& area : monitor.zones) {
            if (area.rect.hasEdgeNear(p, reach))
                return true;
            if (area.rect.containsHalfOpen(p))
                ++holding;
        }
        // The count starts afresh for each monitor. One holding zone gives a steady answer away
        // from edges; from two on, the nearest centre can change inside both.
        if (holding > 1)
            return true;
    }
    return false;
}

// The hit must come from this lookup or one built from the same monitors. The reference is valid
// only as long as the lookup lives.
const Rect& ZoneLookup::area(ZoneHit hit) const {
    assert(hit.monitor < m_monitors.size() && hit.zone < m_monitors[hit.monitor].zones.size());
    return m_monitors[hit.monitor].zones[hit.zone].rect;
}
