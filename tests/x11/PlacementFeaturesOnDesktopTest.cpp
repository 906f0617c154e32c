// Restore, size cycling, monitor moves, excluded applications and gaps on a real desktop: real
// clients, real key presses (XTest through xdotool) on the shortcuts Paneforge grabs, real
// title-bar drags, and frames read back on the rig's own connection. Runs under openbox and, in
// a second run, under a desktop's own window manager (see CMakeLists.txt).
#include "InProcessPaneforge.h"
#include "RigDesktop.h"
#include "TitleBarPress.h"

#include "logic/app/StatusMenuController.h"
#include "logic/settings/ExcludedApplications.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/windows/X11WindowRef.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

RigDesktop* rig = nullptr;
QApplication* application = nullptr;
InProcessPaneforge* paneforge = nullptr;

// Key codes of the stored form (the US positions): H 4, R 15, N 45, P 35.
constexpr std::uint32_t kCtrlAlt = 0xC0000;
// Desktops' managers hold Ctrl+Alt with the arrows (workspaces); these combinations are free
// under every manager of the rig.
const std::pair<const char*, Shortcut> kTestShortcuts[] = {
    {"left", Shortcut(4, kCtrlAlt)},        // ctrl+alt+h
    {"restore", Shortcut(15, kCtrlAlt)},    // ctrl+alt+r
    {"nextScreen", Shortcut(45, kCtrlAlt)}, // ctrl+alt+n
};

std::string windowManagerUnderTest() {
    const char* name = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return name != nullptr && *name != '\0' ? name : "openbox";
}

class PlacementFeaturesOnDesktop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RigOptions options = RigOptions::withLayout("single");
        options.windowManager = windowManagerUnderTest();
        rig = new RigDesktop(options);
        static int argc = 1;
        static char name[] = "features-test";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = new QApplication(argc, argv);
        paneforge = new InProcessPaneforge();
        ASSERT_TRUE(pumpUntil([] { return paneforge->isReady(); }));
    }
    static void TearDownTestSuite() {
        delete paneforge;
        paneforge = nullptr;
        delete application;
        application = nullptr;
        delete rig;
        rig = nullptr;
    }

    void SetUp() override {
        SettingsStore& settings = *paneforge->settings;
        for (const auto& [key, shortcut] : kTestShortcuts)
            settings.setData(key, shortcut.archived());
        hotkeys = std::make_unique<X11HotkeyGrabber>(*paneforge->connection);
        binder = std::make_unique<SettingsShortcutBinder>(settings, *hotkeys, paneforge->trace);
        shortcuts = std::make_unique<ShortcutManager>(settings);
        bindings = std::make_unique<StatusMenuController>(
            StatusMenuController::Dependencies{*paneforge->manager, *shortcuts, settings, *binder});
        bindings->bindShortcuts();
        paneforge->connection->flush();
        for (const auto& [key, shortcut] : kTestShortcuts)
            ASSERT_EQ(binder->status(key).state, BindingState::active)
                << key << " is held by " << windowManagerUnderTest();
    }
    void TearDown() override {
        if (pressed)
            runWhilePumping({"xdotool", "mouseup", "1"});
        bindings.reset();
        binder.reset();
        hotkeys.reset();
        for (pid_t pid : clients)
            rig->terminate(pid);
        SettingsStore& settings = *paneforge->settings;
        for (const SettingKey& key :
             {SettingsKeys::windowGap, SettingsKeys::cycleSizesOnRepeat,
              SettingsKeys::excludedApplications, SettingsKeys::restoreSizeOnDragAway})
            settings.removeObject(key.name);
        if (rig->monitors().size() != 1)
            rig->setLayout("single");
    }

    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = 5s) {
        return rig->waitUntil(condition, timeout, [] { QCoreApplication::processEvents(); });
    }
    static int runWhilePumping(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            return -1;
        int status = 0;
        pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    xcb_window_t spawn(const std::string& program, const std::string& geometry) {
        const std::string name = "pf-features-" + std::to_string(++spawned);
        clients.push_back(rig->spawn({program, "-name", name, "-geometry", geometry}));
        const auto window = rig->waitForClient(name);
        if (!window)
            throw std::runtime_error(program + " did not appear");
        pumpUntil([&] { return paneforge->windowSystem->windowById(*window) != nullptr; });
        return *window;
    }
    // Makes the window the active one and waits until Paneforge has it as its current window.
    void activate(xcb_window_t window) {
        ASSERT_EQ(runWhilePumping({"xdotool", "windowactivate", "--sync", std::to_string(window)}),
                  0);
        ASSERT_TRUE(pumpUntil([&] {
            const auto* current =
                dynamic_cast<const X11WindowRef*>(paneforge->manager->currentWindow().get());
            return current && current->id() == window;
        }));
    }
    // Presses a combination and waits until the window's frame settles on a new value.
    std::optional<RootRect> pressAndSettle(const std::string& keys, xcb_window_t window) {
        const auto before = rig->outerFrame(window);
        EXPECT_EQ(runWhilePumping({"xdotool", "key", keys}), 0);
        pumpUntil([&] { return rig->outerFrame(window) != before; });
        return settled(window);
    }
    // The frame once it has not changed for a few round trips.
    std::optional<RootRect> settled(xcb_window_t window) {
        std::optional<RootRect> last = rig->outerFrame(window);
        int same = 0;
        pumpUntil([&] {
            const auto now = rig->outerFrame(window);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 10;
        });
        return last;
    }

    std::unique_ptr<X11HotkeyGrabber> hotkeys;
    std::unique_ptr<SettingsShortcutBinder> binder;
    std::unique_ptr<ShortcutManager> shortcuts;
    std::unique_ptr<StatusMenuController> bindings;
    std::vector<pid_t> clients;
    int spawned = 0;
    bool pressed = false;
};

// The rig's single monitor is 1920 x 1080 without panels.
constexpr RootRect kLeftHalf{0, 0, 960, 1080};

TEST_F(PlacementFeaturesOnDesktop, ThreePressesOfLeftCycleTheWidthWhenAskedTo) {
    paneforge->settings->setBool(SettingsKeys::cycleSizesOnRepeat, true);
    const xcb_window_t logo = spawn("xlogo", "300x200+500+300");
    activate(logo);
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", logo), kLeftHalf);
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", logo), (RootRect{0, 0, 1280, 1080}));
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", logo), (RootRect{0, 0, 640, 1080}));
}

TEST_F(PlacementFeaturesOnDesktop, RestoreShortcutGivesBackTheFirstFrame) {
    const xcb_window_t logo = spawn("xlogo", "300x200+500+300");
    activate(logo);
    const auto before = settled(logo);
    ASSERT_TRUE(before);
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", logo), kLeftHalf);
    EXPECT_EQ(pressAndSettle("ctrl+alt+r", logo), before);
}

TEST_F(PlacementFeaturesOnDesktop, DraggedAwayAndDroppedAPlacedWindowGetsItsSizeBack) {
    const xcb_window_t logo = spawn("xlogo", "300x200+500+300");
    activate(logo);
    const auto own = settled(logo);
    ASSERT_TRUE(own);
    ASSERT_EQ(pressAndSettle("ctrl+alt+h", logo), kLeftHalf);

    // Grab the title bar a quarter along, drop at 15 % across and half-way down: no zone there.
    const auto placed = rig->outerFrame(logo);
    const int grabX = placed->x + placed->width / 4;
    const int grabY = placed->y + 8;
    const int dropX = 288, dropY = 540;
    const auto stepsTo = [&](std::vector<std::string> command, int first, int last) {
        for (int step = first; step <= last; ++step)
            command.insert(command.end(),
                           {"mousemove", std::to_string(grabX + (dropX - grabX) * step / 8),
                            std::to_string(grabY + (dropY - grabY) * step / 8), "sleep", "0.02"});
        return command;
    };
    const TitleBarPress::Steps steps{
        .pressAndMove =
            [&] {
                pressed = runWhilePumping(stepsTo({"xdotool", "mousemove", std::to_string(grabX),
                                                   std::to_string(grabY), "mousedown", "1"},
                                                  1, 2)) == 0;
                return pressed;
            },
        .release =
            [&] {
                runWhilePumping({"xdotool", "mouseup", "1"});
                pressed = false;
            },
        .frame = [&] { return rig->outerFrame(logo); },
        .waitUntil = [](const std::function<bool()>& condition,
                        std::chrono::milliseconds time) { return pumpUntil(condition, time); },
    };
    ASSERT_EQ(TitleBarPress::untilTheWindowMoves(steps, 15s), TitleBarPress::Outcome::dragging)
        << "the window manager never took the press on the title bar as a drag";
    ASSERT_EQ(runWhilePumping(stepsTo({"xdotool"}, 3, 8)), 0);
    const auto dropped = settled(logo);
    ASSERT_EQ(runWhilePumping({"xdotool", "mouseup", "1"}), 0);
    pressed = false;
    ASSERT_TRUE(pumpUntil([&] { return rig->outerFrame(logo)->width == own->width; }))
        << *rig->outerFrame(logo);
    const auto restored = settled(logo);
    EXPECT_EQ(restored->width, own->width);
    EXPECT_EQ(restored->height, own->height);
    // The pointer keeps its spot: a quarter along the title bar, as far below the top.
    const int pointerX = dropX, pointerY = dropY;
    EXPECT_NEAR(restored->x + restored->width / 4.0, pointerX, 2) << *restored;
    EXPECT_NEAR(pointerY - restored->y, pointerY - dropped->y, 2) << *restored;
}

TEST_F(PlacementFeaturesOnDesktop, NextMonitorFromTheBottomMonitorGoesUpAndKeepsTheHalf) {
    if (windowManagerUnderTest().rfind("xfwm4", 0) == 0)
        GTEST_SKIP() << "xfwm4 knows only monitors that have a RandR output (through GDK); the "
                        "rig's second monitor is an xrandr --setmonitor monitor without one, so "
                        "xfwm4 keeps the last 29 px of any window on the first monitor";
    rig->setLayout("above"); // a 1920 x 1080 monitor above the primary one
    const auto monitors = rig->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const RootRect bottom = monitors[0].y > monitors[1].y ? monitors[0] : monitors[1];
    const RootRect top = monitors[0].y > monitors[1].y ? monitors[1] : monitors[0];
    const xcb_window_t logo = spawn("xlogo", "300x200+" + std::to_string(bottom.x + 500) + "+" +
                                                 std::to_string(bottom.y + 300));
    activate(logo);
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", logo),
              (RootRect{bottom.x, bottom.y, bottom.width / 2, bottom.height}));
    EXPECT_EQ(pressAndSettle("ctrl+alt+n", logo),
              (RootRect{top.x, top.y, top.width / 2, top.height}));
    EXPECT_EQ(pressAndSettle("ctrl+alt+n", logo),
              (RootRect{bottom.x, bottom.y, bottom.width / 2, bottom.height}));
}

TEST_F(PlacementFeaturesOnDesktop, AnExcludedApplicationStaysPutWhileAnotherMoves) {
    ExcludedApplications(*paneforge->settings).add("XLogo");
    const xcb_window_t logo = spawn("xlogo", "300x200+500+300");
    // A client of another class (PaneforgeHinted) that takes the focus like xlogo.
    const std::string name = "pf-features-" + std::to_string(++spawned);
    clients.push_back(rig->spawn(
        {"/usr/bin/python3", PANEFORGE_RIG_FOLDER "/hinted.py", name, "300x200+900+500"}));
    const auto other = rig->waitForClient(name);
    ASSERT_TRUE(other);
    pumpUntil([&] { return paneforge->windowSystem->windowById(*other) != nullptr; });

    activate(logo);
    const auto logoBefore = settled(logo);
    runWhilePumping({"xdotool", "key", "ctrl+alt+h"});
    pumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(rig->outerFrame(logo), logoBefore) << "the excluded xlogo moved by its shortcut";
    activate(*other);
    EXPECT_EQ(pressAndSettle("ctrl+alt+h", *other), kLeftHalf);
    EXPECT_EQ(rig->outerFrame(logo), logoBefore) << "the excluded xlogo moved";
    const auto beforeTiling = pressAndSettle("ctrl+alt+r", *other);
    paneforge->manager->tileAllWindows();
    // The two frames differ from the start: wait for the tiled window to move.
    pumpUntil([&] { return rig->outerFrame(*other) != beforeTiling; });
    const auto tiled = settled(*other);
    ASSERT_TRUE(tiled);
    EXPECT_EQ(tiled->x, 0) << "alone in the grid, the other window takes its first cell";
    EXPECT_EQ(rig->outerFrame(logo), logoBefore) << "tile-all moved the excluded xlogo";
}

TEST_F(PlacementFeaturesOnDesktop, A16PixelGapSeparatesHalvesAndEdges) {
    paneforge->settings->setInteger(SettingsKeys::windowGap, 16);
    const xcb_window_t first = spawn("xlogo", "300x200+500+300");
    const xcb_window_t second = spawn("xlogo", "300x200+900+500");
    activate(first);
    const auto left = pressAndSettle("ctrl+alt+h", first);
    activate(second);
    paneforge->manager->applyPlacement(WindowTargetPosition::right);
    pumpUntil([&] { return rig->outerFrame(second)->x > 960; });
    const auto right = settled(second);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(*left, (RootRect{16, 16, 960 - 24, 1080 - 32}));
    EXPECT_EQ(right->x - (left->x + left->width), 16);
    EXPECT_EQ(1920 - (right->x + right->width), 16);
}

} // namespace
