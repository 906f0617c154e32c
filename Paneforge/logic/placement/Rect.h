// Rect and Point: double-precision rectangles in points, half-open; nothing here rounds.
#pragma once

#include <string>

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Lower bounds inside, upper bounds outside, so a point on a shared edge belongs to one side.
    bool containsHalfOpen(Point p) const {
        return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY();
    }
    double intersectionArea(const Rect& other) const;
    // Whether an edge runs through the box reaching `reach` either side of p: some of the box
    // inside, some outside. Edges touching the box count, so a point on either side of the
    // answer is never taken for one well inside.
    bool hasEdgeNear(Point p, Point reach) const {
        const bool apart = p.x + reach.x < x || p.x - reach.x > maxX() || p.y + reach.y < y ||
                           p.y - reach.y > maxY();
        const bool within = p.x - reach.x > x && p.x + reach.x < maxX() && p.y - reach.y > y &&
                            p.y + reach.y < maxY();
        return !apart && !within;
    }

    bool operator==(const Rect&) const = default;

    // "(x, y, width, height)" with shortest round-trip numbers, for traces.
    std::string description() const;
};
