// The usage events placements and the update announcement record, through the recording reporter.
#include "logic/app/StatusMenuController.h"
#include "logic/placement/WindowManager.h"
#include "logic/services/UpdatePrompts.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"

#include "FakeAlerts.h"
#include "FakeDragInput.h"
#include "FakeHotkeyGrabber.h"
#include "FakeWindowSystem.h"
#include "RecordingBrowser.h"
#include "RecordingUsageReporter.h"
#include "ScriptedHttpClient.h"
#include "TemporaryFolder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Event = RecordingUsageReporter::Event;

class UsageEventCatalogue : public testing::Test {
protected:
    void SetUp() override {
        screen = windows.addScreen("main", {0, 0, 1920, 1080});
        manager.start();
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    RecordingUsageReporter usage;
    FakeWindowSystem windows;
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    FakeOverlay::Log overlayLog;
    TraceLog trace;
    std::ostringstream output;
    std::shared_ptr<FakeScreen> screen;
    WindowManager manager{WindowManager::Dependencies{
        windows, settings, usage, trace, pointer, mouseUp,
        [this] { return std::make_unique<FakeOverlay>(overlayLog); }, output, [] {}}};
};

TEST_F(UsageEventCatalogue, LeftThirdIsRecordedEvenWithNoWindowToMove) {
    manager.applyPlacement(WindowTargetPosition::left1_3);
    EXPECT_EQ(usage.events, (std::vector<Event>{{"ChangeWindow", {{"position", "left1_3"}}}}));
    EXPECT_TRUE(windows.setFrameLog.empty());
}

TEST_F(UsageEventCatalogue, EveryRegionTargetRecordsItsRawName) {
    windows.addWindow("xlogo", {100, 100, 400, 300});
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (target == WindowTargetPosition::tileAll || target == WindowTargetPosition::unknown)
            continue;
        usage.events.clear();
        manager.applyPlacement(target);
        while (!windows.requests.empty())
            windows.completeNext();
        EXPECT_EQ(
            usage.events,
            (std::vector<Event>{
                {"ChangeWindow", {{"position", std::string(TargetPositions::rawValue(target))}}}}));
    }
}

TEST_F(UsageEventCatalogue, TileAllIsRecordedExactlyOnceHoweverManyWindowsMove) {
    windows.addWindow("one", {100, 100, 400, 300});
    windows.addWindow("two", {200, 200, 400, 300});
    windows.addWindow("three", {300, 300, 400, 300});
    manager.tileAllWindows();
    while (!windows.requests.empty())
        windows.completeNext();
    EXPECT_EQ(usage.events, (std::vector<Event>{{"ChangeWindow", {{"position", "tileAll"}}}}));
    EXPECT_EQ(windows.setFrameLog.size(), 3u);
}

TEST_F(UsageEventCatalogue, TheTileAllShortcutRecordsExactlyOneEvent) {
    windows.addWindow("one", {100, 100, 400, 300});
    windows.addWindow("two", {200, 200, 400, 300});
    FakeHotkeyGrabber grabber;
    SettingsShortcutBinder binder(settings, grabber, trace);
    ShortcutManager shortcuts(settings);
    shortcuts.registerDefaultShortcuts();
    StatusMenuController controller({manager, shortcuts, settings, binder});
    controller.bindShortcuts();

    const std::optional<Shortcut> tileAll = shortcuts.shortcut(WindowTargetPosition::tileAll);
    ASSERT_TRUE(tileAll);
    ASSERT_TRUE(grabber.press(*tileAll));
    while (!windows.requests.empty())
        windows.completeNext();
    EXPECT_EQ(usage.events, (std::vector<Event>{{"ChangeWindow", {{"position", "tileAll"}}}}));
    EXPECT_EQ(windows.setFrameLog.size(), 2u);
}

TEST_F(UsageEventCatalogue, ADragSnappedToAnEdgeRecordsNothing) {
    auto window = windows.addWindow("dragged", {500, 300, 400, 300});
    pointer.location = {1, 540};
    const Rect moved{0, 300, 400, 300};
    windows.frameChanged({true, window, window->frameRect, moved});
    window->frameRect = moved;
    ASSERT_TRUE(mouseUp.installed()) << "the drag was seen";
    mouseUp.release();
    while (!windows.requests.empty())
        windows.completeNext();
    EXPECT_FALSE(windows.setFrameLog.empty()) << "the window snapped";
    EXPECT_TRUE(usage.events.empty());
}

TEST_F(UsageEventCatalogue, BothButtonsOfTheUpdateAnnouncementRecordTheirAction) {
    ScriptedHttpClient http;
    FakeAlerts alerts;
    RecordingBrowser browser;
    BuildSettings build;
    build.apiBaseAddress = "https://api.example.org";
    build.webBaseAddress = "https://www.example.org";
    const TextLookup localize = [](const std::string& key) { return key; };
    ComUtil comUtil(ComUtil::Dependencies{http,
                                          settings,
                                          build,
                                          {},
                                          [] { return LocaleName{}; },
                                          [] { return std::optional<std::string>(); },
                                          "",
                                          localize,
                                          output,
                                          trace});
    UpdatePrompts prompts(
        UpdatePrompts::Dependencies{comUtil, settings, usage, alerts, browser, localize, trace});

    alerts.answers = {0, 1};
    prompts.checkAtStartup();
    http.answerJson("{\"code\":0,\"data\":{\"lastest_version\":\"2.0\"}}");
    prompts.checkAtStartup();
    http.answerJson("{\"code\":0,\"data\":{\"lastest_version\":\"2.1\"}}");
    // The menu's check and its download page record nothing.
    prompts.checkFromMenu();
    http.answerJson("{\"code\":0,\"data\":{\"lastest_version\":\"2.1\"}}");

    EXPECT_EQ(usage.events, (std::vector<Event>{{"Upgrade_Action", {{"action", "upgrade"}}},
                                                {"Upgrade_Action", {{"action", "ignore"}}}}));
    EXPECT_EQ(browser.opened.size(), 2u);
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), "2.1");
}

} // namespace
