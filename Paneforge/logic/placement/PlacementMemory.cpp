// PlacementMemory: a short list searched by window identity; a desktop has tens of windows.
#include "logic/placement/PlacementMemory.h"

#include <algorithm>

PlacementMemory::Record* PlacementMemory::find(const WindowRef& window) {
    for (Record& record : m_records)
        if (record.window->sameWindow(window))
            return &record;
    return nullptr;
}

const PlacementMemory::Record* PlacementMemory::find(const WindowRef& window) const {
    for (const Record& record : m_records)
        if (record.window->sameWindow(window))
            return &record;
    return nullptr;
}

void PlacementMemory::rememberBeforePlacing(const WindowPtr& window, const Rect& frameBefore) {
    if (Record* record = find(*window)) {
        // A placed window that was only moved (dragged from one zone towards another) keeps the
        // frame from before: its size is the zone's, not its own.
        const bool onlyMovedWhilePlaced = record->placement &&
                                          record->placement->frame.width == frameBefore.width &&
                                          record->placement->frame.height == frameBefore.height;
        if (record->frameGiven && *record->frameGiven != frameBefore && !onlyMovedWhilePlaced)
            record->frameBefore = frameBefore;
        return;
    }
    // A window whose close we never heard of (the event lost with a dropped connection) must not
    // keep its record for ever.
    std::erase_if(m_records, [](const Record& record) { return !record.window->isValid(); });
    m_records.push_back({window, frameBefore, std::nullopt, std::nullopt});
}

void PlacementMemory::placed(const WindowRef& window, Placement placement) {
    if (Record* record = find(window)) {
        record->placement = placement;
        record->frameGiven = placement.frame;
    }
}

void PlacementMemory::settled(const WindowRef& window, const Rect& frame) {
    Record* record = find(window);
    if (!record)
        return;
    record->frameGiven = frame;
    if (record->placement)
        record->placement->frame = frame;
}

void PlacementMemory::unplaced(const WindowRef& window) {
    if (Record* record = find(window))
        record->placement.reset();
}

void PlacementMemory::forget(const WindowRef& window) {
    std::erase_if(m_records,
                  [&](const Record& record) { return record.window->sameWindow(window); });
}

std::optional<Rect> PlacementMemory::frameToRestore(const WindowRef& window) const {
    if (const Record* record = find(window))
        return record->frameBefore;
    return std::nullopt;
}

std::optional<PlacementMemory::Placement>
PlacementMemory::placementAt(const WindowRef& window, const Rect& currentFrame) const {
    const Record* record = find(window);
    if (!record || !record->placement || record->placement->frame != currentFrame)
        return std::nullopt;
    return record->placement;
}
