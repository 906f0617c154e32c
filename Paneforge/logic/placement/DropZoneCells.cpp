// DropZoneCells: each cell is found from the exact per-pixel rule, not from a second formula, so
// rounding at zone edges can never make the cells and the window manager disagree.
#include "logic/placement/DropZoneCells.h"

#include "logic/placement/DropZones.h"

#include <cmath>
#include <functional>

namespace {

// Whether a screen takes part in the lookup for this point: inside it (half-open), or on its
// top edge whatever x is.
bool qualifies(const Rect& frame, Point p) {
    return frame.containsHalfOpen(p) || p.y == frame.maxY();
}

bool inZone(const Rect& frame, const Rect& zone, Point p) {
    if (!qualifies(frame, p))
        return false;
    const Point percent{(p.x - frame.x) / frame.width * 100, (p.y - frame.y) / frame.height * 100};
    return zone.containsHalfOpen(percent);
}

// The half-open integer interval where pred holds, searched from a guess; pred holds on one
// interval at most. Empty (lo == hi) when it holds nowhere near the guess.
struct Span {
    long lo = 0;
    long hi = 0;
};

// The last integer where pred holds going from `inside` (where it holds) by steps of `direction`.
// Steps double until pred fails, then the gap is halved: an agent's screen may be 2^24 pixels
// wide, and a pixel-by-pixel walk over it at each move's start would stall Paneforge.
long lastHolding(const std::function<bool(long)>& pred, long inside, long direction) {
    long step = 1;
    while (pred(inside + direction * step)) {
        inside += direction * step;
        step *= 2;
    }
    long outside = inside + direction * step;
    while (outside - inside > 1 || inside - outside > 1) {
        const long middle = inside + (outside - inside) / 2;
        (pred(middle) ? inside : outside) = middle;
    }
    return inside;
}

Span integerSpan(const std::function<bool(long)>& pred, double guessLo, double guessHi) {
    const long start = static_cast<long>(std::floor(guessLo)) - 2;
    const long end = static_cast<long>(std::ceil(guessHi)) + 2;
    long lo = start;
    while (lo <= end && !pred(lo))
        ++lo;
    if (lo > end)
        return {};
    return {lastHolding(pred, lo, -1), lastHolding(pred, lo, 1) + 1};
}

} // namespace

namespace DropZoneCells {

std::vector<DropZoneCell> cells(const RootGeometry& geometry) {
    std::vector<DropZoneCell> result;
    const auto& monitors = geometry.monitors();
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const RootBox& box = monitors[index].box;
        if (box.width <= 0 || box.height <= 0)
            continue;
        const Rect frame = geometry.screenFrame(box);
        for (WindowTargetPosition target : TargetPositions::all()) {
            const auto zone = DropZones::zone(target);
            if (!zone)
                continue;
            // Percent x depends on x alone and percent y on y alone, and every zone lies within
            // the screen's width, so a cell is the product of a column span and a row span:
            // each is found along a line through the zone's middle.
            const long middleX = std::lround(box.x + box.width * (zone->x + zone->width / 2) / 100);
            const auto inCell = [&](long x, long y) {
                return inZone(frame, *zone, geometry.screenPointFromRoot(x, y));
            };
            const Span ys = integerSpan([&](long y) { return inCell(middleX, y); },
                                        box.y + box.height * (1 - zone->maxY() / 100),
                                        box.y + box.height * (1 - zone->y / 100));
            if (ys.lo == ys.hi)
                continue;
            const Span xs = integerSpan([&](long x) { return inCell(x, ys.lo); },
                                        box.x + box.width * zone->x / 100,
                                        box.x + box.width * zone->maxX() / 100);
            if (xs.lo == xs.hi)
                continue;
            result.push_back(
                DropZoneCell{RootBox{xs.lo, ys.lo, xs.hi - xs.lo, ys.hi - ys.lo}, target, index});
        }
    }
    return result;
}

WindowTargetPosition targetAt(const RootGeometry& geometry, long x, long y) {
    const Point p = geometry.screenPointFromRoot(x, y);
    for (const RootMonitor& monitor : geometry.monitors()) {
        const Rect frame = geometry.screenFrame(monitor.box);
        if (!qualifies(frame, p))
            continue;
        const Point percent{(p.x - frame.x) / frame.width * 100,
                            (p.y - frame.y) / frame.height * 100};
        const WindowTargetPosition target = DropZones::targetAt(percent);
        if (target != WindowTargetPosition::unknown)
            return target;
    }
    return WindowTargetPosition::unknown;
}

} // namespace DropZoneCells
