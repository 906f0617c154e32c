// PlacementMemory: per window, the frame to restore (the one it had before Paneforge placed it,
// or before the latest placement that followed a move or resize by someone else; kept until the
// window closes) and where Paneforge last put it. Restore, size cycling and monitor moves read
// it; it decides nothing and talks to no window system. Frames are in window space.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/ports/WindowSystem.h"

#include <cstddef>
#include <optional>
#include <vector>

class PlacementMemory {
public:
    // Where Paneforge last put a window: on a target (none for tile-all), at a step of the size
    // cycle, and the frame the window took (read back, then followed through our own changes).
    struct Placement {
        std::optional<WindowTargetPosition> target;
        std::size_t sizeStep = 0;
        Rect frame;
    };

    // Keeps the frame as the one to restore, unless the window already has one and still has the
    // frame Paneforge last gave it: a window someone else resized since (or moved, after it was
    // restored or moved freely) comes back to the frame they gave it. A placed window that was
    // only moved keeps the frame it had.
    void rememberBeforePlacing(const WindowPtr& window, const Rect& frameBefore);
    // Paneforge put the window there; replaces any earlier placement.
    void placed(const WindowRef& window, Placement placement);
    // The window now has this frame because of a request of ours (read back, or our own change
    // reported by the window system).
    void settled(const WindowRef& window, const Rect& frame);
    // The window left its placement (restored, or moved freely by Paneforge).
    void unplaced(const WindowRef& window);
    // The window closed.
    void forget(const WindowRef& window);

    std::optional<Rect> frameToRestore(const WindowRef& window) const;
    // The window's placement, while it still has exactly the frame Paneforge gave it.
    std::optional<Placement> placementAt(const WindowRef& window, const Rect& currentFrame) const;

    std::size_t size() const { return m_records.size(); }

private:
    struct Record {
        WindowPtr window;
        Rect frameBefore;
        std::optional<Placement> placement;
        // The frame Paneforge last gave the window, placed or not (a restore, a screen move).
        std::optional<Rect> frameGiven;
    };
    Record* find(const WindowRef& window);
    const Record* find(const WindowRef& window) const;

    std::vector<Record> m_records;
};
