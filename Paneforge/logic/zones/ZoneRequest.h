// ZoneRequest: "put the window on zone N" or "on the zone next to the one it is on", as a key or
// the command line asks it, by its name ("zone:3", "zone:left", "zone:above"), and the zone it
// means on a monitor's layout for a window where it is now.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/support/Expected.h"
#include "logic/zones/ZoneLayout.h"
#include "logic/zones/ZoneNeighbours.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class ZoneRequest {
public:
    static ZoneRequest number(std::size_t zoneNumber) { return ZoneRequest(zoneNumber, {}); }
    static ZoneRequest beside(ZoneDirection direction) { return ZoneRequest(0, direction); }
    // "zone:N" (N from 1 to the most zones a layout has) or "zone:left", "zone:right",
    // "zone:above", "zone:below" ("up" and "down" too); none for anything else.
    static std::optional<ZoneRequest> parse(std::string_view name);
    // The names a message lists.
    static std::string namesText();

    std::string name() const;

    // The zone (from 0) on the layout: zone N, or the zone beside the one the window is on (or,
    // on none, beside where its centre is). Frames are in the visible frame's space; an error
    // says why there is none (Classic has no zones, the layout has fewer, the frame's edge).
    Expected<std::size_t> zoneOn(const ZoneLayout& layout, const Rect& visibleFrame, double gap,
                                 const Rect& windowFrame) const;

    bool operator==(const ZoneRequest&) const = default;

private:
    ZoneRequest(std::size_t zoneNumber, std::optional<ZoneDirection> direction)
        : m_number(zoneNumber)
        , m_direction(direction) {}

    // From 1; 0 when the request names a direction.
    std::size_t m_number;
    std::optional<ZoneDirection> m_direction;
};
