// Applications Paneforge leaves alone: the stored list, and the shortcuts, menu, actions,
// tile-all and drags that skip their windows.
#include "logic/settings/ExcludedApplications.h"
#include "PlacementFeaturesFixture.h"

namespace {

using W = WindowTargetPosition;
using A = WindowAction;

class ExcludedList : public WindowManagerFixture {
protected:
    ExcludedApplications excluded{settings};
};

TEST_F(ExcludedList, AddsRemovesAndKeepsEachIdentifierOnce) {
    EXPECT_TRUE(excluded.add("XTerm"));
    EXPECT_TRUE(excluded.add(" firefox-esr "));
    EXPECT_FALSE(excluded.add("XTerm"));
    EXPECT_EQ(excluded.list(), (std::vector<std::string>{"XTerm", "firefox-esr"}));
    EXPECT_TRUE(excluded.contains("firefox-esr"));
    EXPECT_FALSE(excluded.contains("xterm")) << "identifiers are case-sensitive";
    EXPECT_TRUE(excluded.remove("XTerm"));
    EXPECT_FALSE(excluded.remove("XTerm"));
    EXPECT_EQ(settings.stringForKey(SettingsKeys::excludedApplications), "firefox-esr");
}

TEST_F(ExcludedList, RefusesIdentifiersThatWouldBreakTheList) {
    for (const char* bad : {"", "   ", "two\nlines", "tab\there", "bell\a"})
        EXPECT_FALSE(excluded.add(bad)) << bad;
    EXPECT_TRUE(excluded.list().empty());
    EXPECT_FALSE(excluded.contains(""));
}

TEST_F(ExcludedList, AHandEditedListIsReadLineByLine) {
    settings.setString(SettingsKeys::excludedApplications, "\r\nXTerm\r\n\n  Gimp \nXTerm\n");
    EXPECT_EQ(excluded.list(), (std::vector<std::string>{"XTerm", "Gimp"}));
    EXPECT_TRUE(excluded.contains("Gimp"));
}

class Exclusion : public PlacementFeaturesFixture {
protected:
    void SetUp() override {
        PlacementFeaturesFixture::SetUp();
        other = ws.addWindow("terminal", {800, 300, 400, 300});
        other->appId = "XTerm";
        ExcludedApplications(settings).add("Editor");
    }
    std::shared_ptr<FakeWindow> other;
};

TEST_F(Exclusion, PlacementsAndActionsLeaveTheWindowAloneButRecordTheirEvent) {
    place(W::left);
    act(A::nextScreen);
    act(A::restore);
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(usage.events, (std::vector{changeWindow("left"), changeWindow("nextScreen"),
                                         changeWindow("restore")}));
}

TEST_F(Exclusion, TileAllTilesTheOthersAsIfTheWindowWereNotThere) {
    manager.tileAllWindows();
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0], (std::pair<std::string, Rect>{"terminal", {0, 0, 960, 1080}}));
}

TEST_F(Exclusion, ADragNeitherPreviewsNorSnaps) {
    dragAndDrop({20, 300, 400, 300}, {0, 540});
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_TRUE(overlay.shown.empty());
    EXPECT_FALSE(mouseUp.installed());
}

TEST_F(Exclusion, RemovingItFromTheListTakesEffectAtTheNextPress) {
    ExcludedApplications(settings).remove("Editor");
    place(W::left);
    EXPECT_EQ(window->frameRect, (Rect{0, 40, 960, 1040}));
}

TEST_F(Exclusion, AWindowWithoutAnIdentifierIsNeverExcluded) {
    window->appId.reset();
    place(W::left);
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(Exclusion, RunningApplicationsAreListedOnceSorted) {
    ws.addWindow("second terminal", {0, 0, 10, 10})->appId = "XTerm";
    ws.addWindow("no class", {0, 0, 10, 10});
    const auto running = manager.runningApplications();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].identifier, "Editor");
    EXPECT_EQ(running[0].windowTitle, "editor");
    EXPECT_EQ(running[1].identifier, "XTerm");
    EXPECT_EQ(running[1].windowTitle, "terminal");
}

} // namespace
