// SettingsShortcutBinder: each bound key follows its settings value; the grab moves with it.
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "FakeHotkeyGrabber.h"
#include "TemporaryFolder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

class SettingsShortcutBinderTest : public testing::Test {
protected:
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ShortcutManager shortcuts{settings};
    FakeHotkeyGrabber grabber;
    std::ostringstream traceLines;
    TraceLog trace{traceLines};
    std::optional<SettingsShortcutBinder> binder{std::in_place, settings, grabber, trace};
    std::vector<std::string> ran;

    void SetUp() override { shortcuts.registerDefaultShortcuts(); }
    std::function<void()> action(std::string name) {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(SettingsShortcutBinderTest, BindingGrabsTheShortcutInForce) {
    binder->bind("left", action("left"));
    EXPECT_EQ(binder->status("left").state, BindingState::active);
    EXPECT_TRUE(grabber.press(Shortcut(123, 0xC0000)));
    EXPECT_FALSE(grabber.press(Shortcut(123, 0x40000)));
    EXPECT_EQ(ran, std::vector<std::string>{"left"});
    EXPECT_EQ(binder->status("right").state, BindingState::notBound);
}

TEST_F(SettingsShortcutBinderTest, ChangedValueMovesTheGrabAtOnce) {
    binder->bind("left", action("left"));
    settings.setData("left", Shortcut(VirtualKeyCodes::j, 0x120000).archived());
    EXPECT_FALSE(grabber.press(Shortcut(123, 0xC0000)));
    EXPECT_TRUE(grabber.press(Shortcut(VirtualKeyCodes::j, 0x120000)));
    EXPECT_EQ(grabber.grabs.size(), 1u);

    // Cleared: the registered default is in force again.
    settings.removeObject("left");
    EXPECT_TRUE(grabber.press(Shortcut(123, 0xC0000)));
    EXPECT_EQ(ran, (std::vector<std::string>{"left", "left"}));
    EXPECT_EQ(grabber.log, (std::vector<std::string>{"add 123", "remove 123", "add 38", "remove 38",
                                                     "add 123"}));
}

TEST_F(SettingsShortcutBinderTest, KeyWithoutAShortcutHasNoGrab) {
    settings.setData("top", SettingsData{0xde, 0xad});
    binder->bind("top", action("top"));
    binder->bind("nothing", action("nothing"));
    EXPECT_EQ(binder->status("top").state, BindingState::noShortcut);
    EXPECT_EQ(binder->status("nothing").state, BindingState::noShortcut);
    EXPECT_TRUE(grabber.grabs.empty());
    EXPECT_NE(traceLines.str().find("\"top\": the stored value is not a shortcut"),
              std::string::npos);
    // A valid value arriving later is grabbed.
    settings.setData("top", Shortcut(126, 0x40000).archived());
    EXPECT_EQ(binder->status("top").state, BindingState::active);
}

TEST_F(SettingsShortcutBinderTest, TakenCombinationIsReportedAndOthersStillWork) {
    grabber.taken.insert(123);
    binder->bind("left", action("left"));
    binder->bind("right", action("right"));
    const BindingStatus left = binder->status("left");
    EXPECT_EQ(left.state, BindingState::taken);
    EXPECT_FALSE(left.detail.empty());
    EXPECT_EQ(binder->status("right").state, BindingState::active);
    EXPECT_TRUE(grabber.press(Shortcut(124, 0xC0000)));
    EXPECT_EQ(ran, std::vector<std::string>{"right"});
}

TEST_F(SettingsShortcutBinderTest, UnbindReleasesTheGrabAndStopsFollowing) {
    binder->bind("left", action("left"));
    binder->unbind("left");
    EXPECT_TRUE(grabber.grabs.empty());
    settings.setData("left", Shortcut(1, 0x40000).archived());
    EXPECT_TRUE(grabber.grabs.empty());
    EXPECT_EQ(binder->status("left").state, BindingState::notBound);
    binder->unbind("left"); // unbinding twice is harmless
}

TEST_F(SettingsShortcutBinderTest, BindingAgainReplacesTheAction) {
    binder->bind("left", action("first"));
    binder->bind("left", action("second"));
    EXPECT_EQ(grabber.grabs.size(), 1u);
    grabber.press(Shortcut(123, 0xC0000));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(SettingsShortcutBinderTest, ActionMayUnbindItsOwnKey) {
    binder->bind("left", [this] {
        binder->unbind("left");
        ran.push_back("done");
    });
    grabber.press(Shortcut(123, 0xC0000));
    EXPECT_EQ(ran, std::vector<std::string>{"done"});
    EXPECT_TRUE(grabber.grabs.empty());
}

TEST_F(SettingsShortcutBinderTest, DestroyingTheBinderReleasesEverything) {
    binder->bind("left", action("left"));
    binder->bind("top", action("top"));
    binder.reset();
    EXPECT_TRUE(grabber.grabs.empty());
    settings.setData("left", Shortcut(1, 0x40000).archived()); // no observer left behind
    EXPECT_TRUE(grabber.grabs.empty());
}
