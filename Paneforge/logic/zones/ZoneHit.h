// ZoneHit: a zone of one monitor, as the drag and the keys name it.
#pragma once

#include <cstddef>

struct ZoneHit {
    std::size_t monitor = 0;
    // From 0, in the layout's numbering.
    std::size_t zone = 0;
    bool operator==(const ZoneHit&) const = default;
};
