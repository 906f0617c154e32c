// KeyGrabPlan: a mapping change touches only the grabs that differ, and takes before it releases.
#include "logic/desktoprules/KeyGrabPlan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Combination = KeyGrabPlan::Combination;
using Grab = KeyGrabPlan::Grab;
using Held = KeyGrabPlan::Held;
using Change = KeyGrabPlan::Change;
using Variants = std::vector<std::uint16_t>;

constexpr std::uint16_t kLock = 0x02, kControl = 0x04, kMod1 = 0x08, kMod2 = 0x10, kMod3 = 0x20,
                        kMod5 = 0x80;
constexpr std::uint8_t kRight = 114, kLeft = 113;
// Ctrl+Alt with Alt on Mod1, as on most keyboards.
const Combination kCtrlAltRight{kRight, kControl | kMod1};
const Combination kCtrlAltLeft{kLeft, kControl | kMod1};
// Caps Lock, and Num Lock on Mod2.
const Variants kUsualLocks{0, kLock, kMod2, kLock | kMod2};

Grab grab(const Combination& combination, std::uint16_t lock) {
    return {combination.keycode, static_cast<std::uint16_t>(combination.modifiers | lock)};
}

struct Case {
    std::string name;
    std::map<Combination, Held> held;
    std::map<Combination, Variants> wanted;
    std::vector<Combination> unchanged;
    std::map<Combination, Change> changed;
    std::vector<Grab> toRelease;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class KeyGrabPlanCases : public testing::TestWithParam<Case> {};

TEST_P(KeyGrabPlanCases, TouchesOnlyWhatDiffers) {
    const Case& c = GetParam();
    const KeyGrabPlan plan = KeyGrabPlan::between(c.held, c.wanted);
    EXPECT_EQ(plan.unchanged, c.unchanged);
    EXPECT_EQ(plan.changed, c.changed);
    EXPECT_EQ(plan.toRelease, c.toRelease);
    EXPECT_EQ(plan.touchesNothing(), c.changed.empty() && c.toRelease.empty());
}

const Combination kCtrlAltRightOnMod3{kRight, kControl | kMod3};

INSTANTIATE_TEST_SUITE_P(
    MappingChanges, KeyGrabPlanCases,
    testing::Values(
        // A key elsewhere remapped, a layout switched, the source keyboard changed: the same
        // grabs are asked for, so none is touched.
        Case{"SameGrabs",
             {{kCtrlAltRight, {kUsualLocks, kUsualLocks}},
              {kCtrlAltLeft, {kUsualLocks, kUsualLocks}}},
             {{kCtrlAltRight, kUsualLocks}, {kCtrlAltLeft, kUsualLocks}},
             {kCtrlAltLeft, kCtrlAltRight},
             {},
             {}},
        // Another program holds the combination: asking again would change nothing.
        Case{"SameGrabsOfARefusedCombination",
             {{kCtrlAltRight, {kUsualLocks, {}}}},
             {{kCtrlAltRight, kUsualLocks}},
             {kCtrlAltRight},
             {},
             {}},
        // Num Lock moved to Mod3: the variants without Num Lock carry over, the others are
        // taken anew, and the Mod2 ones go.
        Case{"NumLockMovedToAnotherModifier",
             {{kCtrlAltRight, {kUsualLocks, kUsualLocks}}},
             {{kCtrlAltRight, {0, kLock, kMod3, kLock | kMod3}}},
             {},
             {{kCtrlAltRight, Change{{kMod3, kLock | kMod3}, {0, kLock}}}},
             {grab(kCtrlAltRight, kMod2), grab(kCtrlAltRight, kLock | kMod2)}},
        // Scroll Lock now on Mod5: every old grab stays, the Scroll Lock variants are added.
        Case{"ALockModifierAdded",
             {{kCtrlAltRight, {kUsualLocks, kUsualLocks}}},
             {{kCtrlAltRight,
               {0, kLock, kMod2, kLock | kMod2, kMod5, kLock | kMod5, kMod2 | kMod5,
                kLock | kMod2 | kMod5}}},
             {},
             {{kCtrlAltRight,
               Change{{kMod5, kLock | kMod5, kMod2 | kMod5, kLock | kMod2 | kMod5}, kUsualLocks}}},
             {}},
        // Alt moved to Mod3: a new combination, taken whole; the old one released whole.
        Case{"AltMovedToAnotherModifier",
             {{kCtrlAltRight, {kUsualLocks, kUsualLocks}}},
             {{kCtrlAltRightOnMod3, kUsualLocks}},
             {},
             {{kCtrlAltRightOnMod3, Change{kUsualLocks, {}}}},
             {grab(kCtrlAltRight, 0), grab(kCtrlAltRight, kLock), grab(kCtrlAltRight, kMod2),
              grab(kCtrlAltRight, kLock | kMod2)}},
        // A refused combination whose variants change is asked for again; it held nothing.
        Case{"ARefusedCombinationWithNewVariants",
             {{kCtrlAltRight, {kUsualLocks, {}}}},
             {{kCtrlAltRight, {0, kLock}}},
             {},
             {{kCtrlAltRight, Change{{0, kLock}, {}}}},
             {}},
        // A shortcut whose modifier no key carries any more: its grabs go.
        Case{"ACombinationNoLongerPossible",
             {{kCtrlAltRight, {kUsualLocks, kUsualLocks}},
              {kCtrlAltLeft, {kUsualLocks, kUsualLocks}}},
             {{kCtrlAltLeft, kUsualLocks}},
             {kCtrlAltLeft},
             {},
             {grab(kCtrlAltRight, 0), grab(kCtrlAltRight, kLock), grab(kCtrlAltRight, kMod2),
              grab(kCtrlAltRight, kLock | kMod2)}},
        // And one possible again.
        Case{"ACombinationPossibleAgain",
             {},
             {{kCtrlAltRight, {0, kLock}}},
             {},
             {{kCtrlAltRight, Change{{0, kLock}, {}}}},
             {}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
