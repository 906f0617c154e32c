// WindowFit: where and how large to ask for a window so that what the user sees lands on a
// target, given the window's size hints (WM_NORMAL_HINTS, ICCCM 4.1.2.3) and decorations. A
// window that cannot take the target's size exactly (a minimum size, resize increments) touches
// the target's edges that lie on the visible frame's edges, leaves any gap on the inner side and
// stays inside the visible frame. Pure arithmetic in root coordinates.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <array>
#include <vector>

// What WM_NORMAL_HINTS allows, in client pixels. Absent fields are 0 (no maximum) or 1 (no
// increment).
struct SizeHints {
    long minWidth = 0, minHeight = 0;
    long maxWidth = 0, maxHeight = 0;
    long baseWidth = 0, baseHeight = 0;
    long widthIncrement = 1, heightIncrement = 1;

    // From the property's 18 cardinals (flags first); a short or absent property gives none.
    static SizeHints fromProperty(const std::vector<long>& values);
    bool operator==(const SizeHints&) const = default;
};

struct WindowFit {
    // The visible frame the window will have.
    RootBox outer;
    // The client size to ask for.
    long clientWidth = 0, clientHeight = 0;
    // Where the window manager's frame goes (north-west gravity: the frame's top-left corner).
    // The anchoring is done here rather than by the request's gravity: managers disagree on the
    // reference point of the other gravities (openbox 3.6 puts the frame at x whatever the
    // gravity of _NET_MOVERESIZE_WINDOW says).
    long x = 0, y = 0;
};

// decorations: the window manager's frame around the client (left, right, top, bottom);
// shadow: client-side shadows inside the client (_GTK_FRAME_EXTENTS), same order.
WindowFit fitWindow(const RootBox& target, const RootBox& visible,
                    const std::array<long, 4>& decorations, const std::array<long, 4>& shadow,
                    const SizeHints& hints);
