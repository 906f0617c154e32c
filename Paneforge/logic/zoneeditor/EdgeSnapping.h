// EdgeSnapping: pulls an edge or a line onto the nearest of some positions when it comes within a
// distance; 1-D, in fractions of the frame.
#pragma once

#include <optional>
#include <vector>

namespace EdgeSnapping {

// The candidate nearest to `value` within `distance`; on a tie the earlier candidate.
std::optional<double> nearest(double value, const std::vector<double>& candidates, double distance);
// The shift that brings the nearer of two edges (a zone's low and high edge, moved together)
// onto a candidate within `distance`; 0 when none is that near.
double shiftOnto(double low, double high, const std::vector<double>& candidates, double distance);
// Multiples of 1/parts strictly inside the frame.
std::vector<double> divisions(int parts);

} // namespace EdgeSnapping
