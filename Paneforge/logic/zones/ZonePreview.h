// ZonePreview: what a drag over a monitor with a zone layout shows: every zone of that monitor
// faintly with its number, the zones the drop would cover lit, and the frame the window would
// get. In the space OverlayView::showAt uses.
#pragma once

#include "logic/placement/Rect.h"

#include <vector>

struct ZonePreview {
    struct Zone {
        Rect frame;
        int number = 0; // 1-based, as the user counts them
        bool lit = false;
    };
    std::vector<Zone> zones;
    // The window's frame on a drop now: the lit zone, or the span of the lit zones.
    Rect drop;
};
