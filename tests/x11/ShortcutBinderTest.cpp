// Global shortcuts on a real X server: Paneforge's binder grabs the stored shortcuts, and
// xdotool (XTest) presses them as a user would.
#include "RigDesktop.h"
#include "TemporaryFolder.h"

#include "RecordingUsageReporter.h"
#include "logic/app/StatusMenuController.h"
#include "logic/placement/WindowManager.h"
#include "logic/shortcuts/KeyEquivalentText.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/input/X11KeyboardLayout.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"
#include "x11/windows/X11WindowRef.h"
#include "x11/windows/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace std::chrono_literals;

namespace {

// One desktop for the whole program.
RigDesktop* rigDesktop = nullptr;

class RigEnvironment : public testing::Environment {
public:
    void SetUp() override { rigDesktop = new RigDesktop(); }
    void TearDown() override {
        delete rigDesktop;
        rigDesktop = nullptr;
    }
};
const auto* const kRig = testing::AddGlobalTestEnvironment(new RigEnvironment);

const char* const kAllKeys[] = {"fullScreen", "topLeft",  "bottomLeft", "left",     "left1_3",
                                "center",     "top",      "bottom",     "topRight", "bottomRight",
                                "right",      "right1_3", "middle1_3",  "tileAll"};

} // namespace

class ShortcutBinderTest : public testing::Test {
protected:
    void SetUp() override {
        auto opened = X11Connection::open(trace);
        ASSERT_TRUE(opened) << opened.error().description;
        connection = std::move(opened.value());
        shortcuts.registerDefaultShortcuts();
    }
    void TearDown() override {
        // A test that stopped half-way must not leave its keyboard to the next one.
        if (keyboardChanged)
            rigDesktop->run({"setxkbmap", "us"});
        const std::uint16_t locks = lockState();
        if (locks & XCB_MOD_MASK_LOCK)
            rigDesktop->run({"xdotool", "key", "Caps_Lock"});
        if (grabber && (locks & grabber->modifierMapping().numLock()))
            rigDesktop->run({"xdotool", "key", "Num_Lock"});
        binder.reset();
        grabber.reset();
        connection.reset();
    }

    // Grabs and binds every key, each recording its name when it runs.
    void bindAll() {
        grabber = std::make_unique<X11HotkeyGrabber>(*connection);
        binder = std::make_unique<SettingsShortcutBinder>(settings, *grabber, trace);
        for (const char* key : kAllKeys)
            binder->bind(key, [this, key] { ran.push_back(key); });
        connection->flush();
    }
    bool pumpUntil(const std::function<bool()>& condition) {
        return rigDesktop->waitUntil(condition, 5000ms, [&] { connection->dispatch(); });
    }
    void key(const std::string& keys) {
        ASSERT_EQ(rigDesktop->run({"xdotool", "key", keys}), 0) << keys;
    }
    // Presses the combination and waits until the key's action has run.
    void pressRuns(const std::string& keys, const std::string& expected) {
        ran.clear();
        key(keys);
        EXPECT_TRUE(pumpUntil([&] { return !ran.empty(); })) << keys << " ran nothing";
        EXPECT_EQ(ran, std::vector<std::string>{expected}) << keys;
    }
    // Presses the combination, then one known to work; only the second may run. X delivers in
    // order, so once the second has run the first had its chance.
    void pressIsInert(const std::string& keys) {
        ran.clear();
        key(keys);
        key("ctrl+alt+x");
        EXPECT_TRUE(pumpUntil([&] { return !ran.empty() && ran.back() == "tileAll"; }));
        EXPECT_EQ(ran, std::vector<std::string>{"tileAll"}) << keys << " was not inert";
    }
    std::uint16_t lockState() {
        xcb_connection_t* c = rigDesktop->connection();
        XcbReply<xcb_query_pointer_reply_t> pointer(c, xcb_query_pointer(c, rigDesktop->root()));
        return pointer ? pointer->mask : 0;
    }
    void setKeyboard(const std::vector<std::string>& command) {
        keyboardChanged = true;
        ASSERT_EQ(rigDesktop->run(command), 0);
        // The server announces the new map; let the grabber pick it up.
        connection->dispatch();
        rigDesktop->sync();
    }

    TraceLog trace;
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ShortcutManager shortcuts{settings};
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11HotkeyGrabber> grabber;
    std::unique_ptr<SettingsShortcutBinder> binder;
    std::vector<std::string> ran;
    bool keyboardChanged = false;
};

TEST_F(ShortcutBinderTest, DefaultShortcutsRunTheirActionOncePerPress) {
    bindAll();
    for (const char* key : kAllKeys)
        EXPECT_EQ(binder->status(key).state, BindingState::active) << key;
    pressRuns("ctrl+alt+Left", "left");
    pressRuns("ctrl+alt+x", "tileAll");
    pressRuns("ctrl+alt+u", "topLeft");
    pressRuns("ctrl+alt+Up", "top");
    // Other modifiers make another combination.
    pressIsInert("ctrl+Left");
    pressIsInert("ctrl+alt+shift+Left");
}

TEST_F(ShortcutBinderTest, ShortcutsWorkWithNumLockAndCapsLockOn) {
    bindAll();
    const std::uint16_t numLock = grabber->modifierMapping().numLock();
    ASSERT_NE(numLock, 0);
    const std::pair<const char*, std::uint16_t> locks[] = {{"Num_Lock", numLock},
                                                           {"Caps_Lock", XCB_MOD_MASK_LOCK}};
    for (auto [lockKey, mask] : locks) {
        key(lockKey);
        ASSERT_TRUE(lockState() & mask) << lockKey << " did not lock";
        pressRuns("ctrl+alt+Left", "left");
    }
    // Both at once.
    pressRuns("ctrl+alt+Right", "right");
    for (auto [lockKey, mask] : locks) {
        key(lockKey);
        ASSERT_FALSE(lockState() & mask) << lockKey << " did not unlock";
    }
    pressRuns("ctrl+alt+Left", "left");
}

TEST_F(ShortcutBinderTest, HoldingAShortcutDownRunsItOnce) {
    bindAll();
    int presses = 0;
    auto counter = connection->listen(XCB_KEY_PRESS, [&](const xcb_generic_event_t& event) {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        presses += press.detail == *VirtualKeyCodes::x11Keycode(VirtualKeyCodes::leftArrow);
    });
    ran.clear();
    // Longer than the server's auto-repeat delay (660 ms): the key repeats while held.
    ASSERT_EQ(rigDesktop->run({"xdotool", "keydown", "ctrl+alt+Left", "sleep", "1.2", "keyup",
                               "Left", "alt", "ctrl"}),
              0);
    key("ctrl+alt+x");
    EXPECT_TRUE(pumpUntil([&] { return !ran.empty() && ran.back() == "tileAll"; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"left", "tileAll"}));
    EXPECT_GT(presses, 1) << "the server did not repeat the held key";
}

TEST_F(ShortcutBinderTest, ChangedShortcutTakesEffectAtOnce) {
    bindAll();
    settings.setData(
        "left",
        Shortcut(VirtualKeyCodes::j, ModifierFlag::control | ModifierFlag::shift).archived());
    connection->flush();
    pressIsInert("ctrl+alt+Left");
    pressRuns("ctrl+shift+j", "left");
    // Cleared: the default applies again.
    settings.removeObject("left");
    connection->flush();
    pressIsInert("ctrl+shift+j");
    pressRuns("ctrl+alt+Left", "left");
}

TEST_F(ShortcutBinderTest, TwoKeysWithOneCombinationShareItsGrab) {
    bindAll();
    const Shortcut ctrlAltLeft(VirtualKeyCodes::leftArrow, ShortcutManager::kDefaultModifierFlags);
    settings.setData("right", ctrlAltLeft.archived());
    // The key that held it first runs.
    pressRuns("ctrl+alt+Left", "left");
    pressIsInert("ctrl+alt+Right");
    // Once "left" lets go of it, the grab stays for "right".
    settings.setData("left", Shortcut(VirtualKeyCodes::j, ModifierFlag::control).archived());
    EXPECT_EQ(binder->status("right").state, BindingState::active);
    pressRuns("ctrl+alt+Left", "right");
    pressRuns("ctrl+j", "left");
}

TEST_F(ShortcutBinderTest, CombinationHeldByAnotherProgramLeavesOnlyThatKeyInert) {
    // Another client takes Ctrl+Alt+Up first (its plain variant is enough to clash).
    xcb_connection_t* other = rigDesktop->connection();
    const xcb_keycode_t up = *VirtualKeyCodes::x11Keycode(VirtualKeyCodes::upArrow);
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_FALSE(
        checkXcbRequest(other, xcb_grab_key_checked(other, 1, rigDesktop->root(), ctrlAlt, up,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    bindAll();
    const BindingStatus top = binder->status("top");
    EXPECT_EQ(top.state, BindingState::taken);
    EXPECT_NE(top.detail.find("Ctrl+Alt+Up"), std::string::npos) << top.detail;
    for (const char* key : kAllKeys) {
        if (std::string(key) != "top") {
            EXPECT_EQ(binder->status(key).state, BindingState::active) << key;
        }
    }

    pressRuns("ctrl+alt+Down", "bottom");
    pressIsInert("ctrl+alt+Up");
    // With Num Lock on too: none of the variants was left grabbed.
    key("Num_Lock");
    pressIsInert("ctrl+alt+Up");
    pressRuns("ctrl+alt+Left", "left");
    key("Num_Lock");

    xcb_ungrab_key(other, up, rigDesktop->root(), ctrlAlt);
    rigDesktop->sync();
}

TEST_F(ShortcutBinderTest, KeysArePositionsWhateverTheLayout) {
    bindAll();
    auto layout = X11KeyboardLayout::create(*connection);
    ASSERT_TRUE(layout) << layout.error().description;
    const Shortcut left1_3 = *shortcuts.shortcut(WindowTargetPosition::left1_3);
    EXPECT_EQ(keyEquivalentText(left1_3, *layout.value()), "a");

    setKeyboard({"setxkbmap", "fr"});
    EXPECT_EQ(left1_3.keyCode(), 0);
    EXPECT_EQ(keyEquivalentText(left1_3, *layout.value()), "q");
    EXPECT_EQ(
        keyEquivalentText(*shortcuts.shortcut(WindowTargetPosition::topLeft), *layout.value()),
        "u");
    // On a French keyboard the key at the US "A" position types q.
    pressRuns("ctrl+alt+q", "left1_3");
    pressRuns("ctrl+alt+Left", "left");
    EXPECT_EQ(keyEquivalentText(*shortcuts.shortcut(WindowTargetPosition::left), *layout.value()),
              "\uF702");

    setKeyboard({"setxkbmap", "us"});
    EXPECT_EQ(keyEquivalentText(left1_3, *layout.value()), "a");
    pressRuns("ctrl+alt+a", "left1_3");
}

TEST_F(ShortcutBinderTest, NumLockIsFoundOnWhicheverModifierCarriesIt) {
    bindAll();
    // Move Num Lock from Mod2 to Mod3: the grabs must follow.
    setKeyboard({"xmodmap", "-e", "clear mod2", "-e", "add mod3 = Num_Lock"});
    ASSERT_TRUE(pumpUntil([&] { return grabber->modifierMapping().numLock() == XCB_MOD_MASK_3; }))
        << grabber->modifierMapping().describe();
    key("Num_Lock");
    ASSERT_TRUE(lockState() & XCB_MOD_MASK_3);
    pressRuns("ctrl+alt+Left", "left");
    key("Num_Lock");
    setKeyboard({"setxkbmap", "us"});
    ASSERT_TRUE(pumpUntil([&] { return grabber->modifierMapping().numLock() == XCB_MOD_MASK_2; }))
        << grabber->modifierMapping().describe();
    pressRuns("ctrl+alt+Left", "left");
}

// The whole road: shortcut, binder, window manager, window system, window manager of the desktop.
class ShortcutPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        auto opened = X11Connection::open(trace);
        ASSERT_TRUE(opened) << opened.error().description;
        connection = std::move(opened.value());
        windowSystem = std::make_unique<X11WindowSystem>(connection.get(), "", trace);
        pointer = std::make_unique<X11PointerLocator>(connection.get(), *windowSystem);
        mouseUp = std::make_unique<X11MouseUpMonitor>(connection.get());
        manager = std::make_unique<WindowManager>(WindowManager::Dependencies{
            *windowSystem, settings, usage, trace, *pointer, *mouseUp,
            [] { return std::unique_ptr<OverlayView>(); }, output, [] {}});
        manager->start();
        ASSERT_TRUE(pumpUntil([&] { return manager->isReady(); })) << output.str();

        shortcuts.registerDefaultShortcuts();
        grabber = std::make_unique<X11HotkeyGrabber>(*connection);
        binder = std::make_unique<SettingsShortcutBinder>(settings, *grabber, trace);
        menu = std::make_unique<StatusMenuController>(
            StatusMenuController::Dependencies{*manager, shortcuts, settings, *binder});
        menu->bindShortcuts();
        connection->flush();
    }
    void TearDown() override {
        for (xcb_window_t window : logos) {
            closeWindow(window);
            rigDesktop->waitUntil([&] { return !rigDesktop->exists(window); });
        }
        menu.reset();
        binder.reset();
        grabber.reset();
        manager.reset();
        mouseUp.reset();
        pointer.reset();
        windowSystem.reset();
        connection.reset();
    }

    bool pumpUntil(const std::function<bool()>& condition) {
        return rigDesktop->waitUntil(condition, 5000ms, [&] { connection->dispatch(); });
    }
    xcb_window_t activeLogo(const std::string& geometry) {
        const xcb_window_t logo = rigDesktop->spawnLogo(geometry);
        logos.push_back(logo);
        rigDesktop->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
        EXPECT_TRUE(pumpUntil([&] {
            const auto* current = dynamic_cast<const X11WindowRef*>(manager->currentWindow().get());
            return current != nullptr && current->id() == logo;
        })) << "the window manager never saw the new window become current";
        return logo;
    }
    void closeWindow(xcb_window_t window) {
        rigDesktop->run({"xdotool", "windowkill", std::to_string(window)});
    }
    void key(const std::string& keys) {
        ASSERT_EQ(rigDesktop->run({"xdotool", "key", keys}), 0) << keys;
    }
    // Presses the keys and waits until the window's outer frame is the rectangle.
    void pressMoves(const std::string& keys, xcb_window_t window, RootRect expected) {
        key(keys);
        EXPECT_TRUE(pumpUntil([&] { return rigDesktop->outerFrame(window) == expected; }))
            << keys << ": frame " << rigDesktop->outerFrame(window).value_or(RootRect{})
            << ", expected " << expected;
    }

    TraceLog trace;
    TemporaryFolder folder;
    std::ostringstream warnings;
    std::ostringstream output;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    RecordingUsageReporter usage;
    ShortcutManager shortcuts{settings};
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11PointerLocator> pointer;
    std::unique_ptr<X11MouseUpMonitor> mouseUp;
    std::unique_ptr<WindowManager> manager;
    std::unique_ptr<X11HotkeyGrabber> grabber;
    std::unique_ptr<SettingsShortcutBinder> binder;
    std::unique_ptr<StatusMenuController> menu;
    std::vector<xcb_window_t> logos;
};

const RootRect kLeftHalf{0, 0, 960, 1080};
const RootRect kRightHalf{960, 0, 960, 1080};

TEST_F(ShortcutPlacementTest, CtrlAltLeftMovesTheActiveWindowToTheLeftHalf) {
    const xcb_window_t logo = activeLogo("300x200+500+300");
    pressMoves("ctrl+alt+Left", logo, kLeftHalf);
    pressMoves("ctrl+alt+Right", logo, kRightHalf);
    EXPECT_EQ(usage.events.back().properties.at("position"), "right");
}

TEST_F(ShortcutPlacementTest, ShortcutsMoveWindowsWithNumLockOrCapsLockOn) {
    const xcb_window_t logo = activeLogo("300x200+500+300");
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        key(lock);
        pressMoves("ctrl+alt+Left", logo, kLeftHalf);
        pressMoves("ctrl+alt+Right", logo, kRightHalf);
        key(lock);
    }
}

TEST_F(ShortcutPlacementTest, CtrlAltXTilesEveryWindow) {
    const xcb_window_t first = activeLogo("300x200+100+100");
    const xcb_window_t second = activeLogo("300x200+700+500");
    usage.events.clear();
    key("ctrl+alt+x");
    EXPECT_TRUE(pumpUntil([&] {
        auto a = rigDesktop->outerFrame(first);
        auto b = rigDesktop->outerFrame(second);
        return a && b && a->width == 960 && b->width == 960 && a->x + b->x == 960;
    })) << rigDesktop->outerFrame(first).value_or(RootRect{})
        << " " << rigDesktop->outerFrame(second).value_or(RootRect{});
    // tileAllWindows itself, not applyPlacement with tileAll (which would record twice).
    ASSERT_EQ(usage.events.size(), 1u);
    EXPECT_EQ(usage.events[0].properties.at("position"), "tileAll");
}
