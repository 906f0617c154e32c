// DropZoneCells: the drop zones of every screen as whole-pixel rectangles in root coordinates
// (y down), so an agent inside a compositor can tell by itself when the pointer enters another
// zone. For any integer pointer position, the first cell containing it names the same target as
// the window manager's own lookup (screen order, then zone order, first match wins).
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/placement/WindowTargetPosition.h"

#include <vector>

struct DropZoneCell {
    RootBox box; // half-open in root pixels
    WindowTargetPosition target = WindowTargetPosition::unknown;
    std::size_t screenIndex = 0;
};

namespace DropZoneCells {

// The cells of every monitor of the geometry, in lookup order; empty cells are left out.
std::vector<DropZoneCell> cells(const RootGeometry& geometry);

// The target the window manager's lookup gives for a root pixel: the reference the cells are
// built from, and what tests compare them with.
WindowTargetPosition targetAt(const RootGeometry& geometry, long x, long y);

} // namespace DropZoneCells
