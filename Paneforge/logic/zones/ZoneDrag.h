// ZoneDrag: where a window dragged over monitors with zone layouts would go: the zone under the
// pointer while the zones show, or the span of the zones passed over while Ctrl is held, and the
// preview of it. Built once per drag; following the pointer allocates nothing except when a span
// takes in a zone it did not cover. Screen space, as the pointer and the preview use.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/ports/PointerLocator.h"
#include "logic/zones/ZoneHit.h"
#include "logic/zones/ZoneLookup.h"
#include "logic/zones/ZonePreview.h"
#include "logic/zones/ZoneSpan.h"

#include <optional>
#include <vector>

class ZoneDrag {
public:
    struct Monitor {
        Rect frame;
        Rect visibleFrame;
        // Fractions of the visible frame in number order; empty for a Classic monitor.
        std::vector<Rect> zones;
    };
    struct Options {
        // Zones show on every drag, not only while Shift is held.
        bool showOnEveryDrag = false;
        double gap = 0;
    };
    // Where a drop now puts the window.
    struct Drop {
        std::size_t monitor = 0;
        // From 0: the zone, or the span's zones in the order they were entered.
        std::vector<std::size_t> zones;
        Rect fraction;
        // The window's frame, with the gap rule.
        Rect frame;
    };

    ZoneDrag(std::vector<Monitor> monitors, Options options);

    // Whether any monitor has zones; a drag over none of them is the targets' alone.
    bool hasZones() const { return m_hasZones; }
    // The monitor whose frame holds the point when it has zones; none over a Classic monitor or
    // outside every monitor. The top edge (y == frame's top) counts as inside.
    std::optional<std::size_t> zonedMonitorAt(Point point) const;

    // Follows the pointer. modifiers: none when the desktop does not tell (the zones show, no
    // span). Returns whether what the preview shows changed: the monitor, whether the zones
    // show, the zone under the pointer, the lit set or Ctrl.
    bool follow(Point point, std::optional<DragModifiers> modifiers);
    // Whether points within `reach` of the point may be on another monitor or zone.
    bool hasEdgeNear(Point point, Point reach) const;

    // Whether the pointer is over a zoned monitor (as of the last follow).
    bool isOverZones() const { return m_monitor.has_value(); }
    bool isShowing() const { return m_showing; }
    std::optional<Drop> drop() const;
    // The preview of the last follow; only meaningful while isShowing().
    const ZonePreview& preview();

private:
    struct MonitorZones {
        Rect frame;
        Rect visibleFrame;
        std::vector<Rect> fractions;
        std::vector<Rect> frames; // with the gap
    };
    bool isLit(std::size_t zone) const;

    std::vector<MonitorZones> m_monitors;
    ZoneLookup m_lookup;
    Options m_options;
    bool m_hasZones = false;

    std::optional<std::size_t> m_monitor;
    bool m_showing = false;
    bool m_spanning = false;
    std::optional<ZoneHit> m_hit;
    ZoneSpan m_span;
    ZonePreview m_preview;
    bool m_previewStale = true;
};
