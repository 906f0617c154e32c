// DropZones: where on a screen a drag drops onto which target, in percent of the screen's full
// frame (x from the left, y from the bottom). Tested in declaration order, first match wins.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/placement/WindowTargetPosition.h"

#include <optional>

namespace DropZones {

// The zone of a region target; none for tileAll and unknown.
std::optional<Rect> zone(WindowTargetPosition target);

// The first zone containing the point (half-open), or unknown.
WindowTargetPosition targetAt(Point percent);

// Whether a zone's edge runs within `reach` (in percent) of the point: nearby points may then
// get another target.
bool hasEdgeNear(Point percent, Point reach);

} // namespace DropZones
