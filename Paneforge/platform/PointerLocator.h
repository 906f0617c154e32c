// PointerLocator: where the pointer is now, in screen space.
#pragma once

#include "core/Rect.h"

class PointerLocator {
public:
    virtual ~PointerLocator() = default;
    virtual Point pointerLocation() const = 0;
};
