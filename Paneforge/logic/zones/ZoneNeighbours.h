// ZoneNeighbours: the zone on the left, right, above or below a zone or a point, for the keys
// that move a window to the next zone over. Fractions of the visible frame, y down.
#pragma once

#include "logic/placement/Rect.h"

#include <optional>
#include <string_view>
#include <vector>

enum class ZoneDirection { left, right, up, down };

namespace ZoneNeighbours {

// "left", "right", "up" (or "above"), "down" (or "below").
std::optional<ZoneDirection> directionNamed(std::string_view name);

// The nearest zone wholly beyond the zone's edge on that side, preferring zones level with it
// (sharing some of its height for left and right, of its width for up and down); failing that,
// the nearest level zone whose centre is on that side (overlapping zones of a canvas, or the zone
// a point is in when the point is short of its centre). None at the frame's edge.
std::optional<std::size_t> fromZone(const std::vector<Rect>& zones, std::size_t from,
                                    ZoneDirection direction);
// The same from a point that is on no zone (the centre of a window placed freely).
std::optional<std::size_t> fromPoint(const std::vector<Rect>& zones, Point point,
                                     ZoneDirection direction);

} // namespace ZoneNeighbours
