// Rect: the few computations that need more than one line.
#include "logic/placement/Rect.h"

#include <algorithm>
#include <charconv>

namespace {
std::string shortestNumber(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}
} // namespace

double Rect::intersectionArea(const Rect& other) const {
    const double w = std::min(maxX(), other.maxX()) - std::max(x, other.x);
    const double h = std::min(maxY(), other.maxY()) - std::max(y, other.y);
    return (w > 0 && h > 0) ? w * h : 0.0;
}

std::string Rect::description() const {
    return "(" + shortestNumber(x) + ", " + shortestNumber(y) + ", " + shortestNumber(width) +
           ", " + shortestNumber(height) + ")";
}
