// PresentMonitor: a monitor as the desktop has it now: who it is and where (screen space, y up).
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zones/MonitorIdentity.h"

struct PresentMonitor {
    MonitorIdentity identity;
    Rect frame;
    bool operator==(const PresentMonitor&) const = default;
};
