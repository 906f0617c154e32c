// ZoneRequest: see the header.
#include "logic/zones/ZoneRequest.h"

#include "logic/zones/ZoneGeometry.h"

#include <charconv>

namespace {

constexpr std::string_view kPrefix = "zone:";

// The names the command line shows; "up" and "down" are read too.
std::string_view directionName(ZoneDirection direction) {
    switch (direction) {
    case ZoneDirection::left:
        return "left";
    case ZoneDirection::right:
        return "right";
    case ZoneDirection::up:
        return "above";
    case ZoneDirection::down:
        return "below";
    }
    return "left";
}

} // namespace

// Direction words are tried first, then a number. A bare "zone:" leaves `rest` empty, and that
// test has to come before front() is called.
std::optional<ZoneRequest> ZoneRequest::parse(std::string_view name) {
    if (!name.starts_with(kPrefix))
        return std::nullopt;
    const std::string_view rest = name.substr(kPrefix.size());
    if (const auto direction = ZoneNeighbours::directionNamed(rest))
        return beside(*direction);
    // Digits only: no sign, no spaces, no leading zero.
    if (rest.empty() || rest.size() > 3 || rest.front() == '0' ||
        rest.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // At most three digits remain, so the value is 999 or less and from_chars can neither fail nor
    // overflow here. With a leading zero refused, it is also at least 1.
    std::size_t zoneNumber = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), zoneNumber);
    // This is the limit for any layout, as none is known yet: 128 passes and 129 does not.
    // zoneOn() later checks the number against the actual layout.
    if (zoneNumber > ZoneLayout::kMaxZones)
        return std::nullopt;
    return number(zoneNumber);
}

std::string ZoneRequest::namesText() {
    return "  zone:N (N from 1), zone:left, zone:right, zone:above, zone:below\n";
}

// Gives a name that parse() reads back; a request for up is written as "zone:above".
std::string ZoneRequest::name() const {
    if (m_direction)
        return std::string(kPrefix) + std::string(directionName(*m_direction));
    return std::string(kPrefix) + std::to_string(m_number);
}

// Returns an index from 0, while requests and messages count from 1. The window's frame matters
// only for a direction.
Expected<std::size_t> ZoneRequest::zoneOn(const ZoneLayout& layout, const Rect& visibleFrame,
                                          double gap, const Rect& windowFrame) const {
    const std::vector<Rect>& zones = layout.zones();
    if (layout.usesTargets() || zones.empty())
        return Error{"the monitor's layout is \"" + layout.name() + "\", which has no zones"};
    if (!m_direction) {
        // On a layout of three zones, zone:3 gives index 2 and zone:4 gives the error.
        if (m_number > zones.size())
            return Error{"the monitor's layout \"" + layout.name() + "\" has zones 1 to " +
                         std::to_string(zones.size())};
        return m_number - 1;
    }
    std::optional<std::size_t> next;
    // A window whose frame matches a zone starts from that zone, which is then left out of the
    // search. Any other window starts from its centre, first turned into fractions because the
    // zones are held that way.
    if (const auto current = ZoneGeometry::zoneWithFrame(layout, visibleFrame, gap, windowFrame))
        next = ZoneNeighbours::fromZone(zones, *current, *m_direction);
    else
        next = ZoneNeighbours::fromPoint(
            zones, ZoneGeometry::fractionOf({windowFrame.midX(), windowFrame.midY()}, visibleFrame),
            *m_direction);
    // The search does not wrap round, so a window already in the last column gets this error for
    // right.
    if (!next)
        return Error{"there is no zone " + std::string(directionName(*m_direction)) +
                     " of the window on the layout \"" + layout.name() + "\""};
    return *next;
}
