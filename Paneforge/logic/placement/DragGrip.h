// DragGrip: the point of a moving frame the user holds. A window manager moving a window keeps
// that point under the pointer, so between two reads of the pointer it follows from the frame
// alone. The manager may hold the frame back for a while (resistance at a monitor's or a panel's
// edge, snapping to another window's edge); the pointer then parts from the grip by up to that
// resistance, so an estimate is only as good as every point within `kHoldBack` of it.
#pragma once

#include "logic/placement/Rect.h"

#include <optional>

class DragGrip {
public:
    // The farthest a window manager lets the pointer run ahead of the frame it moves, with room
    // to spare: mutter's and marco's resistance at a monitor's edge is 32 px, openbox's 20,
    // xfwm4's and KWin's snapping zones 10.
    static constexpr double kHoldBack = 48;

    // The pointer read with the frame it moves, both in screen space. The first reading with the
    // pointer on the frame becomes the grip; later ones leave it, since a reading taken while the
    // window manager holds the frame back would carry the hold into every later estimate.
    void read(Point pointer, const Rect& frame);
    // A new drag, or a frame of another size (the window manager restored or tiled it mid-drag).
    void forget() { m_grip.reset(); }
    // Where the pointer is when the frame is at `frame`, once a grip is known.
    std::optional<Point> pointerOn(const Rect& frame) const;
    // Every place the pointer may really be when the grip puts it at `estimate`.
    static Rect reach(Point estimate);
    // Whether a window manager may be holding `frame` back at `area` (a monitor or its visible
    // frame): one of the frame's edges is near one of the area's on the same axis. A move that
    // grips the window anywhere (Alt and drag) leaves the pointer far from the edge it holds.
    static bool mayBeHeldBack(const Rect& frame, const Rect& area);

private:
    // The pointer's offset from the frame's origin.
    std::optional<Point> m_grip;
};
