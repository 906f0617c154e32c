// The tray menu: the real Qt menu driven by its controller over a fake desktop.
#include "ui/tray/StatusMenu.h"
#include "FakeHotkeyGrabber.h"
#include "FakeKeyboardLayout.h"
#include "UiFixture.h"
#include "WindowManagerFixture.h"
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/LayoutCommands.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/StatusMenuController.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "ui/windows/ApplicationWindows.h"
#include "ui/windows/CustomWindowController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>

namespace {

class StatusMenuTest : public WindowManagerFixture {
protected:
    StatusMenuTest() {
        view.setHandlers({[this] { controller.menuNeedsUpdate(); },
                          [this] { controller.menuWillOpen(); },
                          [this](MenuItem item) { controller.itemChosen(item); },
                          [this](const std::string& name) { controller.layoutChosen(name); }});
        layout.characters[38] = U'a'; // key code 0, the US "A" position
        layout.characters[30] = U'u';
    }

    void openMenu() { emit view.menu()->aboutToShow(); }
    std::vector<bool> placementEnabled() {
        std::vector<bool> states;
        for (std::size_t i = 0; i < MenuItems::kAll.size(); ++i)
            states.push_back(view.action(MenuItems::kAll[i].item)->isEnabled());
        return states;
    }

    Localizer localizer = Localizer("en", [] {
        StringTable table;
        table.insert("Position.Left", "Left Half");
        table.insert("Menu.Quit", "Quit Paneforge");
        return table;
    }());
    XdgAutostart autostart{folder.path() / "autostart", "/usr/bin/paneforge"};
    LaunchAtLogin launchAtLogin{autostart, settings, usage, trace};
    FakeKeyboardLayout layout;
    RecordingProcessLauncher launcher;
    UiContext uiContext{settings, localizer, usage,   launchAtLogin,        layout,
                        trace,    launcher,  nullptr, "/usr/bin/paneforge", [] {},
                        {},       {},        {}};
    ApplicationWindows windows{uiContext};
    FakeHotkeyGrabber grabber;
    SettingsShortcutBinder binder{settings, grabber, trace};
    ShortcutManager shortcuts{settings};
    NotificationCenter notifications;
    ApplicationState state;
    StatusMenu view;
    int quits = 0;
    std::ostringstream storeWarnings;
    LayoutStore store{folder.path() / "layouts.json", storeWarnings};
    LayoutCommands layoutCommands{{store, ws, manager}};
    StatusMenuController controller{{manager, shortcuts, settings, binder},
                                    {view,
                                     windows,
                                     windows,
                                     notifications,
                                     state,
                                     localizer,
                                     layout,
                                     trace,
                                     {},
                                     {},
                                     [this] { ++quits; },
                                     &layoutCommands}};
};

} // namespace

TEST_F(StatusMenuTest, PlacementItemsAreDisabledUntilTheCheckSaysWindowsCanBeControlled) {
    controller.awakeFromNib();
    auto states = placementEnabled();
    // The fourteen placements, the three window actions and the snap back act on windows; the
    // other commands do not. The layout submenu waits for a monitor to tell (none here).
    const auto windowItems = static_cast<std::ptrdiff_t>(MenuItems::kWindowItemCount);
    EXPECT_EQ(std::count(states.begin(), states.begin() + windowItems, false), 17);
    EXPECT_EQ(std::count(states.begin() + windowItems, states.end(), true), 7);
    EXPECT_FALSE(view.action(MenuItem::snapBack)->isEnabled());
    EXPECT_FALSE(view.action(MenuItem::layout)->isEnabled());

    state.accessibilityGranted = true;
    notifications.post(NotificationCenter::kAuthorizedNotification);
    states = placementEnabled();
    EXPECT_EQ(std::count(states.begin(), states.end(), true), 25);
    EXPECT_FALSE(view.action(MenuItem::layout)->isEnabled());
}

TEST_F(StatusMenuTest, SetUpWritesThePreferredPositionTitlesImagesAndBindsTheShortcuts) {
    controller.awakeFromNib();
    EXPECT_EQ(settings.integerForKey("NSStatusItem Preferred Position Item-0"), 300);
    EXPECT_EQ(view.action(MenuItem::left)->text(), "Left Half");
    // A key without a translation shows as the key itself.
    EXPECT_EQ(view.action(MenuItem::left1_3)->text(), "Position.Left1_3");
    EXPECT_FALSE(view.action(MenuItem::left1_3)->icon().isNull());
    EXPECT_TRUE(view.action(MenuItem::quit)->icon().isNull());
    EXPECT_EQ(grabber.grabs.size(), 14u);
    EXPECT_EQ(view.action(MenuItem::left)->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Left));
    EXPECT_EQ(view.action(MenuItem::left1_3)->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_A));
}

TEST_F(StatusMenuTest, KeyEquivalentFollowsTheStoredShortcutWhenTheMenuOpens) {
    controller.awakeFromNib();
    settings.setData("left", Shortcut(VirtualKeyCodes::u, 0x100000 | 0x20000).archived());
    openMenu();
    EXPECT_EQ(view.action(MenuItem::left)->shortcut(),
              QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_U));
    // A cleared shortcut shows none; unreadable data leaves the item as it was.
    settings.setData("left", {});
    settings.setData("top", {1, 2, 3});
    openMenu();
    EXPECT_TRUE(view.action(MenuItem::left)->shortcut().isEmpty());
    EXPECT_EQ(view.action(MenuItem::top)->shortcut(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Up));
}

TEST_F(StatusMenuTest, ChoosingLeftMovesTheCurrentWindowAndRecordsTheEvent) {
    ws.addScreen("main", {0, 0, 1000, 800});
    auto window = ws.addWindow("xlogo", {300, 300, 200, 100});
    auto app = std::make_shared<FakeApp>("xlogo");
    app->main = window;
    ws.frontmost = app;
    manager.start();
    controller.awakeFromNib();
    state.accessibilityGranted = true;
    openMenu();
    view.action(MenuItem::left)->trigger();
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{0, 0, 500, 800}));
    EXPECT_EQ(usage.events.back(), changeWindow("left"));
    view.action(MenuItem::tileAllWindows)->trigger();
    EXPECT_EQ(usage.events.back(), changeWindow("tileAll"));
}

// The Layout submenu: radio items of the layouts when the menu opens, the monitor's own checked;
// triggering one assigns it to the active window's monitor.
TEST_F(StatusMenuTest, TheLayoutSubmenuShowsTheMonitorsLayoutAndAssignsTheOneChosen) {
    auto screen = ws.addScreen("DP-1", {0, 0, 1000, 800});
    auto window = ws.addWindow("xlogo", {300, 300, 200, 100});
    auto app = std::make_shared<FakeApp>("xlogo");
    app->main = window;
    ws.frontmost = app;
    manager.setZoneLayouts([this] { return &store.library(); });
    manager.start();
    controller.awakeFromNib();
    openMenu();
    ASSERT_NE(view.action(MenuItem::layout)->menu(), nullptr);
    EXPECT_TRUE(view.action(MenuItem::layout)->isEnabled());
    const QList<QAction*> radios = view.layoutActions();
    ASSERT_EQ(static_cast<std::size_t>(radios.size()), store.library().layouts().size());
    EXPECT_EQ(radios[0]->text(), "Classic");
    EXPECT_TRUE(radios[0]->isCheckable() && radios[0]->isChecked());
    QAction* columns = nullptr;
    for (QAction* radio : radios)
        if (radio->text() == "Columns 3")
            columns = radio;
    ASSERT_NE(columns, nullptr);
    columns->trigger();
    EXPECT_EQ(manager.zoneLayoutOf(*screen).name(), "Columns 3");
    openMenu();
    for (QAction* radio : view.layoutActions())
        EXPECT_EQ(radio->isChecked(), radio->text() == "Columns 3") << radio->text().toStdString();
}

TEST_F(StatusMenuTest, EachPreferencesOpeningMakesANewControllerAndQuitQuits) {
    controller.awakeFromNib();
    view.action(MenuItem::preferences)->trigger();
    AppWindow* first = controller.preferenceWindowController();
    ASSERT_NE(first, nullptr);
    auto* window = dynamic_cast<CustomWindowController*>(first);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    view.action(MenuItem::preferences)->trigger();
    EXPECT_NE(controller.preferenceWindowController(), nullptr);
    // The field holds the newest; the window of the first is gone.
    EXPECT_EQ(QApplication::topLevelWidgets().count(window), 0);

    view.action(MenuItem::about)->trigger();
    EXPECT_NE(controller.aboutWindowController(), nullptr);
    view.action(MenuItem::help)->trigger();
    EXPECT_NE(controller.helpWindowController(), nullptr);
    view.action(MenuItem::quit)->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(StatusMenuTest, TearDownStopsObservingThenUnbinds) {
    {
        StatusMenu otherView;
        StatusMenuController other({manager, shortcuts, settings, binder}, {otherView,
                                                                            windows,
                                                                            windows,
                                                                            notifications,
                                                                            state,
                                                                            localizer,
                                                                            layout,
                                                                            trace,
                                                                            {},
                                                                            {},
                                                                            {}});
        other.awakeFromNib();
    }
    EXPECT_TRUE(grabber.grabs.empty());
    // The destroyed controller no longer answers the notification.
    notifications.post(NotificationCenter::kAuthorizedNotification);
}
