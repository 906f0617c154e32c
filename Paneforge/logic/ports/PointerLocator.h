// PointerLocator: where the pointer is now, in screen space, whether its primary button is held,
// and which of the modifiers that shape a drag are held.
#pragma once

#include "logic/placement/Rect.h"

#include <optional>

// The modifiers a drag reads: Shift shows the zones, Ctrl spans them.
struct DragModifiers {
    bool shift = false;
    bool ctrl = false;
    bool operator==(const DragModifiers&) const = default;
};

class PointerLocator {
public:
    virtual ~PointerLocator() = default;
    virtual Point pointerLocation() const = 0;
    // The primary (left) button as the pointer reports it now, also during a window manager's
    // move, which holds the pointer grabbed.
    virtual bool isLeftButtonDown() const = 0;
    // The drag modifiers held now; none where the desktop does not tell (a drag then shows a
    // zoned monitor's zones as if Shift were held, and cannot span).
    virtual std::optional<DragModifiers> dragModifiers() const { return std::nullopt; }
    // Whether each reading asks the display server and waits for its answer: a drag then reads
    // the pointer only where the dragged window's frame cannot tell where it is.
    virtual bool readsByRoundTrip() const { return false; }
    // A drag over zones starts or ends. While it lasts, a locator may follow the modifiers by the
    // server's events, so that dragModifiers() needs no round trip.
    virtual void followModifiers(bool /*on*/) const {}
};
