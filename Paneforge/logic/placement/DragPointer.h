// DragPointer: the pointer during a window manager's move, told by the dragged window's frame. A
// move keeps the pointer where it took hold of the frame, so a reading of the pointer at one frame
// tells where it is at the next ones, and most frame changes need no reading at all.
//
// Two things part frame and pointer. The window manager may hold the window back or pull it (edge
// resistance, snapping, keeping a title bar on a monitor): by a few points between windows, by any
// amount at a monitor's edge. And a reading comes some time after its frame, while the pointer
// moves on: by about the frame's step then, more where events queue up. So the caller reads the
// pointer anew while the frame runs along a monitor's edge, where an answer changes within reach()
// of the derived point, and when freshReadingPays() (the pointer has slowed down since the
// reading).
#pragma once

#include "logic/placement/Rect.h"

#include <optional>
#include <vector>

class DragPointer {
public:
    // How far a window manager pulls a window towards another one's edge, in points: above the
    // 10 to 16 that window managers use by default.
    static constexpr double kPullReach = 20;

    // A drag starts from this frame; it needs a reading first.
    void start(const Rect& frame);
    // The pointer as read while the frame was this one. A reading while the frame runs along an
    // edge gives no offset: the window manager may be holding the window there.
    void read(Point pointer, const Rect& frame, bool alongEdge);
    // The pointer at this frame, or none until the drag's first usable reading.
    std::optional<Point> at(const Rect& frame);
    // How far around a derived point another answer must be ruled out: the pull, and how far the
    // last reading may trail its frame (its step, or how far it was from where the offset before
    // it put the pointer).
    Point reach() const;
    // Whether the frame now moves in much smaller steps than when the pointer was read: a reading
    // now would be closer to its frame.
    bool freshReadingPays() const;

    // Whether one of the frame's edges lies on one of the areas' edges, within a point.
    static bool runsAlongEdge(const Rect& frame, const std::vector<Rect>& areas);

private:
    std::optional<Point> m_offset;
    Rect m_lastFrame;
    double m_lastStep = 0;
    // The step into the frame the offset was read at, and how far that reading was from where
    // the offset before it put the pointer.
    double m_readingStep = 0;
    double m_readingMiss = 0;
};
