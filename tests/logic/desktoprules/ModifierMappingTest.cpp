// ModifierMapping: modifiers and locks found from the modifier map, and the lock variants.
#include "logic/desktoprules/ModifierMapping.h"
#include "logic/shortcuts/Shortcut.h"

#include <gtest/gtest.h>

#include <algorithm>

using M = ModifierMapping;
using Keysyms = std::array<std::vector<std::uint32_t>, 8>;

namespace {

// The map of a default Xorg/Xvfb server: Mod1 Alt+Meta, Mod2 Num Lock, Mod4 Super+Hyper.
Keysyms standardMap() {
    // The index is the X modifier bit: map[3] stands for 1 << 3, which is Mod1. Index 5 stays
    // empty, so tests can move a key there.
    Keysyms map;
    map[0] = {M::kShiftL, M::kShiftR};
    map[1] = {M::kCapsLock};
    map[2] = {M::kControlL, M::kControlR};
    map[3] = {M::kAltL, M::kMetaL, M::kAltR};
    map[4] = {M::kNumLock};
    map[6] = {M::kSuperL, M::kSuperR, 0xffed};
    map[7] = {0xfe03};
    return map;
}

} // namespace

TEST(ModifierMapping, FindsModifiersOnTheStandardMap) {
    const ModifierMapping mapping = ModifierMapping::fromKeysyms(standardMap());
    EXPECT_EQ(mapping.alt(), 1 << 3);
    EXPECT_EQ(mapping.numLock(), 1 << 4);
    EXPECT_EQ(mapping.super(), 1 << 6);
    EXPECT_EQ(mapping.scrollLock(), 0);
    // The two bits of 0xC0000 become Control and Mod1; 0x1E0000 adds two more, which become Shift
    // and Super.
    EXPECT_EQ(mapping.xModifiers(0xC0000), (1 << 2) | (1 << 3));
    EXPECT_EQ(mapping.xModifiers(0x1E0000), 1 | (1 << 2) | (1 << 3) | (1 << 6));
    EXPECT_EQ(mapping.lockVariants(),
              (std::vector<std::uint16_t>{0, 1 << 1, 1 << 4, (1 << 1) | (1 << 4)}));
}

TEST(ModifierMapping, NumLockAndScrollLockAreFoundWhereverTheyAre) {
    Keysyms map = standardMap();
    map[4].clear();
    map[5] = {M::kNumLock};
    map[7] = {M::kScrollLock};
    const ModifierMapping mapping = ModifierMapping::fromKeysyms(map);
    EXPECT_EQ(mapping.numLock(), 1 << 5);
    EXPECT_EQ(mapping.scrollLock(), 1 << 7);
    // Three locks on bits 1, 5 and 7 give 2 * 2 * 2 = 8 subsets, from 0 up to all three together.
    // Bit 4 no longer carries Num Lock, so it must not turn up in them.
    const auto variants = mapping.lockVariants();
    EXPECT_EQ(variants.size(), 8u);
    EXPECT_TRUE(std::find(variants.begin(), variants.end(), (1 << 1) | (1 << 5) | (1 << 7)) !=
                variants.end());
    EXPECT_TRUE(std::find(variants.begin(), variants.end(), 1 << 4) == variants.end());
}

TEST(ModifierMapping, MetaStandsInForAMissingAlt) {
    Keysyms map = standardMap();
    // Both Alt keys go, and Meta with them, so the Meta put on index 5 is the only candidate left.
    map[3] = {};
    map[5] = {M::kMetaL};
    EXPECT_EQ(ModifierMapping::fromKeysyms(map).alt(), 1 << 5);
}

TEST(ModifierMapping, ShortcutWithAnUnmappedModifierCannotBeGrabbed) {
    Keysyms map = standardMap();
    map[6].clear();
    const ModifierMapping mapping = ModifierMapping::fromKeysyms(map);
    // The answer is no mask at all, not Control alone: a partial mask would grab a different
    // shortcut. Shortcuts that don't need Super still work.
    EXPECT_EQ(mapping.xModifiers(ModifierFlag::super | ModifierFlag::control), std::nullopt);
    EXPECT_EQ(mapping.xModifiers(ModifierFlag::control), 1 << 2);
}

TEST(ModifierMapping, LockSharingABitWithAShortcutModifierIsLeftOut) {
    Keysyms map = standardMap();
    map[3].push_back(M::kNumLock); // Num Lock on the Alt modifier
    map[4].clear();
    const ModifierMapping mapping = ModifierMapping::fromKeysyms(map);
    // With bit 3 as a lock variant, a grab of Control (4) would also take 4 | 8 = 12, which is
    // Ctrl+Alt.
    EXPECT_EQ(mapping.lockVariants(), (std::vector<std::uint16_t>{0, 1 << 1}));
}

TEST(ModifierMapping, ShortcutBitsIgnoreLocksAndButtons) {
    const ModifierMapping mapping = ModifierMapping::fromKeysyms(standardMap());
    // Control and Mod1 are held, with Caps Lock, Num Lock and mouse button 1 (bit 8) on top; only
    // 4 | 8 = 12 may remain.
    const std::uint16_t pressed = (1 << 2) | (1 << 3) | (1 << 1) | (1 << 4) | (1 << 8);
    EXPECT_EQ(mapping.shortcutBits(pressed), (1 << 2) | (1 << 3));
}
