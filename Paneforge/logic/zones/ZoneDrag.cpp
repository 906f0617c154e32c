// ZoneDrag: the lookup answers the zone; the span and the flags are the drag's own state.
#include "logic/zones/ZoneDrag.h"

#include "logic/zones/ZoneGeometry.h"

#include <algorithm>

namespace {

// Copies the zones and leaves its argument whole, because the constructor moves the same fractions
// into m_monitors afterwards. The order of the monitors is kept, so an index from the lookup also
// fits m_monitors.
std::vector<ZoneLookup::Monitor> lookupMonitors(const std::vector<ZoneDrag::Monitor>& monitors) {
    std::vector<ZoneLookup::Monitor> result;
    result.reserve(monitors.size());
    for (const ZoneDrag::Monitor& monitor : monitors)
        result.push_back({monitor.visibleFrame, monitor.zones});
    return result;
}

} // namespace

ZoneDrag::ZoneDrag(std::vector<Monitor> monitors, Options options)
    : m_lookup(lookupMonitors(monitors))
    , m_options(options) {
    m_monitors.reserve(monitors.size());
    std::size_t mostZones = 0;
    for (Monitor& monitor : monitors) {
        MonitorZones zones{monitor.frame, monitor.visibleFrame, std::move(monitor.zones), {}};
        zones.frames.reserve(zones.fractions.size());
        for (const Rect& fraction : zones.fractions)
            zones.frames.push_back(
                ZoneGeometry::frame(fraction, zones.visibleFrame, m_options.gap));
        m_hasZones = m_hasZones || !zones.fractions.empty();
        mostZones = std::max(mostZones, zones.fractions.size());
        m_monitors.push_back(std::move(zones));
    }
    // Room for the monitor with the most zones, so that preview() can refill the list during the
    // drag without allocating.
    m_preview.zones.reserve(mostZones);
}

std::optional<std::size_t> ZoneDrag::zonedMonitorAt(Point p) const {
    for (std::size_t m = 0; m < m_monitors.size(); ++m) {
        const Rect& f = m_monitors[m].frame;
        // The half-open test leaves out y == maxY, so the top edge is added by hand; its right
        // end, x == maxX, stays outside.
        const bool inside =
            f.containsHalfOpen(p) || (p.y == f.maxY() && p.x >= f.x && p.x < f.maxX());
        // The first frame holding the point decides. A monitor without zones ends the search with
        // none and is not passed over for a later one.
        if (inside)
            return m_monitors[m].fractions.empty() ? std::nullopt : std::optional(m);
    }
    return std::nullopt;
}

// Works out the new state in locals, updates the span, then compares with the members before
// overwriting them. The result is true only if something visible differs from the previous call.
bool ZoneDrag::follow(Point p, std::optional<DragModifiers> modifiers) {
    const std::optional<std::size_t> monitor = zonedMonitorAt(p);
    const bool showing = monitor && (!modifiers || modifiers->shift || m_options.showOnEveryDrag);
    const bool spanning = showing && modifiers && modifiers->ctrl;
    std::optional<ZoneHit> hit;
    if (showing) {
        hit = m_lookup.zoneAt(p);
        // The lookup may name a zone of another monitor than the one whose frame holds the point.
        // Such a hit is dropped, so m_hit always belongs to m_monitor, which isLit(), drop() and
        // preview() rely on.
        if (hit && hit->monitor != *monitor)
            hit.reset();
    }
    bool spanChanged = false;
    if (spanning) {
        // A span stays on one monitor: onto another, it starts again with its first zone there.
        if (!m_span.isEmpty() && m_span.monitor() != monitor) {
            m_span.clear();
            spanChanged = true;
        }
        // passOver() stands left of the || so that it runs even when the span was just cleared;
        // the other way round, the first zone on the new monitor would be skipped.
        if (hit)
            spanChanged =
                m_span.passOver(*hit, m_monitors[hit->monitor].fractions[hit->zone]) || spanChanged;
    } else if (!m_span.isEmpty()) {
        // Releasing Ctrl, or hiding the zones, ends the span at once; pressing it again starts
        // from the zone then under the pointer.
        m_span.clear();
        spanChanged = true;
    }
    const bool changed = monitor != m_monitor || showing != m_showing || spanning != m_spanning ||
                         hit != m_hit || spanChanged;
    m_monitor = monitor;
    m_showing = showing;
    m_spanning = spanning;
    m_hit = hit;
    // Staleness adds up until preview() is called: a change followed by an unchanged call must
    // still rebuild the preview.
    m_previewStale = m_previewStale || changed;
    return changed;
}

bool ZoneDrag::hasEdgeNear(Point p, Point reach) const {
    for (const MonitorZones& monitor : m_monitors)
        if (monitor.frame.hasEdgeNear(p, reach))
            return true;
    return m_lookup.hasEdgeNear(p, reach);
}

bool ZoneDrag::isLit(std::size_t zone) const {
    if (m_spanning && !m_span.isEmpty()) {
        const std::vector<std::size_t>& zones = m_span.zones();
        return std::find(zones.begin(), zones.end(), zone) != zones.end();
    }
    return m_hit && m_hit->zone == zone;
}

std::optional<ZoneDrag::Drop> ZoneDrag::drop() const {
    if (!m_showing || !m_monitor)
        return std::nullopt;
    const MonitorZones& monitor = m_monitors[*m_monitor];
    // The span comes before the hit and does not need one: with Ctrl held and the pointer between
    // zones, the drop is still the whole span.
    if (m_spanning && !m_span.isEmpty())
        return Drop{*m_monitor, m_span.zones(), m_span.fraction(),
                    ZoneGeometry::frame(m_span.fraction(), monitor.visibleFrame, m_options.gap)};
    if (m_hit)
        return Drop{
            *m_monitor, {m_hit->zone}, monitor.fractions[m_hit->zone], monitor.frames[m_hit->zone]};
    return std::nullopt;
}

const ZonePreview& ZoneDrag::preview() {
    if (!m_previewStale)
        return m_preview;
    // Cleared before the early return below, so an empty preview is also kept until the next
    // change.
    m_previewStale = false;
    m_preview.zones.clear();
    m_preview.drop = Rect{};
    if (!m_monitor)
        return m_preview;
    const MonitorZones& monitor = m_monitors[*m_monitor];
    for (std::size_t z = 0; z < monitor.frames.size(); ++z)
        m_preview.zones.push_back({monitor.frames[z], static_cast<int>(z + 1), isLit(z)});
    if (m_spanning && !m_span.isEmpty())
        m_preview.drop =
            ZoneGeometry::frame(m_span.fraction(), monitor.visibleFrame, m_options.gap);
    else if (m_hit)
        m_preview.drop = monitor.frames[m_hit->zone];
    return m_preview;
}
