// Window manager: start-up, which window a placement acts on, placement and tile-all requests,
// the event handlers and the usage event that comes first.
#include "WindowManagerFixture.h"

#include <functional>

using W = WindowTargetPosition;

class WindowManagerPlacement : public WindowManagerFixture {
protected:
    void SetUp() override {
        primary = ws.addScreen("primary", {0, 0, 1920, 1080}, {0, 70, 1920, 987});
        manager.start();
    }
    std::shared_ptr<FakeScreen> primary;
};

TEST_F(WindowManagerFixture, FailedStartPrintsTheFatalLineAndTerminates) {
    ws.startImmediately = false;
    manager.start();
    ws.finishStart("cannot open display \":99\"");
    EXPECT_EQ(output.str(),
              "Fatal error: failed to initialize FakeWindowSystem: cannot open display \":99\"\n");
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(manager.isReady());
    EXPECT_FALSE(ws.created);
}

TEST_F(WindowManagerFixture, BeforeStartPlacementsOnlyRecordTheirEvent) {
    ws.startImmediately = false;
    ws.addScreen("primary", {0, 0, 1920, 1080});
    ws.addWindow("editor", {10, 10, 100, 100});
    manager.start();
    manager.applyPlacement(W::left);
    manager.tileAllWindows();
    EXPECT_TRUE(ws.setFrameLog.empty());
    EXPECT_EQ(usage.events, (std::vector{changeWindow("left"), changeWindow("tileAll")}));
}

TEST_F(WindowManagerPlacement, StartSubscribesEveryEventKind) {
    EXPECT_TRUE(manager.isReady());
    EXPECT_TRUE(ws.created && ws.destroyed && ws.frameChanged && ws.mainChanged &&
                ws.frontmostChanged && ws.layoutChanged);
    EXPECT_NE(traceLines.str().find("[primary]"), std::string::npos);
}

TEST_F(WindowManagerPlacement, FallsBackToTheFrontmostAppsMainWindowThenTheFirstWindow) {
    auto first = ws.addWindow("first", {100, 100, 400, 300});
    auto main = ws.addWindow("main", {200, 200, 400, 300});
    auto app = std::make_shared<FakeApp>("org.example.Editor");
    app->main = main;
    ws.frontmost = app;

    manager.applyPlacement(W::left);
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0], (std::pair<std::string, Rect>{"main", {0, 70, 960, 987}}));
    EXPECT_EQ(manager.currentWindow(), main);

    // Once current, the window stays the target even when the app has no main window.
    app->main = nullptr;
    manager.applyPlacement(W::right);
    EXPECT_EQ(ws.setFrameLog.back().first, "main");
}

TEST_F(WindowManagerPlacement, WithoutAFrontmostMainWindowTheFirstWindowMoves) {
    ws.addWindow("first", {100, 100, 400, 300});
    ws.addWindow("second", {200, 200, 400, 300});
    ws.frontmost = std::make_shared<FakeApp>("org.example.Empty");
    manager.applyPlacement(W::bottom);
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].first, "first");
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{0, 70, 1920, 493.5}));
}

TEST_F(WindowManagerPlacement, NoWindowAtAllStillRecordsTheEvent) {
    manager.applyPlacement(W::left1_3);
    EXPECT_TRUE(ws.setFrameLog.empty());
    EXPECT_EQ(usage.events, std::vector{changeWindow("left1_3")});
}

TEST_F(WindowManagerPlacement, IsManipulatingLastsUntilTheRequestCompletes) {
    ws.addWindow("w", {0, 100, 400, 300});
    manager.applyPlacement(W::center);
    EXPECT_TRUE(manager.isManipulating());
    ws.completeNext();
    EXPECT_FALSE(manager.isManipulating());

    manager.applyPlacement(W::fullScreen);
    ws.failNext("BadWindow");
    EXPECT_FALSE(manager.isManipulating());
    EXPECT_NE(
        traceLines.str().find("failed to change window frame: w, valid: true, error: BadWindow"),
        std::string::npos);
}

TEST_F(WindowManagerPlacement, CenterPlacesHalfSizeEvenWithTheCentreDropTargetOff) {
    settings.setBool(SettingsKeys::autoCenterWindow, false);
    ws.addWindow("w", {0, 100, 400, 300});
    manager.applyPlacement(W::center);
    EXPECT_EQ(ws.setFrameLog.at(0).second, (Rect{480, 316.75, 960, 493.5}));
}

TEST_F(WindowManagerPlacement, UnknownStopsAfterResolvingTheWindowAndScreen) {
    auto w = ws.addWindow("w", {0, 100, 400, 300});
    manager.applyPlacement(W::unknown);
    EXPECT_TRUE(ws.setFrameLog.empty());
    EXPECT_EQ(manager.currentWindow(), w);
    EXPECT_EQ(manager.currentScreen(), primary);
    EXPECT_EQ(usage.events, std::vector{changeWindow("unknown")});
}

TEST_F(WindowManagerPlacement, AWindowInAGapBetweenScreensIsNotMoved) {
    ws.addScreen("right", {2120, 0, 1920, 1080});
    ws.addWindow("gap", {1900, 300, 240, 200}); // centre x = 2020, between the screens
    manager.applyPlacement(W::left);
    EXPECT_TRUE(ws.setFrameLog.empty());
    EXPECT_EQ(manager.currentScreen(), nullptr);
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST_F(WindowManagerPlacement, ExternalEventsMakeTheirWindowCurrent) {
    auto a = ws.addWindow("a", {0, 100, 400, 300});
    auto b = ws.addWindow("b", {500, 100, 400, 300});

    ws.created({false, b});
    EXPECT_EQ(manager.currentWindow(), nullptr) << "our own windows do not become current";
    ws.created({true, b});
    EXPECT_EQ(manager.currentWindow(), b);

    auto app = std::make_shared<FakeApp>("org.example.Viewer");
    ws.mainChanged({true, app, b, a});
    EXPECT_EQ(manager.currentWindow(), a);

    app->main = b;
    ws.frontmostChanged({true, nullptr, app});
    EXPECT_EQ(manager.currentWindow(), b);

    ws.frontmostChanged({false, app, nullptr});
    EXPECT_EQ(manager.currentWindow(), b);
    ws.frontmostChanged({true, app, nullptr});
    EXPECT_EQ(manager.currentWindow(), nullptr);

    // The destroyed window stays current until something replaces it.
    ws.created({true, a});
    ws.destroyed({true, a});
    EXPECT_EQ(manager.currentWindow(), a);
}

// A compositor that activates the next window of the same application after a close reports no
// change of application or main window: a placement then acts on the window in front, not on the
// closed one.
TEST_F(WindowManagerPlacement, APlacementAfterTheCurrentWindowClosedActsOnTheActiveWindow) {
    auto front = ws.addWindow("front", {0, 100, 400, 300});
    auto closing = ws.addWindow("closing", {500, 100, 400, 300});
    ws.active = front;
    ws.created({true, closing});
    ASSERT_EQ(manager.currentWindow(), front);
    ws.active = nullptr;
    ws.created({true, closing});
    ASSERT_EQ(manager.currentWindow(), closing);

    closing->valid = false;
    ws.destroyed({true, closing});
    ws.active = front;
    manager.applyPlacement(W::left);
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog.at(0).first, "front");
    EXPECT_EQ(manager.currentWindow(), front);
}

// Where the window system knows the active window, windows that arrive or become main windows
// in the background leave it current; the frontmost application's own main window still counts.
TEST_F(WindowManagerPlacement, BackgroundArrivalsLeaveTheActiveWindowCurrent) {
    auto focused = ws.addWindow("focused", {0, 100, 400, 300});
    auto iconic = ws.addWindow("iconic", {500, 100, 400, 300});
    auto other = ws.addWindow("other workspace", {900, 100, 400, 300});
    auto editor = std::make_shared<FakeApp>("org.example.Editor");
    editor->main = focused;
    auto mail = std::make_shared<FakeApp>("org.example.Mail");
    ws.frontmost = editor;
    ws.active = focused;
    ws.frontmostChanged({true, nullptr, editor});
    ASSERT_EQ(manager.currentWindow(), focused);

    struct Case {
        const char* what;
        std::function<void()> event;
    };
    const Case cases[] = {
        {"a window created without focus",
         [&] {
             ws.created({true, iconic});
         }},
        {"a background application's new main window",
         [&] {
             ws.mainChanged({true, mail, nullptr, other});
         }},
        {"a background application losing its main window",
         [&] {
             ws.mainChanged({true, mail, other, nullptr});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.event();
        EXPECT_EQ(manager.currentWindow(), focused);
        manager.applyPlacement(W::left);
        ASSERT_FALSE(ws.setFrameLog.empty());
        EXPECT_EQ(ws.setFrameLog.back().first, "focused");
        ws.completeNext();
    }
    EXPECT_NE(traceLines.str().find("new window: iconic"), std::string::npos);

    // The frontmost application's new main window is the user's.
    auto second = ws.addWindow("second editor window", {300, 300, 400, 300});
    ws.active = second;
    ws.mainChanged({true, editor, focused, second});
    EXPECT_EQ(manager.currentWindow(), second);
    // A created window that is the active one is current.
    auto dialog = ws.addWindow("dialog", {400, 400, 200, 100});
    ws.active = dialog;
    ws.created({true, dialog});
    EXPECT_EQ(manager.currentWindow(), dialog);
}

TEST_F(WindowManagerPlacement, ClosingTheLastWindowFallsBackToTheFirstWindowOfAnyApp) {
    auto other = ws.addWindow("other app", {0, 100, 400, 300});
    auto app = std::make_shared<FakeApp>("org.example.Front");
    ws.frontmost = app;
    ws.mainChanged({true, app, other, nullptr});
    EXPECT_EQ(manager.currentWindow(), nullptr);
    manager.applyPlacement(W::right);
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].first, "other app");
}

TEST_F(WindowManagerPlacement, AScreenAbovePrimaryShiftsRequestsIntoWindowSpace) {
    ws.addScreen("upper", {0, 1080, 2560, 1440});
    ws.addWindow("w", {100, 1440 + 100, 400, 300}); // window space: primary shifted up by 1440
    manager.applyPlacement(W::left);
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(manager.currentScreen(), primary);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{0, 70 + 1440, 960, 987}));
    EXPECT_EQ(manager.baseY(), 1440);
}

TEST_F(WindowManagerPlacement, WithoutAPrimaryAtTheOriginTheLastOffsetIsKept) {
    ws.addScreen("upper", {0, 1080, 1920, 1080});
    ws.addWindow("w", {100, 1080 + 100, 400, 300});
    manager.applyPlacement(W::left);
    EXPECT_EQ(manager.baseY(), 1080);
    ws.screenList.erase(ws.screenList.begin()); // the primary is gone: no origin screen
    EXPECT_EQ(manager.windowSpaceOffset(), 1080);
}

class ScreenOfWindow : public WindowManagerFixture {
protected:
    void SetUp() override {
        left = ws.addScreen("left", {0, 0, 1920, 1080});
        right = ws.addScreen("right", {1920, 0, 1920, 1080});
    }
    ScreenPtr screenFor(Rect frame) {
        FakeWindow window(ws, "w", frame);
        return manager.screenOfWindow(window);
    }
    std::shared_ptr<FakeScreen> left, right;
};

TEST_F(ScreenOfWindow, ACentreOnTheSharedEdgeBelongsToTheRightHandScreen) {
    EXPECT_EQ(screenFor({1820, 100, 200, 200}), right);
    EXPECT_EQ(screenFor({100, 100, 200, 200}), left);
}

TEST_F(ScreenOfWindow, WindowsPushedOffTheDesktopBelongToTheOuterScreens) {
    EXPECT_EQ(screenFor({-900, 100, 1000, 200}), left);   // centre at x = -400
    EXPECT_EQ(screenFor({3700, 100, 600, 200}), right);   // centre at x = 4000
    EXPECT_EQ(screenFor({100, 2000, 200, 200}), nullptr); // above everything, not beside
}

TEST_F(ScreenOfWindow, NoScreensMeansNoScreen) {
    ws.screenList.clear();
    EXPECT_EQ(screenFor({0, 0, 10, 10}), nullptr);
}

TEST_F(ScreenOfWindow, OverlappingScreensGiveNoScreenUnlessTheWindowSticksOut) {
    ws.addScreen("mirror", {0, 0, 1920, 1080});
    EXPECT_EQ(screenFor({100, 100, 200, 200}), nullptr);
}

class TileAll : public WindowManagerFixture {
protected:
    void SetUp() override {
        manager.start();
        a = ws.addScreen("A", {0, 0, 1000, 1000});
        b = ws.addScreen("B", {1000, 0, 800, 600});
    }
    std::shared_ptr<FakeScreen> a, b;
};

TEST_F(TileAll, TilesEachScreenAndLeavesMinimizedWindowsAlone) {
    ws.addWindow("a1", {10, 10, 100, 100});
    ws.addWindow("a2", {20, 20, 100, 100})->minimized = true;
    ws.addWindow("b1", {1100, 10, 100, 100});
    ws.addWindow("a3", {30, 30, 100, 100});
    ws.addWindow("a4", {40, 40, 100, 100})->minimized = true;
    ws.addWindow("a5", {50, 50, 100, 100});
    ws.addWindow("nowhere", {5000, 5000, 10, 10});

    manager.tileAllWindows();
    using Entry = std::pair<std::string, Rect>;
    EXPECT_EQ(ws.setFrameLog, (std::vector<Entry>{
                                  {"a1", {0, 500, 500, 500}},
                                  {"a3", {500, 500, 500, 500}},
                                  {"a5", {0, 0, 500, 500}},
                                  {"b1", {1000, 0, 400, 600}},
                              }));
    EXPECT_EQ(usage.events, std::vector{changeWindow("tileAll")});
    EXPECT_TRUE(manager.isManipulating());
    ws.completeNext();
    EXPECT_FALSE(manager.isManipulating()) << "the flag drops at the first completion";
}

TEST_F(TileAll, APlacementRequestForTileAllTilesAndRecordsOneEvent) {
    ws.addWindow("a1", {10, 10, 100, 100});
    manager.applyPlacement(W::tileAll);
    EXPECT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(usage.events, std::vector{changeWindow("tileAll")});
}

TEST_F(TileAll, ListsAreBuiltBeforeAnyWindowMoves) {
    // Completing synchronously would move a1 onto screen B's cell if lists were built lazily.
    auto a1 = ws.addWindow("a1", {10, 10, 100, 100});
    ws.addWindow("a2", {20, 20, 100, 100});
    manager.tileAllWindows();
    EXPECT_EQ(ws.setFrameLog.size(), 2u);
    EXPECT_EQ(manager.currentWindow(), nullptr) << "tile-all neither reads nor sets it";
}

TEST_F(TileAll, FrameChangesFromOurOwnMovesAreIgnoredByDragDetection) {
    auto w = ws.addWindow("w", {10, 10, 100, 100});
    manager.applyPlacement(W::left);
    const Rect before = w->frameRect;
    ws.frameChanged({false, w, before, {0, 0, 100, 100}});
    EXPECT_FALSE(manager.isMouseMonitorInstalled());
    EXPECT_FALSE(manager.currentWindowTargetPosition());
}
