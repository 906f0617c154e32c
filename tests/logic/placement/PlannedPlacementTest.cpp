// The plan a desktop acts on at a press, before Paneforge answers: it must give exactly the
// frame the press itself gives, and name the frames where a press means something else.
#include "PlacementFeaturesFixture.h"
#include "logic/placement/TargetGeometry.h"
#include "logic/settings/ExcludedApplications.h"

#include <algorithm>

namespace {

using W = WindowTargetPosition;

class PlannedPlacements : public PlacementFeaturesFixture {
protected:
    // Puts the window inside a screen, away from any target's frame.
    void moveWindowInto(const ScreenPtr& target) {
        const Rect frame = target->frame();
        window->frameRect = {frame.x + 100, frame.y + manager.windowSpaceOffset() + 100, 401, 301};
    }
};

TEST_F(PlannedPlacements, EveryTargetsFrameIsWhatItsPressGivesOnEveryScreen) {
    settings.setInteger(SettingsKeys::windowGap, 10);
    // Above the main screen: window space is shifted for both.
    ws.addScreen("upper", {0, 1080, 2560, 1440}, {0, 1080, 2560, 1400});
    const auto plan = manager.plannedPlacements();
    ASSERT_EQ(plan.size(), 2u * 13u);
    for (const auto& planned : plan) {
        SCOPED_TRACE(std::string(TargetPositions::rawValue(planned.target)) + " on " +
                     planned.screen->description());
        moveWindowInto(planned.screen);
        place(planned.target);
        ASSERT_FALSE(ws.setFrameLog.empty());
        EXPECT_EQ(ws.setFrameLog.back().second, planned.frame);
        // Without size cycling a press means the same wherever the window is.
        EXPECT_TRUE(planned.waitFrames.empty());
    }
}

TEST_F(PlannedPlacements, WithSizeCyclingRepeatedPressesLandOnlyOnWaitFrames) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    for (const auto& planned : manager.plannedPlacements()) {
        SCOPED_TRACE(TargetPositions::rawValue(planned.target));
        if (!TargetGeometry::cyclesSize(planned.target)) {
            EXPECT_TRUE(planned.waitFrames.empty());
            continue;
        }
        moveWindowInto(planned.screen);
        place(planned.target);
        EXPECT_EQ(window->frameRect, planned.frame);
        for (int press = 0; press < 3; ++press) {
            const Rect before = window->frameRect;
            EXPECT_NE(std::find(planned.waitFrames.begin(), planned.waitFrames.end(), before),
                      planned.waitFrames.end());
            place(planned.target);
        }
    }
}

TEST_F(PlannedPlacements, WindowsOfExcludedApplicationsAreLeftAlone) {
    auto other = ws.addWindow("notes", {10, 10, 200, 200});
    other->appId = "Notes";
    EXPECT_TRUE(manager.windowsLeftAlone().empty());
    ASSERT_TRUE(ExcludedApplications(settings).add("Editor"));
    EXPECT_EQ(manager.windowsLeftAlone(), (std::vector<WindowPtr>{window}));
}

} // namespace
