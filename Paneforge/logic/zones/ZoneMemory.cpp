// ZoneMemory: a short list searched by window identity, like the placement memory.
#include "logic/zones/ZoneMemory.h"

#include "logic/zones/ZoneGeometry.h"

#include <algorithm>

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
        // one off the monitor was moved by the desktop when the monitor went away.
        const bool untouched = now == placement.frame;
        const bool movedOff = !visibleFrame.containsHalfOpen(Point{now.midX(), now.midY()});
        if (!untouched && !movedOff)
            continue;
        result.push_back({record.window, frame});
    }
    return result;
}
