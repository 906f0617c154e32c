// CanvasEdit: moving and resizing with snapping, bounded by the frame.
#include "logic/zoneeditor/CanvasEdit.h"

#include "logic/zoneeditor/EdgeSnapping.h"
#include "logic/zones/ZoneLayout.h"

#include <algorithm>
#include <utility>

namespace {

// A span [low, high) of one axis pulled inside 0..1 and up to `minimum`, keeping its position
// where it can.
std::pair<double, double> fitted(double low, double high, double minimum) {
    // The size is settled first because the limit for the start depends on it. A span 0.95 to 1.25
    // with minimum 0.1 keeps its size of 0.3 and starts at 0.7, ending on the frame. A reversed
    // span has a negative size and so gets the minimum. The minimum itself must not exceed 1, or
    // the clamp's bounds would cross.
    const double size = std::clamp(high - low, minimum, 1.0);
    const double start = std::clamp(low, 0.0, 1 - size);
    return {start, start + size};
}

// One dragged edge of a span: to `value`, snapped when `snap` is not negative, then stopped by the
// frame and by the far edge less the minimum.
double draggedEdge(double value, bool isLow, double farEdge, double minimum,
                   const std::vector<double>& candidates, double snap) {
    // Snapping comes before the clamp, so a candidate beyond the permitted range cannot pull the
    // edge out of it.
    if (snap >= 0)
        value = EdgeSnapping::nearest(value, candidates, snap).value_or(value);
    // The inner max and min keep the clamp's bounds in order when the far edge is closer to the
    // frame than the minimum. With the far edge at 0.03 and a minimum of 0.05, the low edge's
    // limit would be -0.02; it becomes 0 instead, and the zone stays smaller than the minimum.
    return isLow ? std::clamp(value, 0.0, std::max(0.0, farEdge - minimum))
                 : std::clamp(value, std::min(1.0, farEdge + minimum), 1.0);
}

} // namespace

// Collects what an edge may snap to: the frame's 0 and 1 first, then both edges of the other
// zones, as x positions when `vertical` is set and y positions otherwise. The zone itself is left
// out, as its own old edges would otherwise hold it in place during a drag.
std::vector<double> CanvasEdit::edgesBesides(std::size_t zone, bool vertical) const {
    std::vector<double> edges{0, 1};
    for (std::size_t other = 0; other < m_zones.size(); ++other) {
        if (other == zone)
            continue;
        const Rect& r = m_zones[other];
        edges.insert(edges.end(), vertical ? std::initializer_list<double>{r.x, r.maxX()}
                                           : std::initializer_list<double>{r.y, r.maxY()});
    }
    return edges;
}

EditOutcome CanvasEdit::add(Rect zone, FractionSize minimum) {
    if (m_zones.size() >= ZoneLayout::kMaxZones)
        return EditRefusal::tooManyZones;
    const auto [left, right] = fitted(zone.x, zone.maxX(), minimum.width);
    const auto [top, bottom] = fitted(zone.y, zone.maxY(), minimum.height);
    m_zones.push_back(Rect{left, top, right - left, bottom - top});
    return {};
}

EditOutcome CanvasEdit::remove(std::size_t zone) {
    // A canvas keeps at least one zone. After a removal the later zones move down one index, so
    // their numbers change and indexes held by a caller no longer fit. The index is not checked
    // here.
    if (m_zones.size() < 2)
        return EditRefusal::lastZone;
    m_zones.erase(m_zones.begin() + static_cast<std::ptrdiff_t>(zone));
    return {};
}

void CanvasEdit::move(std::size_t zone, Point topLeft, std::optional<FractionSize> snap) {
    Rect& r = m_zones[zone];
    double x = topLeft.x, y = topLeft.y;
    // Each axis snaps on its own, and both edges are offered so that either the near or the far
    // side can land on a candidate while the size stays the same.
    if (snap) {
        x += EdgeSnapping::shiftOnto(x, x + r.width, edgesBesides(zone, true), snap->width);
        y += EdgeSnapping::shiftOnto(y, y + r.height, edgesBesides(zone, false), snap->height);
    }
    // Clamped last, so neither the pointer nor a snap can push the zone out of the frame. A zone
    // 0.3 wide starts at 0.7 at most.
    r.x = std::clamp(x, 0.0, 1 - r.width);
    r.y = std::clamp(y, 0.0, 1 - r.height);
}

void CanvasEdit::resize(std::size_t zone, ZoneEdges edges, Point to, FractionSize minimum,
                        std::optional<FractionSize> snap) {
    Rect& r = m_zones[zone];
    double left = r.x, right = r.maxX(), top = r.y, bottom = r.maxY();
    const auto vertical = edgesBesides(zone, true), horizontal = edgesBesides(zone, false);
    // A negative distance tells draggedEdge not to snap; 0 would still accept an exact match.
    const double snapX = snap ? snap->width : -1, snapY = snap ? snap->height : -1;
    // One edge per axis moves while the opposite one stays put and sets the limit. If both are
    // flagged, left wins over right and top over bottom.
    if (edges.left)
        left = draggedEdge(to.x, true, right, minimum.width, vertical, snapX);
    else if (edges.right)
        right = draggedEdge(to.x, false, left, minimum.width, vertical, snapX);
    if (edges.top)
        top = draggedEdge(to.y, true, bottom, minimum.height, horizontal, snapY);
    else if (edges.bottom)
        bottom = draggedEdge(to.y, false, top, minimum.height, horizontal, snapY);
    r = Rect{left, top, right - left, bottom - top};
}

void CanvasEdit::set(std::size_t zone, Rect area, FractionSize minimum) {
    const auto [left, right] = fitted(area.x, area.maxX(), minimum.width);
    const auto [top, bottom] = fitted(area.y, area.maxY(), minimum.height);
    m_zones[zone] = Rect{left, top, right - left, bottom - top};
}

// A zone's number is its place in the list, so exchanging the rectangles exchanges the numbers.
void CanvasEdit::swapNumbers(std::size_t a, std::size_t b) {
    std::swap(m_zones[a], m_zones[b]);
}
