#include "logic/placement/DragGrip.h"

#include <cmath>

void DragGrip::read(Point pointer, const Rect& frame) {
    if (m_grip || !frame.containsHalfOpen(pointer))
        return;
    m_grip = Point{pointer.x - frame.x, pointer.y - frame.y};
}

std::optional<Point> DragGrip::pointerOn(const Rect& frame) const {
    if (!m_grip)
        return std::nullopt;
    return Point{frame.x + m_grip->x, frame.y + m_grip->y};
}

Rect DragGrip::reach(Point estimate) {
    return Rect{estimate.x - kHoldBack, estimate.y - kHoldBack, 2 * kHoldBack, 2 * kHoldBack};
}

bool DragGrip::mayBeHeldBack(const Rect& frame, const Rect& area) {
    const auto near = [](double edge, double low, double high) {
        return std::abs(edge - low) < kHoldBack || std::abs(edge - high) < kHoldBack;
    };
    return near(frame.x, area.x, area.maxX()) || near(frame.maxX(), area.x, area.maxX()) ||
           near(frame.y, area.y, area.maxY()) || near(frame.maxY(), area.y, area.maxY());
}
