// Size cycling: with the preference on, pressing a half or a quarter again while the window is
// still where the last press put it takes the next size: 1/2, 2/3, 1/3, and around.
#include "PlacementFeaturesFixture.h"

namespace {

using W = WindowTargetPosition;

// Visible frame (0, 40, 1920, 1040).
struct CycleCase {
    W target;
    Rect first, second, third;
};

const CycleCase kCycles[] = {
    {W::left, {0, 40, 960, 1040}, {0, 40, 1280, 1040}, {0, 40, 640, 1040}},
    {W::right, {960, 40, 960, 1040}, {640, 40, 1280, 1040}, {1280, 40, 640, 1040}},
    {W::top,
     {0, 560, 1920, 520},
     {0, 1160.0 / 3, 1920, 2080.0 / 3},
     {0, 2200.0 / 3, 1920, 1040.0 / 3}},
    {W::bottom, {0, 40, 1920, 520}, {0, 40, 1920, 2080.0 / 3}, {0, 40, 1920, 1040.0 / 3}},
    {W::topLeft, {0, 560, 960, 520}, {0, 560, 1280, 520}, {0, 560, 640, 520}},
    {W::bottomRight, {960, 40, 960, 520}, {640, 40, 1280, 520}, {1280, 40, 640, 520}},
};

class SizeCycle : public PlacementFeaturesFixture, public testing::WithParamInterface<CycleCase> {
protected:
    void SetUp() override {
        PlacementFeaturesFixture::SetUp();
        settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    }
};

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST_P(SizeCycle, RepeatedPressesWalkTheSizesAndComeBack) {
    const CycleCase& c = GetParam();
    for (const Rect& expected : {c.first, c.second, c.third, c.first}) {
        place(c.target);
        expectNear(window->frameRect, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SizeCycle, testing::ValuesIn(kCycles), [](const auto& info) {
    return std::string(TargetPositions::rawValue(info.param.target));
});

class SizeCycleRules : public PlacementFeaturesFixture {};

TEST_F(SizeCycleRules, OffByDefaultEveryPressGivesTheHalf) {
    place(W::left);
    place(W::left);
    EXPECT_EQ(window->frameRect, (Rect{0, 40, 960, 1040}));
    EXPECT_FALSE(settings.valueForKey(SettingsKeys::cycleSizesOnRepeat.name).has_value());
}

TEST_F(SizeCycleRules, AWindowMovedSinceThePressStartsAgainAtTheHalf) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    place(W::left);
    window->frameRect.x += 5; // the user nudged it
    place(W::left);
    EXPECT_EQ(window->frameRect, (Rect{0, 40, 960, 1040}));
}

TEST_F(SizeCycleRules, AnotherTargetInBetweenStartsAgain) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    place(W::left);
    place(W::left);
    place(W::right);
    EXPECT_EQ(window->frameRect, (Rect{960, 40, 960, 1040}));
    place(W::left);
    EXPECT_EQ(window->frameRect, (Rect{0, 40, 960, 1040}));
}

TEST_F(SizeCycleRules, ThirdsAndTheCentreNeverCycle) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    for (W target : {W::left1_3, W::center, W::fullScreen}) {
        place(target);
        const Rect once = window->frameRect;
        place(target);
        EXPECT_EQ(window->frameRect, once) << TargetPositions::rawValue(target);
    }
}

TEST_F(SizeCycleRules, TheCycleWorksWithAGap) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    settings.setInteger(SettingsKeys::windowGap, 10);
    place(W::left);
    place(W::left);
    EXPECT_EQ(window->frameRect, (Rect{10, 50, 1280 - 15, 1020}));
}

} // namespace
