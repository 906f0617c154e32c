// PointerLocator: where the pointer is now, in screen space, and whether its primary button is
// held.
#pragma once

#include "logic/placement/Rect.h"

class PointerLocator {
public:
    virtual ~PointerLocator() = default;
    virtual Point pointerLocation() const = 0;
    // The primary (left) button as the pointer reports it now, also during a window manager's
    // move, which holds the pointer grabbed.
    virtual bool isLeftButtonDown() const = 0;
};
