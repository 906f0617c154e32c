// ZoneLookup: which zone of which monitor is under the pointer, asked on every pointer motion of
// a drag. Built once per drag (or when a monitor or layout changes) from each monitor's visible
// frame and zones; a lookup allocates nothing. Window space, y up.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zones/ZoneHit.h"

#include <optional>
#include <vector>

class ZoneLookup {
public:
    struct Monitor {
        Rect visibleFrame;
        // Fractions, as the layout holds them; empty for a monitor whose layout is Classic.
        std::vector<Rect> zones;
    };

    explicit ZoneLookup(const std::vector<Monitor>& monitors);

    // The zone containing the point (lower edges inside, upper edges outside). Where zones
    // overlap, the one whose centre is nearest; on a tie, the lower number.
    std::optional<ZoneHit> zoneAt(Point point) const;
    // Whether points within `reach` of the point may get another answer: an edge of a zone or of
    // a visible frame runs near, or overlapping zones both hold it (the nearest centre then
    // decides, along a line that is no edge).
    bool hasEdgeNear(Point point, Point reach) const;
    // The zone's area in window space, without the gap.
    const Rect& area(ZoneHit hit) const;
    std::size_t monitorCount() const { return m_monitors.size(); }

private:
    struct Area {
        Rect rect;
        Point centre;
    };
    struct MonitorAreas {
        Rect bounds;
        std::vector<Area> zones;
        bool overlapping = false;
    };
    std::vector<MonitorAreas> m_monitors;
};
