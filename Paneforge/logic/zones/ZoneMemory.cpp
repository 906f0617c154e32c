// ZoneMemory: a short list searched by window identity, like the placement memory.
#include "logic/zones/ZoneMemory.h"

#include "logic/zones/ZoneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Each edge within this many pixels.
constexpr double kDesktopRounding = 2;

bool nearlyEqual(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) <= kDesktopRounding && std::abs(a.y - b.y) <= kDesktopRounding &&
           std::abs(a.maxX() - b.maxX()) <= kDesktopRounding &&
           std::abs(a.maxY() - b.maxY()) <= kDesktopRounding;
}

} // namespace

void ZoneMemory::placed(const WindowPtr& window, Placement placement) {
    // A window whose close we never heard of must not keep its record for ever.
    std::erase_if(m_records, [&](const Record& record) {
        return !record.window->isValid() || record.window->sameWindow(*window);
    });
    m_records.push_back({window, std::move(placement)});
}

void ZoneMemory::settled(const WindowRef& window, const Rect& frame) {
    for (Record& record : m_records)
        if (record.window->sameWindow(window))
            record.placement.frame = frame;
}

void ZoneMemory::left(const WindowRef& window) {
    forget(window);
}

void ZoneMemory::forget(const WindowRef& window) {
    std::erase_if(m_records,
                  [&](const Record& record) { return record.window->sameWindow(window); });
}

std::optional<ZoneMemory::Placement> ZoneMemory::placement(const WindowRef& window) const {
    for (const Record& record : m_records)
        if (record.window->sameWindow(window))
            return record.placement;
    return std::nullopt;
}

std::vector<ZoneMemory::Resnap> ZoneMemory::resnap(const MonitorIdentity& monitor,
                                                   const std::string& layout,
                                                   const Rect& visibleFrame, double gap) const {
    std::vector<Resnap> result;
    for (const Record& record : m_records) {
        const Placement& placement = record.placement;
        if (placement.monitor != monitor || placement.layout != layout || !record.window->isValid())
            continue;
        const Rect frame = ZoneGeometry::frame(placement.fraction, visibleFrame, gap);
        const Rect now = record.window->frame();
        if (now == frame)
            continue;
        // A window at another frame still on the monitor was moved there by someone on purpose;
        // one off the monitor was moved by the desktop when the monitor went away. A desktop that
        // puts windows back by itself rounds its own way (mutter: a pixel off): that is not a
        // move anybody meant.
        const bool untouched = nearlyEqual(now, placement.frame);
        const bool movedOff = !visibleFrame.containsHalfOpen(Point{now.midX(), now.midY()});
        if (!untouched && !movedOff)
            continue;
        result.push_back({record.window, frame});
    }
    return result;
}

void ZoneMemory::monitorChanged(const MonitorIdentity& monitor) {
    for (Record& record : m_records)
        if (record.placement.monitor == monitor)
            record.awaitsDesktopMove = true;
}

bool ZoneMemory::awaitsDesktopMove(const WindowRef& window) const {
    return std::any_of(m_records.begin(), m_records.end(), [&](const Record& record) {
        return record.awaitsDesktopMove && record.window->sameWindow(window);
    });
}

std::optional<Rect> ZoneMemory::movedByDesktop(const WindowRef& window, const Rect& now,
                                               const std::string& layout, const Rect& visibleFrame,
                                               double gap) {
    for (Record& record : m_records) {
        if (!record.awaitsDesktopMove || !record.window->sameWindow(window))
            continue;
        record.awaitsDesktopMove = false;
        if (record.placement.layout != layout)
            return std::nullopt;
        const Rect frame = ZoneGeometry::frame(record.placement.fraction, visibleFrame, gap);
        if (now == frame)
            return std::nullopt;
        return frame;
    }
    return std::nullopt;
}
