// EdgeSnapping: nearest-candidate search.
#include "logic/zoneeditor/EdgeSnapping.h"

#include <cmath>

namespace EdgeSnapping {

std::optional<double> nearest(double value, const std::vector<double>& candidates,
                              double distance) {
    std::optional<double> best;
    // The distance is inclusive, while the strict comparison with the best so far lets the earlier
    // candidate win a tie.
    for (double candidate : candidates)
        if (std::abs(candidate - value) <= distance &&
            (!best || std::abs(candidate - value) < std::abs(*best - value)))
            best = candidate;
    return best;
}

double shiftOnto(double low, double high, const std::vector<double>& candidates, double distance) {
    const auto toLow = nearest(low, candidates, distance);
    const auto toHigh = nearest(high, candidates, distance);
    // The smaller shift wins, and the low edge on a tie. For edges 0.48 and 0.79, candidates 0.5
    // and 0.8 and distance 0.03, the shifts are 0.02 and 0.01, so the result is 0.01.
    if (toLow && (!toHigh || std::abs(*toLow - low) <= std::abs(*toHigh - high)))
        return *toLow - low;
    return toHigh ? *toHigh - high : 0;
}

std::vector<double> divisions(int parts) {
    std::vector<double> marks;
    // Starts at 1 and stops before `parts` to leave out the frame's edges: 4 gives 0.25, 0.5 and
    // 0.75, and 1 or less gives nothing.
    for (int i = 1; i < parts; ++i)
        marks.push_back(static_cast<double>(i) / parts);
    return marks;
}

} // namespace EdgeSnapping
