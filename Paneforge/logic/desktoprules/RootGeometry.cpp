// RootGeometry: the coordinate arithmetic between the X root window and Paneforge's spaces.
#include "logic/desktoprules/RootGeometry.h"

#include <algorithm>
#include <cmath>

Strut Strut::fromPartial(const std::vector<long>& values) {
    Strut s;
    if (values.size() < 12)
        return s;
    s.left = values[0];
    s.right = values[1];
    s.top = values[2];
    s.bottom = values[3];
    s.leftStartY = values[4];
    s.leftEndY = values[5];
    s.rightStartY = values[6];
    s.rightEndY = values[7];
    s.topStartX = values[8];
    s.topEndX = values[9];
    s.bottomStartX = values[10];
    s.bottomEndX = values[11];
    return s;
}

Strut Strut::fromFull(const std::vector<long>& values, long rootWidth, long rootHeight) {
    Strut s;
    if (values.size() < 4)
        return s;
    s.left = values[0];
    s.right = values[1];
    s.top = values[2];
    s.bottom = values[3];
    s.leftEndY = s.rightEndY = rootHeight - 1;
    s.topEndX = s.bottomEndX = rootWidth - 1;
    return s;
}

RootGeometry::RootGeometry(std::vector<RootMonitor> monitors, long rootWidth, long rootHeight)
    : m_monitors(std::move(monitors))
    , m_rootWidth(rootWidth)
    , m_rootHeight(rootHeight) {
    if (m_monitors.empty())
        return;
    const RootBox& primary = m_monitors.front().box;
    m_primaryLeft = primary.x;
    m_primaryBottom = primary.y + primary.height;
    m_primaryHeight = primary.height;
    m_highestTop = primary.y;
    for (const RootMonitor& monitor : m_monitors)
        m_highestTop = std::min(m_highestTop, monitor.box.y);
}

Rect RootGeometry::screenFrame(const RootBox& m) const {
    return Rect{static_cast<double>(m.x - m_primaryLeft),
                static_cast<double>(m_primaryBottom - (m.y + m.height)),
                static_cast<double>(m.width), static_cast<double>(m.height)};
}

namespace {
// Whether the inclusive span [start, end] overlaps the half-open [low, low + length).
bool overlaps(long start, long end, long low, long length) {
    return end >= low && start < low + length && end >= start;
}
} // namespace

Rect RootGeometry::visibleFrame(const RootBox& monitor, const std::vector<Strut>& struts) const {
    return screenFrame(visibleBox(monitor, struts));
}

RootBox RootGeometry::visibleBox(const RootBox& m, const std::vector<Strut>& struts) const {
    // A strut is measured from the root's edge, so a panel on an inner monitor edge (the left
    // edge of a right-hand monitor) reserves everything from the root's edge to its own, the
    // neighbouring monitor included. Such a strut belongs to the monitor its inner edge lies on,
    // as window managers read it; one that ends on no monitor still counts wherever it reaches.
    auto endsOnAnother = [&](long edge, bool horizontal, long spanStart, long spanEnd) {
        for (const RootMonitor& other : m_monitors) {
            const RootBox& o = other.box;
            if (o == m)
                continue;
            const bool inside = horizontal ? (edge >= o.x && edge <= o.x + o.width)
                                           : (edge >= o.y && edge <= o.y + o.height);
            const bool spans = horizontal ? overlaps(spanStart, spanEnd, o.y, o.height)
                                          : overlaps(spanStart, spanEnd, o.x, o.width);
            if (inside && spans)
                return true;
        }
        return false;
    };
    long left = 0, right = 0, top = 0, bottom = 0;
    for (const Strut& s : struts) {
        if (s.left > m.x && overlaps(s.leftStartY, s.leftEndY, m.y, m.height) &&
            !(s.left > m.x + m.width && endsOnAnother(s.left, true, s.leftStartY, s.leftEndY)))
            left = std::max(left, s.left - m.x);
        const long rightEdge = m_rootWidth - s.right;
        if (s.right > 0 && rightEdge < m.x + m.width &&
            overlaps(s.rightStartY, s.rightEndY, m.y, m.height) &&
            !(rightEdge < m.x && endsOnAnother(rightEdge, true, s.rightStartY, s.rightEndY)))
            right = std::max(right, m.x + m.width - rightEdge);
        if (s.top > m.y && overlaps(s.topStartX, s.topEndX, m.x, m.width) &&
            !(s.top > m.y + m.height && endsOnAnother(s.top, false, s.topStartX, s.topEndX)))
            top = std::max(top, s.top - m.y);
        const long bottomEdge = m_rootHeight - s.bottom;
        if (s.bottom > 0 && bottomEdge < m.y + m.height &&
            overlaps(s.bottomStartX, s.bottomEndX, m.x, m.width) &&
            !(bottomEdge < m.y && endsOnAnother(bottomEdge, false, s.bottomStartX, s.bottomEndX)))
            bottom = std::max(bottom, m.y + m.height - bottomEdge);
    }
    // A strut that swallows the whole monitor leaves an empty frame, never a negative one.
    const long width = std::max(0L, m.width - std::min(left, m.width) - std::min(right, m.width));
    const long height =
        std::max(0L, m.height - std::min(top, m.height) - std::min(bottom, m.height));
    return RootBox{m.x + std::min(left, m.width), m.y + std::min(top, m.height), width, height};
}

Rect RootGeometry::windowSpaceFromRoot(const RootBox& box) const {
    // Window-space y = screen-space y + (T - primary height), with T the greatest top edge in
    // screen space; in root terms that is measured from the highest monitor top.
    const long offset = (m_primaryBottom - m_highestTop) - m_primaryHeight;
    return Rect{static_cast<double>(box.x - m_primaryLeft),
                static_cast<double>(m_primaryBottom - (box.y + box.height) + offset),
                static_cast<double>(box.width), static_cast<double>(box.height)};
}

RootBox RootGeometry::rootFromWindowSpace(const Rect& rect) const {
    const long offset = (m_primaryBottom - m_highestTop) - m_primaryHeight;
    const long x1 = std::lround(rect.x);
    const long x2 = std::lround(rect.x + rect.width);
    const long y1 = std::lround(rect.y);
    const long y2 = std::lround(rect.y + rect.height);
    // Window-space y grows upward: its top edge y2 is the root's top.
    return RootBox{x1 + m_primaryLeft, m_primaryBottom + offset - y2, x2 - x1, y2 - y1};
}
