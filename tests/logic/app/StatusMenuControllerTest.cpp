// StatusMenuController: the fourteen shortcut keys bound to the window manager's operations.
#include "logic/app/StatusMenuController.h"
#include "FakeHotkeyGrabber.h"
#include "WindowManagerFixture.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"

namespace {

// Records the order of bind and unbind calls and keeps the actions.
class RecordingBinder : public ShortcutBinder {
public:
    void bind(std::string_view key, std::function<void()> action) override {
        calls.push_back("bind " + std::string(key));
        actions[std::string(key)] = std::move(action);
    }
    void unbind(std::string_view key) override { calls.push_back("unbind " + std::string(key)); }
    BindingStatus status(std::string_view) const override { return {}; }

    std::vector<std::string> calls;
    std::map<std::string, std::function<void()>> actions;
};

} // namespace

class StatusMenuControllerTest : public WindowManagerFixture {
protected:
    ShortcutManager shortcuts{settings};
};

TEST_F(StatusMenuControllerTest, BindsAndUnbindsTheFourteenKeysInTargetOrder) {
    RecordingBinder binder;
    {
        StatusMenuController controller({manager, shortcuts, settings, binder});
        controller.bindShortcuts();
    }
    std::vector<std::string> expected;
    for (const char* verb : {"bind ", "unbind "})
        for (const char* key :
             {"fullScreen", "topLeft", "bottomLeft", "left", "left1_3", "center", "top", "bottom",
              "topRight", "bottomRight", "right", "right1_3", "middle1_3", "tileAll"})
            expected.push_back(verb + std::string(key));
    EXPECT_EQ(binder.calls, expected);
}

TEST_F(StatusMenuControllerTest, EachActionCallsItsPlacementAndTileAllTilesOnce) {
    RecordingBinder binder;
    StatusMenuController controller({manager, shortcuts, settings, binder});
    controller.bindShortcuts();
    binder.actions.at("left1_3")();
    binder.actions.at("tileAll")();
    // tileAllWindows records one event; applyPlacement with tileAll would record two.
    EXPECT_EQ(usage.events, (std::vector<RecordingUsageReporter::Event>{changeWindow("left1_3"),
                                                                        changeWindow("tileAll")}));
}

TEST_F(StatusMenuControllerTest, DefaultShortcutMovesTheCurrentWindowToTheLeftHalf) {
    auto screen = ws.addScreen("main", {0, 0, 1000, 800});
    auto window = ws.addWindow("xlogo", {300, 300, 200, 100});
    auto app = std::make_shared<FakeApp>("xlogo");
    app->main = window;
    ws.frontmost = app;
    manager.start();

    FakeHotkeyGrabber grabber;
    SettingsShortcutBinder binder(settings, grabber, trace);
    shortcuts.registerDefaultShortcuts();
    StatusMenuController controller({manager, shortcuts, settings, binder});
    controller.bindShortcuts();
    EXPECT_EQ(grabber.grabs.size(), 14u);

    ASSERT_TRUE(grabber.press(Shortcut(VirtualKeyCodes::leftArrow, 0xC0000)));
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    EXPECT_EQ(ws.setFrameLog[0].second, (Rect{0, 0, 500, 800}));
}
