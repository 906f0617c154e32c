// DragPointer: the offset comes from readings only; frames alone never move it.
#include "logic/placement/DragPointer.h"

#include <algorithm>
#include <cmath>

namespace {
double stepBetween(const Rect& from, const Rect& to) {
    return std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
}
} // namespace

void DragPointer::start(const Rect& frame) {
    m_offset.reset();
    m_lastFrame = frame;
    m_lastStep = 0;
    m_readingStep = 0;
    m_readingMiss = 0;
}

void DragPointer::read(Point pointer, const Rect& frame, bool alongEdge) {
    if (frame != m_lastFrame) {
        m_lastStep = stepBetween(m_lastFrame, frame);
        m_lastFrame = frame;
    }
    if (alongEdge) {
        m_offset.reset();
        return;
    }
    // Where the pointer turned out to be away from where the last offset put it: readings that
    // trail their frames by more than a step (events queued up) show there.
    m_readingMiss = 0;
    if (m_offset)
        m_readingMiss = std::max(std::abs(pointer.x - frame.x - m_offset->x),
                                 std::abs(pointer.y - frame.y - m_offset->y));
    m_offset = Point{pointer.x - frame.x, pointer.y - frame.y};
    m_readingStep = m_lastStep;
}

std::optional<Point> DragPointer::at(const Rect& frame) {
    m_lastStep = stepBetween(m_lastFrame, frame);
    m_lastFrame = frame;
    if (!m_offset)
        return std::nullopt;
    return Point{frame.x + m_offset->x, frame.y + m_offset->y};
}

Point DragPointer::reach() const {
    const double reach = kPullReach + std::max(m_readingStep, m_readingMiss);
    return {reach, reach};
}

bool DragPointer::freshReadingPays() const {
    return m_offset && m_readingStep > 2 && 2 * m_lastStep < m_readingStep;
}

bool DragPointer::runsAlongEdge(const Rect& frame, const std::vector<Rect>& areas) {
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    for (const Rect& area : areas) {
        for (const double x : {area.x, area.maxX()})
            if (near(frame.x, x) || near(frame.maxX(), x))
                return true;
        for (const double y : {area.y, area.maxY()})
            if (near(frame.y, y) || near(frame.maxY(), y))
                return true;
    }
    return false;
}
