// KeyGrabPlan: what a keyboard mapping change asks of the passive key grabs: which combinations
// keep their grabs untouched, which grabs to take and which to release. Computes, never grabs.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

class KeyGrabPlan {
public:
    // A keycode with the shortcut modifiers it is grabbed with (lock modifiers not included).
    struct Combination {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        auto operator<=>(const Combination&) const = default;
    };
    // One passive grab as the server knows it: the keycode and its exact modifier state.
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        auto operator<=>(const Grab&) const = default;
    };
    // What a combination holds now: the lock variants asked for, and those the server granted.
    struct Held {
        std::vector<std::uint16_t> lockVariants;
        std::vector<std::uint16_t> granted;
    };
    // A new or changed combination: the lock variants to ask the server for, and those whose
    // grab is already in force (granted under the old mapping) and carries over.
    struct Change {
        std::vector<std::uint16_t> toRequest;
        std::vector<std::uint16_t> carriedOver;
        bool operator==(const Change&) const = default;
    };

    // held: every combination grabbed under the old mapping; wanted: every combination the new
    // mapping asks for, with its lock variants.
    static KeyGrabPlan between(const std::map<Combination, Held>& held,
                               const std::map<Combination, std::vector<std::uint16_t>>& wanted);

    // True when the new mapping asks for exactly the grabs asked for before.
    bool touchesNothing() const { return changed.empty() && toRelease.empty(); }

    // Combinations asked for exactly as before: their grabs and states stay as they are.
    std::vector<Combination> unchanged;
    std::map<Combination, Change> changed;
    // Grabs in force that no wanted combination needs; released after the new ones are taken,
    // so that no moment exists in which a shortcut has no grab.
    std::vector<Grab> toRelease;
};
