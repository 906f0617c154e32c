// Key equivalent text: the fixed characters of special keys, and the layout's character for the
// rest.
#include "logic/shortcuts/KeyEquivalentText.h"
#include "FakeKeyboardLayout.h"
#include "logic/shortcuts/VirtualKeyCodes.h"

#include <gtest/gtest.h>

using KeyEquivalentText::toUtf8;

TEST(KeyEquivalentText, SpecialKeysGiveTheirFixedCharacters) {
    FakeKeyboardLayout layout; // types nothing: the fixed characters must not depend on it
    const std::pair<int, char32_t> cases[] = {
        {126, 0xF700}, {125, 0xF701}, {123, 0xF702}, {124, 0xF703}, // arrows
        {36, 0x0D},    {48, 0x09},    {49, 0x20},    {51, 0x08},    {53, 0x1B},    {122, 0xF704},
        {120, 0xF705}, {99, 0xF706},  {118, 0xF707}, {96, 0xF708},                // F1-F5
        {109, 0xF70D}, {111, 0xF70F}, {105, 0xF710}, {64, 0xF714},  {80, 0xF716}, // F10-F19
        {115, 0xF729}, {119, 0xF72B}, {116, 0xF72C}, {121, 0xF72D}, {117, 0xF728}, {114, 0xF746},
    };
    for (auto [keyCode, character] : cases)
        EXPECT_EQ(keyEquivalentText(Shortcut(keyCode, 0xC0000), layout), toUtf8(character))
            << keyCode;
}

TEST(KeyEquivalentText, OtherKeysGiveTheLayoutsCharacterInLowerCase) {
    FakeKeyboardLayout french;
    french.characters[38] = U'q';      // the key at the US "A" position (evdev 30 + 8)
    french.characters[54] = U'C';      // a layout whose unmodified level is upper case
    french.characters[21] = U'\u0416'; // Cyrillic capital Zhe on the "=" key
    french.characters[11] = U'\u00E9'; // é on the "2" key
    EXPECT_EQ(keyEquivalentText(Shortcut(0, 0), french), "q");
    EXPECT_EQ(keyEquivalentText(Shortcut(8, 0), french), "c");
    EXPECT_EQ(keyEquivalentText(Shortcut(24, 0), french), "\u0436");
    EXPECT_EQ(keyEquivalentText(Shortcut(19, 0), french), "\u00E9");
    // A key the layout types nothing with, and a code no key has.
    EXPECT_EQ(keyEquivalentText(Shortcut(1, 0), french), std::nullopt);
    EXPECT_EQ(keyEquivalentText(Shortcut(127, 0), french), std::nullopt);
}

TEST(KeyEquivalentText, Utf8EncodesEveryPlane) {
    EXPECT_EQ(toUtf8(U'a'), "a");
    EXPECT_EQ(toUtf8(0xE9), "\xC3\xA9");
    EXPECT_EQ(toUtf8(0xF700), "\xEF\x9C\x80");
    EXPECT_EQ(toUtf8(0x1F600), "\xF0\x9F\x98\x80");
}
