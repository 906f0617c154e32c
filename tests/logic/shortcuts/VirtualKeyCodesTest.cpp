// Virtual key codes: the table is one-to-one and puts the keys where a US keyboard has them.
#include "logic/shortcuts/VirtualKeyCodes.h"

#include <gtest/gtest.h>

#include <set>

TEST(VirtualKeyCodes, TableIsOneToOneAndRoundTrips) {
    std::set<int> virtualCodes;
    std::set<int> evdevCodes;
    for (const VirtualKey& key : VirtualKeyCodes::all()) {
        EXPECT_TRUE(virtualCodes.insert(key.virtualKeyCode).second) << key.name;
        EXPECT_TRUE(evdevCodes.insert(key.evdevCode).second) << key.name;
        EXPECT_GE(key.virtualKeyCode, 0);
        EXPECT_LE(key.virtualKeyCode, 127);
        const auto keycode = VirtualKeyCodes::x11Keycode(key.virtualKeyCode);
        ASSERT_TRUE(keycode) << key.name;
        EXPECT_EQ(VirtualKeyCodes::fromX11Keycode(*keycode), key.virtualKeyCode) << key.name;
    }
}

TEST(VirtualKeyCodes, KeysSitAtTheirUsPositions) {
    // X11 keycodes of an evdev keymap, as `xmodmap -pk` lists them on a US layout.
    const std::pair<int, int> cases[] = {
        {0, 38},    // A
        {12, 24},   // Q
        {6, 52},    // Z
        {18, 10},   // 1
        {29, 19},   // 0
        {36, 36},   // Return
        {51, 22},   // BackSpace
        {117, 119}, // Delete
        {114, 118}, // Insert
        {123, 113}, // Left
        {126, 111}, // Up
        {122, 67},  // F1
        {80, 197},  // F19
        {76, 104},  // KP_Enter
    };
    for (auto [virtualKeyCode, x11Keycode] : cases)
        EXPECT_EQ(VirtualKeyCodes::x11Keycode(virtualKeyCode), x11Keycode) << virtualKeyCode;
}

TEST(VirtualKeyCodes, UnrecordableKeysHaveNoCode) {
    EXPECT_EQ(VirtualKeyCodes::x11Keycode(55), std::nullopt); // Command itself
    EXPECT_EQ(VirtualKeyCodes::x11Keycode(-1), std::nullopt);
    EXPECT_EQ(VirtualKeyCodes::fromX11Keycode(37), std::nullopt); // Control_L
    EXPECT_EQ(VirtualKeyCodes::fromX11Keycode(77), std::nullopt); // Num_Lock
    EXPECT_EQ(VirtualKeyCodes::fromX11Keycode(0), std::nullopt);
}
