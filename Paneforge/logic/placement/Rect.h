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

    bool operator==(const Rect&) const = default;

    // "(x, y, width, height)" with shortest round-trip numbers, for traces.
    std::string description() const;
};
