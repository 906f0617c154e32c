// ZoneMemory: which zone (or span of zones) each window Paneforge put there is on, so that when
// its monitor returns or the monitor's visible frame changes (a panel moved, a new resolution or
// scale) the window can be put back. Decides which windows go where; moves none.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/ports/WindowSystem.h"
#include "logic/zones/MonitorIdentity.h"

#include <optional>
#include <string>
#include <vector>

class ZoneMemory {
public:
    struct Placement {
        MonitorIdentity monitor;
        std::string layout;
        // The zones (from 0) it covers: one, or the zones of a span.
        std::vector<std::size_t> zones;
        // What they cover together, in fractions of the visible frame (y down).
        Rect fraction;
        // The frame the window took, read back; a frame it no longer has means someone else
        // moved it.
        Rect frame;
    };
    struct Resnap {
        WindowPtr window;
        Rect frame;
    };

    // Paneforge put the window on a zone; replaces what was remembered of it.
    void placed(const WindowPtr& window, Placement placement);
    // The window has this frame because of a request of ours (read back after a re-snap).
    void settled(const WindowRef& window, const Rect& frame);
    // Moved or resized by the user, restored, or placed on a target: no longer on a zone. Not
    // for the moves the desktop makes when a monitor goes away: those are what re-snapping
    // undoes, and resnap() tells them apart by where the window is.
    void left(const WindowRef& window);
    void forget(const WindowRef& window);

    std::optional<Placement> placement(const WindowRef& window) const;

    // The windows to put back on the monitor, with their frames on its visible frame now: those
    // placed on it with the layout it still has, that still exist, and that still have the frame
    // Paneforge gave them or are no longer on the monitor (the desktop moved them away when the
    // monitor went). Windows already at their frame are left out.
    std::vector<Resnap> resnap(const MonitorIdentity& monitor, const std::string& layout,
                               const Rect& visibleFrame, double gap) const;

    // The monitor came back or its visible frame changed: the desktop may still move its
    // windows back by itself, to about where they were (mutter does, a pixel off). The first such
    // move of each window placed on it is answered by movedByDesktop.
    void monitorChanged(const MonitorIdentity& monitor);
    // A window moved by someone else with no drag, at the frame it has now: when it was on a zone
    // of a monitor that changed since and this is its first move after, the frame of its zone on
    // the visible frame now, unless it is there already. Once per window and change.
    std::optional<Rect> movedByDesktop(const WindowRef& window, const Rect& now,
                                       const std::string& layout, const Rect& visibleFrame,
                                       double gap);
    // Whether a window waits for the desktop's move after a monitor change (cheap; checked
    // before asking the pointer anything).
    bool awaitsDesktopMove(const WindowRef& window) const;

    std::size_t size() const { return m_records.size(); }

private:
    struct Record {
        WindowPtr window;
        Placement placement;
        bool awaitsDesktopMove = false;
    };
    std::vector<Record> m_records;
};
