// TargetGeometry: target frames, the window-space offset and the tile-all grid. Pure arithmetic
// on rectangles; nothing rounds here.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/placement/WindowTargetPosition.h"

#include <optional>
#include <vector>

namespace TargetGeometry {

// The 0.33 / 0.66 thirds are the decimal constants, not one and two thirds.
inline constexpr double kThird = 0.33;
inline constexpr double kTwoThirds = 0.66;

// The frame of a region target on a visible frame; an empty rectangle for tileAll and unknown.
Rect targetFrame(WindowTargetPosition target, const Rect& visibleFrame);

// Greatest top edge among the frames minus the height of the first frame whose origin is
// exactly (0, 0); none when there is no frame or no such primary frame.
std::optional<double> windowSpaceOffset(const std::vector<Rect>& screenFrames);

// The rectangle of window k of n in the two-column grid over a screen's full frame, rows
// counted from the top; screen space.
Rect tileCell(const Rect& screenFrame, std::size_t count, std::size_t index);

} // namespace TargetGeometry
