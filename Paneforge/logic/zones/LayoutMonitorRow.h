// LayoutMonitorRow: a monitor a layout can be given to: one present now, or an absent one that
// keeps its assignment for its return.
#pragma once

#include "logic/zones/MonitorIdentity.h"

struct LayoutMonitorRow {
    MonitorIdentity identity;
    bool present = true;
};
