// KeyGrabPlan: set differences of passive grabs, combination by combination.
#include "logic/desktoprules/KeyGrabPlan.h"

#include <algorithm>
#include <set>

namespace {

KeyGrabPlan::Grab grabOf(const KeyGrabPlan::Combination& combination, std::uint16_t lock) {
    return {combination.keycode, static_cast<std::uint16_t>(combination.modifiers | lock)};
}

} // namespace

KeyGrabPlan KeyGrabPlan::between(const std::map<Combination, Held>& held,
                                 const std::map<Combination, std::vector<std::uint16_t>>& wanted) {
    KeyGrabPlan plan;
    // Every grab in force now, and every grab the new mapping keeps or asks for.
    std::set<Grab> inForce;
    for (const auto& [combination, record] : held)
        for (std::uint16_t lock : record.granted)
            inForce.insert(grabOf(combination, lock));
    std::set<Grab> stillWanted;

    for (const auto& [combination, variants] : wanted) {
        for (std::uint16_t lock : variants)
            stillWanted.insert(grabOf(combination, lock));
        auto old = held.find(combination);
        if (old != held.end() && old->second.lockVariants == variants) {
            plan.unchanged.push_back(combination);
            continue;
        }
        Change change;
        for (std::uint16_t lock : variants) {
            if (inForce.count(grabOf(combination, lock)))
                change.carriedOver.push_back(lock);
            else
                change.toRequest.push_back(lock);
        }
        plan.changed.emplace(combination, std::move(change));
    }
    // A grab kept by an unchanged combination is wanted by it; one no combination wants goes.
    std::set_difference(inForce.begin(), inForce.end(), stillWanted.begin(), stillWanted.end(),
                        std::back_inserter(plan.toRelease));
    return plan;
}
