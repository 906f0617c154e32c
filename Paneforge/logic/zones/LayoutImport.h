// LayoutImport: what reading a layout file gave: the layouts that are sound, and one line for
// each one that is not (naming the layout and the fault) or for the file as a whole.
#pragma once

#include "logic/zones/ZoneLayout.h"

#include <string>
#include <vector>

struct LayoutImport {
    std::vector<ZoneLayout> layouts;
    std::vector<std::string> faults;
};
