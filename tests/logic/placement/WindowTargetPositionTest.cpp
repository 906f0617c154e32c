// Targets: raw values, the exact-match parse, declaration order and localization keys.
#include "logic/placement/WindowTargetPosition.h"

#include <gtest/gtest.h>

using TargetPositions::fromRawValue;
using TargetPositions::rawValue;

TEST(WindowTargetPosition, EveryRawValueRoundTrips) {
    for (WindowTargetPosition target : TargetPositions::all())
        EXPECT_EQ(fromRawValue(rawValue(target)), target) << rawValue(target);
}

TEST(WindowTargetPosition, OnlyTheExactTextParses) {
    for (const char* text : {"TopLeft", " topLeft", "topLeft ", "", "LEFT", "left1_3 ", "tile_all"})
        EXPECT_EQ(fromRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(WindowTargetPosition, DeclarationOrderEndsWithTileAllThenUnknown) {
    const auto& all = TargetPositions::all();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front(), WindowTargetPosition::fullScreen);
    EXPECT_EQ(all[13], WindowTargetPosition::tileAll);
    EXPECT_EQ(all[14], WindowTargetPosition::unknown);
    EXPECT_EQ(rawValue(all[4]), "left1_3");
}

TEST(WindowTargetPosition, LocalizationKeyUpperCasesOnlyTheFirstLetter) {
    using TargetPositions::localizationKey;
    EXPECT_EQ(localizationKey(WindowTargetPosition::left1_3), "Position.Left1_3");
    EXPECT_EQ(localizationKey(WindowTargetPosition::middle1_3), "Position.Middle1_3");
    EXPECT_EQ(localizationKey(WindowTargetPosition::fullScreen), "Position.FullScreen");
    EXPECT_EQ(localizationKey(WindowTargetPosition::tileAll), "Position.TileAll");
    EXPECT_EQ(localizationKey(WindowTargetPosition::unknown), std::nullopt);
}

TEST(WindowTargetPosition, HashAgreesWithRawValue) {
    EXPECT_EQ(std::hash<WindowTargetPosition>{}(WindowTargetPosition::left),
              std::hash<std::string_view>{}("left"));
}
