// The menu's layouts: the Layout submenu of the active window's monitor (its layouts in list
// order, its own checked; disabled without an active window), choosing one assigning it as
// --layout does, "Edit Layouts…" opening the preferences at their layouts, and the snap back
// into zones, by the command and on its own when a monitor returns (unless it is turned off).
#include "FakeKeyboardLayout.h"
#include "WindowManagerFixture.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/LayoutCommands.h"
#include "logic/app/Localizer.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/StatusMenuController.h"
#include "logic/ports/OnboardingWindows.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/zones/LayoutStore.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Keeps the last title, enabled state and layout list the controller sent, and drops the rest. The
// tests read these fields in place of a real menu.
class RecordingMenuView : public StatusMenuView {
public:
    void createStatusItem(const std::string&) override {}
    void setTitle(MenuItem item, const std::string& title) override { titles[item] = title; }
    void setImage(MenuItem, const std::string&) override {}
    void setKeyEquivalent(MenuItem, const std::string&, std::uint32_t) override {}
    void setEnabled(MenuItem item, bool on) override { enabled[item] = on; }
    // The whole list is replaced on each call, so choices shows the latest submenu and not a
    // history.
    void setLayoutChoices(const std::vector<LayoutChoice>& given) override { choices = given; }

    std::map<MenuItem, std::string> titles;
    std::map<MenuItem, bool> enabled;
    std::vector<LayoutChoice> choices;
};

// A window that shows nothing. Built with a counter it adds one for each present(); built without
// one it counts nothing. The counter is held by pointer and has to outlive the window.
class NoWindow : public AppWindow {
public:
    NoWindow() = default;
    explicit NoWindow(int& presented)
        : m_presented(&presented) {}
    void present() override {
        if (m_presented)
            ++*m_presented;
    }

private:
    int* m_presented = nullptr;
};

// Plays both window sources, which is why the fixture passes it to the controller twice. It
// records which windows were asked for and how often the ones from instantiate() were presented.
class RecordingStoryboard : public WindowStoryboard, public OnboardingWindows {
public:
    std::unique_ptr<AppWindow> instantiate(std::string_view identifier) override {
        // Recorded before the check for a missing window, so a request that gets nullptr still
        // appears in opened.
        opened.emplace_back(identifier);
        if (identifier == missing)
            return nullptr;
        return std::make_unique<NoWindow>(presented);
    }
    std::unique_ptr<AppWindow> makeAuthorizationGuide() override {
        return std::make_unique<NoWindow>();
    }
    std::unique_ptr<AppWindow> makeIntroduction() override { return std::make_unique<NoWindow>(); }
    std::vector<std::string> opened;
    // A window this storyboard has none of.
    std::string missing;
    int presented = 0;
};

// Lets the controller be built without any real key binding; the menu tests press no shortcuts.
class IgnoringBinder : public ShortcutBinder {
public:
    void bind(std::string_view, std::function<void()>) override {}
    void unbind(std::string_view) override {}
    BindingStatus status(std::string_view) const override { return {}; }
};

// Builds the controller over fakes with two monitors side by side and an active window on the
// right one. Unless a test moves the window, "the monitor" of the menu is therefore DP-2.
class LayoutMenu : public WindowManagerFixture {
protected:
    void SetUp() override {
        left = ws.addScreen("DP-1", {0, 0, 1920, 1080});
        right = ws.addScreen("DP-2", {1920, 0, 1800, 1080});
        // The two monitors differ only in the last field, so an assignment keyed on maker and
        // model alone would mix them up.
        left->madeBy = {"", "DEL", "U2720Q", "A1"};
        right->madeBy = {"", "DEL", "U2720Q", "B2"};
        // The manager gets a function, not a copy, so it reads the store's present library each
        // time and sees a newly assigned layout.
        manager.setZoneLayouts([this] { return &store.library(); });
        manager.start();
        // x = 2000 lies in DP-2, which spans 1920 to 3720.
        window = ws.addWindow("editor", {2000, 100, 400, 300});
        app = std::make_shared<FakeApp>("editor");
        app->main = window;
        ws.frontmost = app;
        state.accessibilityGranted = true;
        controller.awakeFromNib();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        for (const LayoutChoice& choice : view.choices)
            shown.push_back(choice.name);
        return shown;
    }
    // Returns a list and not one name, so a test comparing it with a single entry also fails when
    // two layouts are checked.
    std::vector<std::string> checked() const {
        std::vector<std::string> shown;
        for (const LayoutChoice& choice : view.choices)
            if (choice.checked)
                shown.push_back(choice.name);
        return shown;
    }
    // Completes the pending window requests one by one. The queue is looked at again after each,
    // so requests added by a completion are finished too.
    void settle() {
        while (!ws.requests.empty())
            ws.completeNext();
    }
    // Only builds the event. The caller has to put the right screen back into ws.screenList first,
    // so that the list and the event agree.
    ScreenLayoutChangedEvent monitorBack() {
        ScreenLayoutChangedEvent event;
        event.added = {right};
        event.unchanged = {left};
        return event;
    }

    std::shared_ptr<FakeScreen> left, right;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<FakeApp> app;
    std::ostringstream storeWarnings;
    // Members are built in the order they are declared: the store needs its warnings stream, the
    // commands need the store, and the controller at the end refers to nearly all of them. Moving
    // one below its user would hand out a reference to an object not yet built.
    LayoutStore store{folder.path() / "layouts.json", storeWarnings};
    LayoutCommands commands{{store, ws, manager}};
    RecordingMenuView view;
    RecordingStoryboard storyboard;
    NotificationCenter notifications;
    ApplicationState state;
    Localizer localizer{"en", StringTable{}};
    FakeKeyboardLayout keyboard;
    IgnoringBinder binder;
    ShortcutManager shortcuts{settings};
    StatusMenuController controller{{manager, shortcuts, settings, binder},
                                    {view,
                                     storyboard,
                                     storyboard,
                                     notifications,
                                     state,
                                     localizer,
                                     keyboard,
                                     trace,
                                     {},
                                     {},
                                     {},
                                     &commands}};
};

TEST_F(LayoutMenu, TheSubmenuListsTheLayoutsInOrderWithTheMonitorsOwnChecked) {
    controller.menuNeedsUpdate();
    std::vector<std::string> expected;
    // The expected names come from the store itself, so the test checks the order without
    // repeating the list of built-in layouts.
    for (const ZoneLayout& layout : store.library().layouts())
        expected.push_back(layout.name());
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(checked(), std::vector<std::string>{"Classic"}) << "nothing assigned yet";
    EXPECT_TRUE(view.enabled.at(MenuItem::layout));

    // Another monitor's assignment is not this one's.
    store.change([&](LayoutLibrary& library) {
        // The index picks the monitor from the list of identities: 0 is the left one. The window
        // is on the right one, whose check mark must stay on Classic.
        library.assignments().assign({left->identity(), right->identity()}, 0, "Rows 2");
        return Expected<Done>(Done{});
    });
    controller.menuNeedsUpdate();
    EXPECT_EQ(checked(), std::vector<std::string>{"Classic"});
}

TEST_F(LayoutMenu, ChoosingALayoutAssignsItToTheActiveWindowsMonitorAndStoresIt) {
    controller.menuNeedsUpdate();
    controller.layoutChosen("Columns 3");
    // There is no menuNeedsUpdate() in between, so layoutChosen() has to refresh the submenu
    // itself.
    EXPECT_EQ(checked(), std::vector<std::string>{"Columns 3"}) << "the submenu follows at once";
    EXPECT_EQ(manager.zoneLayoutOf(*right).name(), "Columns 3");
    EXPECT_EQ(manager.zoneLayoutOf(*left).name(), "Classic");
    // Written to layouts.json: a new reader of the file sees it.
    std::ostringstream otherWarnings;
    // A second store on the same path has only the file to go by, so the assignment must already
    // have been written.
    LayoutStore reread(folder.path() / "layouts.json", otherWarnings);
    EXPECT_EQ(reread.library().layoutFor({left->identity(), right->identity()}, 1).name(),
              "Columns 3");

    // The window moves to the other monitor: the submenu shows that monitor's layout.
    window->frameRect = {100, 100, 400, 300};
    controller.menuNeedsUpdate();
    EXPECT_EQ(checked(), std::vector<std::string>{"Classic"});
}

TEST_F(LayoutMenu, AnUnknownOrVanishedLayoutAssignsNothingAndIsTraced) {
    // A name the library does not hold can arrive when a layout vanishes while the menu is open.
    // The assignment stays as it was and the trace names the layout.
    controller.layoutChosen("No Such Layout");
    EXPECT_EQ(manager.zoneLayoutOf(*right).name(), "Classic");
    EXPECT_NE(traceLines.str().find("No Such Layout is not assigned"), std::string::npos)
        << traceLines.str();
}

// The window the menu would act on is on no monitor (below every screen): there is no monitor to
// give a layout to.
TEST_F(LayoutMenu, WhenNoMonitorCanBeToldTheSubmenuIsEmptyAndDisabled) {
    // Both screens end at y = 1080, so a window at y = 5000 touches neither.
    window->frameRect = {100, 5000, 400, 300};
    controller.menuNeedsUpdate();
    EXPECT_TRUE(view.choices.empty());
    EXPECT_FALSE(view.enabled.at(MenuItem::layout));
    // The choice is sent although the submenu is disabled: the controller has to check for a
    // monitor again and not rely on the menu's state.
    controller.layoutChosen("Columns 3");
    EXPECT_EQ(manager.zoneLayoutOf(*right).name(), "Classic");
    EXPECT_NE(traceLines.str().find("no active window"), std::string::npos) << traceLines.str();
}

TEST_F(LayoutMenu, EditLayoutsRaisesTheOneLayoutManager) {
    controller.itemChosen(MenuItem::editLayouts);
    controller.itemChosen(MenuItem::editLayouts);
    controller.openLayouts();
    // Two menu choices and one direct call ask the storyboard for one window but present it three
    // times, so the controller keeps the window and raises it again.
    EXPECT_EQ(storyboard.opened, (std::vector<std::string>{"LayoutManagerWindow"}));
    EXPECT_EQ(storyboard.presented, 3);
}

TEST_F(LayoutMenu, WithoutALayoutManagerEditLayoutsOpensThePreferencesAtTheirLayouts) {
    // Makes instantiate() return nullptr for the layout manager, which sends the controller down
    // its fallback path.
    storyboard.missing = "LayoutManagerWindow";
    controller.itemChosen(MenuItem::editLayouts);
    controller.itemChosen(MenuItem::preferences);
    // The failed request comes first, then the fallback to the preferences at their layouts, then
    // the plain preferences item with its own identifier.
    EXPECT_EQ(storyboard.opened,
              (std::vector<std::string>{"LayoutManagerWindow", "PreferenceWindowController.Layouts",
                                        "PreferenceWindowController"}));
    EXPECT_NE(traceLines.str().find("no layout manager"), std::string::npos);
}

// The window is on zone 3 of the right monitor; the monitor goes, the desktop moves the window
// onto the left one, and the monitor comes back.
TEST_F(LayoutMenu, SnappingBackFollowsThePreferenceAndTheCommandAlwaysPutsWindowsBack) {
    controller.layoutChosen("Columns 3");
    // Starts as an error, so a callback that never runs fails the assertion below instead of
    // passing unnoticed.
    Expected<Done> placed = Error{"not finished"};
    manager.applyZone(ZoneRequest::number(3), [&](Expected<Done> done) { placed = done; });
    settle();
    ASSERT_TRUE(placed.hasValue()) << placed.error().description;
    // The frame the manager itself produced is kept as the goal. Whether the window is back can
    // then be checked without working out the zone here.
    const Rect zoned = window->frameRect;

    struct Case {
        const char* what;
        std::optional<bool> preference;
        bool backOnReturn;
    };
    // The settings last through the loop, so the row with no preference must come first; after a
    // later row the value would no longer be absent.
    for (const Case& c : {Case{"on when absent", std::nullopt, true}, Case{"off", false, false},
                          Case{"on", true, true}}) {
        SCOPED_TRACE(c.what);
        if (c.preference)
            settings.setBool(SettingsKeys::snapBackIntoZones, *c.preference);
        // Takes away DP-2, which SetUp() added last. The list is changed before the event is sent,
        // as the event describes a change that has already happened.
        ws.screenList.pop_back();
        // Plays the desktop's part: the window now lies on the left monitor, away from its zone,
        // so a snap back is visible as a change of frame.
        window->frameRect = {300, 200, 600, 1080};
        ScreenLayoutChangedEvent gone;
        gone.removed = {right};
        gone.unchanged = {left};
        ws.layoutChanged(gone);
        ws.screenList.push_back(right);
        ws.setFrameLog.clear();
        ws.layoutChanged(monitorBack());
        settle();
        // One comparison serves both outcomes: the frame must equal the zone exactly when the row
        // expects the window back.
        EXPECT_EQ(window->frameRect == zoned, c.backOnReturn) << window->frameRect.description();
        if (!c.backOnReturn) {
            // The command puts it back whatever the preference says.
            controller.itemChosen(MenuItem::snapBack);
            // Besides proving the command works with the preference off, this leaves the window on
            // its zone, where the next row has to start.
            settle();
            EXPECT_EQ(window->frameRect, zoned);
        }
    }
}

TEST_F(LayoutMenu, TheCommandLeavesWindowsTheUserMovedAndThoseAlreadyInPlace) {
    controller.layoutChosen("Columns 3");
    manager.applyZone(ZoneRequest::number(1));
    settle();
    // Clears the move made by applyZone(), so whatever the log holds afterwards comes from the
    // command.
    ws.setFrameLog.clear();
    controller.itemChosen(MenuItem::snapBack);
    settle();
    EXPECT_TRUE(ws.setFrameLog.empty()) << "already on its zone";
    // The frame is changed with no monitor change around it. In the test above a displaced window
    // does go back, because its monitor went away and returned in between; here the new place
    // counts as the user's choice.
    window->frameRect = {2100, 50, 500, 400};
    controller.itemChosen(MenuItem::snapBack);
    settle();
    EXPECT_TRUE(ws.setFrameLog.empty()) << "moved by the user: on no zone any more";
}

// The command is no monitor change: a move of a zoned window after it (the user's, with the
// keyboard) is not taken for the desktop putting a window back, and stays.
TEST_F(LayoutMenu, AMoveAfterTheCommandIsNotUndone) {
    controller.layoutChosen("Columns 3");
    manager.applyZone(ZoneRequest::number(2));
    settle();
    controller.itemChosen(MenuItem::snapBack);
    settle();
    ws.setFrameLog.clear();
    // With the button up this is not a drag, so the manager can't explain the move by the mouse
    // and must still leave it alone.
    pointer.leftButtonDown = false;
    const Rect old = window->frameRect;
    // Shifted by 40 and 30 pixels at the same size, then reported through frameChanged() as the
    // desktop would. An empty log shows that no correcting move followed.
    window->frameRect = {old.x + 40, old.y + 30, old.width, old.height};
    ws.frameChanged({true, window, old, window->frameRect});
    settle();
    EXPECT_TRUE(ws.setFrameLog.empty());
}

} // namespace
