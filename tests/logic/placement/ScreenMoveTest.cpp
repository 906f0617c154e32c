// Next and previous monitor: the current window moves to the neighbouring monitor in the order
// of the monitors' positions, wrapping, its frame kept as fractions of the visible frame, or
// its target kept when it is on one.
#include "WindowManagerFixture.h"
#include "logic/app/PlacementCommands.h"
#include "logic/settings/SettingsKeys.h"

namespace {

using W = WindowTargetPosition;
using A = WindowAction;

class ScreenMove : public WindowManagerFixture {
protected:
    void addWindow(Rect frame) {
        window = ws.addWindow("editor", frame);
        manager.start();
        ws.created({true, window});
    }
    void act(A action) {
        manager.applyAction(action);
        while (!ws.requests.empty())
            ws.completeNext();
    }
    void place(W target) {
        manager.applyPlacement(target);
        while (!ws.requests.empty())
            ws.completeNext();
    }
    std::shared_ptr<FakeWindow> window;
};

// One monitor above the other: the primary below (panel of 40 at its bottom), a larger one on
// top. Window space is screen space shifted up by 2520 - 1080 = 1440.
class StackedMonitors : public ScreenMove {
protected:
    void SetUp() override {
        ws.addScreen("bottom", {0, 0, 1920, 1080}, {0, 40, 1920, 1040});
        ws.addScreen("top", {0, 1080, 2560, 1440});
    }
    static constexpr double kOffset = 1440;
};

TEST_F(StackedMonitors, AFreeWindowKeepsItsFractionsOfTheVisibleFrame) {
    // A quarter of the bottom visible frame in each direction, from its first quarter.
    addWindow({480, 300 + kOffset, 480, 260});
    act(A::nextScreen);
    EXPECT_EQ(window->frameRect, (Rect{640, 1440 + kOffset, 640, 360}));
    EXPECT_EQ(usage.events.back(), changeWindow("nextScreen"));
    act(A::nextScreen); // wraps back down
    EXPECT_EQ(window->frameRect, (Rect{480, 300 + kOffset, 480, 260}));
}

TEST_F(StackedMonitors, ALeftHalfStaysALeftHalf) {
    addWindow({100, 100 + kOffset, 400, 300});
    place(W::left);
    act(A::previousScreen);
    EXPECT_EQ(window->frameRect, (Rect{0, 1080 + kOffset, 1280, 1440}));
    act(A::previousScreen);
    EXPECT_EQ(window->frameRect, (Rect{0, 40 + kOffset, 960, 1040}));
}

TEST_F(StackedMonitors, ACycledSizeTravelsWithItsTarget) {
    settings.setBool(SettingsKeys::cycleSizesOnRepeat, true);
    addWindow({100, 100 + kOffset, 400, 300});
    place(W::right);
    place(W::right); // two thirds
    act(A::nextScreen);
    EXPECT_NEAR(window->frameRect.width, 2560.0 * 2 / 3, 1e-9);
    place(W::right); // still cycling on the new monitor: one third
    EXPECT_NEAR(window->frameRect.width, 2560.0 / 3, 1e-9);
}

TEST_F(StackedMonitors, RestoreAfterAMoveGoesBackToTheFirstMonitor) {
    addWindow({480, 300 + kOffset, 480, 260});
    act(A::nextScreen);
    act(A::restore);
    EXPECT_EQ(window->frameRect, (Rect{480, 300 + kOffset, 480, 260}));
}

// Three monitors side by side, listed out of position order: the primary, the right one, the
// left one.
struct NeighbourCase {
    const char* name;
    double startX;
    A action;
    double expectedX;
};

class SideBySide : public ScreenMove, public testing::WithParamInterface<NeighbourCase> {
protected:
    void SetUp() override {
        ws.addScreen("primary", {0, 0, 1920, 1080});
        ws.addScreen("right", {1920, 0, 1920, 1080});
        ws.addScreen("left", {-1920, 0, 1920, 1080});
    }
};

const NeighbourCase kNeighbours[] = {
    {"NextFromPrimaryIsRight", 100, A::nextScreen, 1920 + 100},
    {"NextFromRightWrapsToLeft", 1920 + 100, A::nextScreen, -1920 + 100},
    {"PreviousFromPrimaryIsLeft", 100, A::previousScreen, -1920 + 100},
    {"PreviousFromLeftWrapsToRight", -1920 + 100, A::previousScreen, 1920 + 100},
};

TEST_P(SideBySide, Case) {
    addWindow({GetParam().startX, 100, 400, 300});
    act(GetParam().action);
    EXPECT_EQ(window->frameRect, (Rect{GetParam().expectedX, 100, 400, 300}));
}

INSTANTIATE_TEST_SUITE_P(Order, SideBySide, testing::ValuesIn(kNeighbours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenMove, OneMonitorMovesNothing) {
    ws.addScreen("only", {0, 0, 1920, 1080});
    addWindow({100, 100, 400, 300});
    act(A::nextScreen);
    act(A::previousScreen);
    EXPECT_TRUE(ws.setFrameLog.empty());
}

TEST_F(ScreenMove, AWindowOnNoMonitorStays) {
    ws.addScreen("primary", {0, 0, 1920, 1080});
    ws.addScreen("right", {2000, 0, 1920, 1080}); // an 80-point gap between them
    addWindow({1760, 100, 400, 300});             // its centre in the gap
    act(A::nextScreen);
    EXPECT_TRUE(ws.setFrameLog.empty());
}

// The command line waits for the move and hears why nothing moved.
TEST_F(StackedMonitors, TheCommandLineHearsWhenTheMoveIsDone) {
    addWindow({480, 300 + kOffset, 480, 260});
    std::vector<std::string> outcomes;
    const auto record = [&](Expected<Done> outcome) {
        outcomes.push_back(outcome ? "done" : outcome.error().description);
    };
    PlacementCommands::find("nextScreen")->perform(manager, record);
    EXPECT_TRUE(outcomes.empty()) << "not before the window system answers";
    ws.completeNext();
    PlacementCommands::find("restore")->perform(manager, record);
    ws.failNext("BadWindow");
    EXPECT_EQ(outcomes, (std::vector<std::string>{"done", "BadWindow"}));
}

TEST_F(ScreenMove, TheCommandLineHearsWhyNothingMoved) {
    ws.addScreen("only", {0, 0, 1920, 1080});
    addWindow({100, 100, 400, 300});
    std::vector<std::string> outcomes;
    const auto record = [&](Expected<Done> outcome) {
        outcomes.push_back(outcome ? "done" : outcome.error().description);
    };
    PlacementCommands::find("previousScreen")->perform(manager, record);
    PlacementCommands::find("restore")->perform(manager, record);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"there is no other monitor",
                                                  "Paneforge has not placed this window"}));
}

} // namespace
