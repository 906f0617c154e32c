// ZoneSpan: while Ctrl is held during a drag, the zones the pointer has passed over and the
// smallest rectangle containing them all, in fractions of their monitor's visible frame. A span
// stays on one monitor: passing onto another starts it again there.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zones/ZoneHit.h"

#include <optional>
#include <vector>

class ZoneSpan {
public:
    // Returns whether the span changed (a new zone, or another monitor), so the caller redraws
    // only then.
    bool passOver(ZoneHit hit, const Rect& zoneFraction);
    void clear();

    bool isEmpty() const { return m_zones.empty(); }
    std::optional<std::size_t> monitor() const;
    // The zones passed over, in the order they were first entered.
    const std::vector<std::size_t>& zones() const { return m_zones; }
    const Rect& fraction() const { return m_fraction; }

private:
    std::size_t m_monitor = 0;
    std::vector<std::size_t> m_zones;
    Rect m_fraction;
};
