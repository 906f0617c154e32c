// ZoneCells: the zones of the zoned monitors as whole-pixel rectangles in root coordinates, so an
// agent inside a compositor can tell by itself when the pointer enters another zone. For every
// integer pointer position the first cell containing it names the zone the drag's own lookup
// (ZoneLookup) gives there, overlapping zones included; a pixel in no cell is in no zone.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/zones/ZoneLookup.h"

#include <cstddef>
#include <vector>

struct ZoneCell {
    RootBox box; // half-open in root pixels
    std::size_t monitor = 0;
    std::size_t zone = 0; // from 0
    bool operator==(const ZoneCell&) const = default;
};

namespace ZoneCells {

// What one zones message may carry in all, the Classic monitors' targets included.
inline constexpr std::size_t kMaxCells = 2048;

// monitors: in screen space, as the drag's lookup is built. A monitor whose cells would take
// more than what is left of `budget`, or too long to find (many zones overlapping along slants,
// each border a staircase of cells), gets even blocks instead, each naming the zone at its
// centre: the agent then reports a move at every block crossed, not only at zone borders.
std::vector<ZoneCell> cells(const RootGeometry& geometry,
                            const std::vector<ZoneLookup::Monitor>& monitors,
                            std::size_t budget = kMaxCells);

} // namespace ZoneCells
