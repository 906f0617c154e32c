// MonitorMatch: three passes, each over what the stronger passes left unmatched.
#include "logic/zones/MonitorMatch.h"

#include <algorithm>
#include <functional>

namespace MonitorMatch {

std::vector<std::optional<std::size_t>> match(const std::vector<MonitorIdentity>& remembered,
                                              const std::vector<MonitorIdentity>& present) {
    std::vector<std::optional<std::size_t>> result(present.size());
    // Shared by the three passes: once a remembered monitor is taken, no later present monitor can
    // claim it.
    std::vector<bool> taken(remembered.size(), false);
    using Rule = std::function<bool(const MonitorIdentity& was, const MonitorIdentity& is)>;
    // Greedy in index order: each eligible present monitor without a match takes the first free
    // remembered one the rule accepts. If two equal entries are remembered and two equal monitors
    // are present, 0 goes to 0 and 1 to 1.
    const auto pass = [&](const Rule& rule, const std::function<bool(std::size_t)>& eligible) {
        for (std::size_t p = 0; p < present.size(); ++p) {
            if (result[p] || !eligible(p))
                continue;
            for (std::size_t r = 0; r < remembered.size(); ++r) {
                if (!taken[r] && rule(remembered[r], present[p])) {
                    result[p] = r;
                    taken[r] = true;
                    break;
                }
            }
        }
    };
    const auto everyone = [](std::size_t) { return true; };
    pass([](const MonitorIdentity& was, const MonitorIdentity& is) { return was == is; }, everyone);

    // The count includes the monitor itself, so 1 means that no other present monitor has the same
    // three values. Monitors matched in the first pass count too.
    const auto uniquePanel = [&](std::size_t p) {
        const MonitorIdentity& is = present[p];
        return is.hasSerial() &&
               std::count_if(present.begin(), present.end(), [&](const MonitorIdentity& other) {
                   return other.sameProduct(is) && other.serial == is.serial;
               }) == 1;
    };
    pass([](const MonitorIdentity& was,
            const MonitorIdentity& is) { return was.sameProduct(is) && was.serial == is.serial; },
         uniquePanel);

    pass(
        [](const MonitorIdentity& was, const MonitorIdentity& is) {
            // Two different serials on one connector do not match, even for the same model: that
            // is another panel, which stays unmatched. One missing serial is enough to let the
            // connector decide.
            return was.connector == is.connector && was.sameProduct(is) &&
                   (!was.hasSerial() || !is.hasSerial());
        },
        everyone);
    return result;
}

} // namespace MonitorMatch
