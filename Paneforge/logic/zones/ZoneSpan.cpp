// ZoneSpan: a short list; a span covers a handful of zones.
#include "logic/zones/ZoneSpan.h"

#include "logic/zones/ZoneGeometry.h"

#include <algorithm>

bool ZoneSpan::passOver(ZoneHit hit, const Rect& zoneFraction) {
    // Zone numbers can repeat across monitors, so the old list goes before the duplicate check;
    // otherwise zone 2 here could pass for zone 2 there.
    if (!m_zones.empty() && hit.monitor != m_monitor)
        clear();
    if (std::find(m_zones.begin(), m_zones.end(), hit.zone) != m_zones.end())
        return false;
    m_fraction = m_zones.empty() ? zoneFraction : ZoneGeometry::unite(m_fraction, zoneFraction);
    m_monitor = hit.monitor;
    m_zones.push_back(hit.zone);
    return true;
}

void ZoneSpan::clear() {
    m_zones.clear();
    m_fraction = Rect{};
}

std::optional<std::size_t> ZoneSpan::monitor() const {
    if (m_zones.empty())
        return std::nullopt;
    // clear() leaves m_monitor as it was, so only the empty list tells that there is none.
    return m_monitor;
}
