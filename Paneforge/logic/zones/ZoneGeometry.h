// ZoneGeometry: zones from fractions of a visible frame to frames in window space (y up, as the
// visible frames the window system gives) and back, with the gap rule of the targets. Pure
// arithmetic; nothing rounds here.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zones/ZoneLayout.h"

#include <optional>
#include <vector>

namespace ZoneGeometry {

// The area a fraction covers on the visible frame, without a gap: what the drag looks up.
Rect area(const Rect& fraction, const Rect& visibleFrame);
// The frame a window gets on that area: the whole gap at the visible frame's edges, half of it
// between zones.
Rect frame(const Rect& fraction, const Rect& visibleFrame, double gap);
std::vector<Rect> frames(const ZoneLayout& layout, const Rect& visibleFrame, double gap);

// A point of window space as a fraction of the visible frame (top-left origin, y down).
Point fractionOf(Point point, const Rect& visibleFrame);

// The zone (from 0) a window with this frame is on: the one whose frame it has, within
// `tolerance` pixels on every edge (the window manager may round or add a border). None when it
// is on none.
std::optional<std::size_t> zoneWithFrame(const ZoneLayout& layout, const Rect& visibleFrame,
                                         double gap, const Rect& windowFrame, double tolerance = 2);

// The smallest rectangle containing both.
Rect unite(const Rect& a, const Rect& b);

} // namespace ZoneGeometry
