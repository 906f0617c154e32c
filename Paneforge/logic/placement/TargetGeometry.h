// TargetGeometry: target frames, the window-space offset, the tile-all grid, and what gaps, size
// cycling, monitor moves and restores do to frames. Pure arithmetic on rectangles; nothing
// rounds here.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/placement/WindowTargetPosition.h"

#include <cstddef>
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

// The largest gap the preferences offer, in pixels.
inline constexpr double kMaxGap = 64;

// A placed frame with a gap: edges on the container's edge move in by the whole gap, inner edges
// by half of it, so two neighbours end up one gap apart. A frame too small for the gap keeps a
// size of at least one point.
Rect withGap(const Rect& frame, const Rect& container, double gap);

// The halves and quarters whose width (left, right, quarters) or height (top, bottom) a repeated
// press cycles.
bool cyclesSize(WindowTargetPosition target);
// The fraction at a step of the cycle: 1/2, 2/3, 1/3, then around again.
double cycleFraction(std::size_t step);
inline constexpr std::size_t kCycleLength = 3;
// A half or quarter with its cycled side at a fraction of the visible frame, kept against the
// edges the target touches; any other target's frame as targetFrame gives it.
Rect targetFrame(WindowTargetPosition target, const Rect& visibleFrame, double fraction);

// A frame moved from one visible frame to another, its position and size kept as fractions.
Rect transferFrame(const Rect& frame, const Rect& fromVisible, const Rect& toVisible);

// The frame a dragged window gets back when it is dropped where no zone applies: the remembered
// size, placed so that the pointer keeps its spot on the title bar: the same fraction of the
// width from the left edge, the same distance below the top edge. Window space, y up.
Rect restoredAround(const Rect& dropped, Point pointer, double width, double height);

// The screen after (step 1) or before (step -1) the one at `from`, in the order of the screens'
// positions (left to right, then top to bottom), wrapping.
std::size_t neighbourScreen(const std::vector<Rect>& screenFrames, std::size_t from, int step);

} // namespace TargetGeometry
