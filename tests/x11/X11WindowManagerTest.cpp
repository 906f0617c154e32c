// The window manager on the real adapter: events from real clients and tools, tile-all,
// windows that resist, vanish or carry odd titles.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "EdidBlock.h"
#include "FakeDragInput.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/TargetGeometry.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "x11/connection/XcbReply.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"

#include <xcb/randr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <unistd.h>

namespace {

RigDesktop* rig = nullptr;

bool sameId(const WindowPtr& window, xcb_window_t id) {
    const auto* x11 = dynamic_cast<const X11WindowRef*>(window.get());
    return x11 != nullptr && x11->id() == id;
}

class X11WindowManager : public testing::Test {
protected:
    static void SetUpTestSuite() { rig = new RigDesktop(RigOptions::withLayout("side")); }
    static void TearDownTestSuite() {
        delete rig;
        rig = nullptr;
    }

    void SetUp() override {
        live = std::make_unique<LiveWindowSystem>(*rig);
        pointer = std::make_unique<X11PointerLocator>(live->connection.get(), *live->system);
        mouseUp = std::make_unique<X11MouseUpMonitor>(live->connection.get());
        settings = std::make_unique<SettingsStore>(folder.path() / "settings.json", warnings);
        manager = std::make_unique<WindowManager>(WindowManager::Dependencies{
            *live->system, *settings, usage, trace, *pointer, *mouseUp,
            [] { return std::unique_ptr<OverlayView>(); }, output, [] {}});
        manager->start();
        ASSERT_TRUE(live->pumpUntil([&] { return manager->isReady(); }));
        live->system->onWindowFrameChanged([this](const WindowFrameChangedEvent& event) {
            frameEvents.push_back({event.external, manager->isManipulating(), event.window});
        });
    }
    void TearDown() override {
        manager.reset();
        live.reset();
        rig->terminateClients();
        if (rig->options().layout != "side")
            rig->setLayout("side");
    }

    bool currentIs(xcb_window_t id) {
        return live->pumpUntil([&] { return sameId(manager->currentWindow(), id); });
    }
    // Pumps until the window manager has no request outstanding and the desktop is quiet.
    void settle() {
        live->pumpUntil([&] { return !manager->isManipulating(); });
        live->pumpUntil([] { return false; }, std::chrono::milliseconds(150));
    }

    struct FrameEvent {
        bool external;
        bool whileManipulating;
        WindowPtr window;
    };

    TemporaryFolder folder;
    std::ostringstream warnings;
    std::ostringstream output;
    RecordingUsageReporter usage;
    TraceLog trace;
    std::unique_ptr<LiveWindowSystem> live;
    std::unique_ptr<X11PointerLocator> pointer;
    std::unique_ptr<X11MouseUpMonitor> mouseUp;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<WindowManager> manager;
    std::vector<FrameEvent> frameEvents;
};

std::string hex(xcb_window_t id) {
    std::ostringstream out;
    out << "0x" << std::hex << id;
    return out.str();
}

TEST_F(X11WindowManager, ANewWindowBecomesCurrentAndActivatingAnotherAppMakesItsWindowCurrent) {
    const xcb_window_t terminal = rig->spawnTerminal("80x24+100+100");
    EXPECT_TRUE(currentIs(terminal));
    const xcb_window_t logo = rig->spawnLogo("300x200+600+100");
    EXPECT_TRUE(currentIs(logo));
    ASSERT_TRUE(live->pumpUntil([&] {
        AppPtr app = live->system->frontmostApp();
        return app && app->bundleIdentifier() == "XLogo";
    }));

    ASSERT_EQ(rig->run({"xdotool", "windowactivate", "--sync", std::to_string(terminal)}), 0);
    EXPECT_TRUE(currentIs(terminal));
    ASSERT_TRUE(live->system->frontmostApp());
    EXPECT_EQ(live->system->frontmostApp()->bundleIdentifier(), "XTerm");
    EXPECT_TRUE(sameId(live->system->frontmostApp()->mainWindow(), terminal));

    manager->applyPlacement(WindowTargetPosition::right);
    settle();
    const std::optional<RootRect> frame = rig->outerFrame(terminal);
    ASSERT_TRUE(frame);
    // The terminal's character grid may leave it a little smaller, from the top-left corner.
    EXPECT_EQ(frame->x, 960);
    EXPECT_EQ(frame->y, 0);
}

TEST_F(X11WindowManager, AMoveByAnotherProgramIsExternalAndPaneforgesOwnIsNot) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    ASSERT_TRUE(currentIs(logo));
    settle();
    frameEvents.clear();

    ASSERT_EQ(rig->run({"wmctrl", "-i", "-r", hex(logo), "-e", "0,400,300,-1,-1"}), 0);
    ASSERT_TRUE(live->pumpUntil([&] { return !frameEvents.empty(); }));
    for (const FrameEvent& event : frameEvents)
        EXPECT_TRUE(event.external);
    settle();
    frameEvents.clear();

    manager->applyPlacement(WindowTargetPosition::left);
    EXPECT_TRUE(manager->isManipulating());
    settle();
    ASSERT_FALSE(frameEvents.empty());
    for (const FrameEvent& event : frameEvents) {
        EXPECT_FALSE(event.external);
        EXPECT_TRUE(event.whileManipulating);
    }
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 0, 960, 1080}));
}

TEST_F(X11WindowManager, TileAllSpreadsFiveWindowsOverTwoMonitorsAndLeavesMinimizedOnes) {
    const xcb_window_t a = rig->spawnLogo("300x200+100+100");
    const xcb_window_t minimizedLeft = rig->spawnLogo("300x200+200+200");
    const xcb_window_t b = rig->spawnLogo("300x200+300+300");
    const xcb_window_t c = rig->spawnLogo("300x200+2100+100");
    const xcb_window_t minimizedRight = rig->spawnLogo("300x200+2200+200");
    for (xcb_window_t id : {minimizedLeft, minimizedRight})
        ASSERT_EQ(rig->run({"xdotool", "windowminimize", "--sync", std::to_string(id)}), 0);
    ASSERT_TRUE(live->pumpUntil([&] {
        const auto windows = live->system->allWindows();
        return windows.size() == 5 &&
               std::count_if(windows.begin(), windows.end(),
                             [](const WindowPtr& w) { return w->isMinimized(); }) == 2;
    }));
    const std::optional<RootRect> minimizedFrame = rig->outerFrame(minimizedRight);

    manager->tileAllWindows();
    // Completions of three requests.
    live->pumpUntil([&] {
        return rig->outerFrame(a) == RootRect{0, 0, 960, 1080} &&
               rig->outerFrame(b) == RootRect{960, 0, 960, 1080} &&
               rig->outerFrame(c) == RootRect{1920, 0, 960, 1080};
    });
    EXPECT_EQ(rig->outerFrame(a), (RootRect{0, 0, 960, 1080}));
    EXPECT_EQ(rig->outerFrame(b), (RootRect{960, 0, 960, 1080}));
    EXPECT_EQ(rig->outerFrame(c), (RootRect{1920, 0, 960, 1080}));
    settle();
    EXPECT_EQ(rig->outerFrame(minimizedRight), minimizedFrame);
    EXPECT_EQ(usage.events.back().properties.at("position"), "tileAll");
}

TEST_F(X11WindowManager, APlacementCostsOneRequestAndNoRoundTrip) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    ASSERT_TRUE(currentIs(logo));
    settle();
    // openbox answers no questions to its selection: once that is known, nothing is asked.
    ASSERT_TRUE(live->pumpUntil([&] { return live->system->windowManagerAnswers().has_value(); }));
    ASSERT_EQ(live->system->windowManagerAnswers(), std::optional(false));
    // Sequence numbers count the requests sent between two no-ops on the adapter's connection.
    xcb_connection_t* c = live->connection->raw();
    const unsigned int before = xcb_no_operation(c).sequence;
    manager->applyPlacement(WindowTargetPosition::left);
    const unsigned int after = xcb_no_operation(c).sequence;
    EXPECT_EQ(after - before - 1, 1u);
    settle();
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 0, 960, 1080}));
}

TEST_F(X11WindowManager, AWindowManagerWithoutTheMoveResizeMessageGetsConfigureRequests) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    ASSERT_TRUE(currentIs(logo));
    settle();
    // Pretend openbox never listed _NET_MOVERESIZE_WINDOW, as some window managers do not.
    const std::vector<long> supported = rig->cardinals(rig->root(), "_NET_SUPPORTED");
    std::vector<uint32_t> without;
    for (long atom : supported) {
        if (static_cast<xcb_atom_t>(atom) != rig->atom("_NET_MOVERESIZE_WINDOW"))
            without.push_back(static_cast<uint32_t>(atom));
    }
    ASSERT_LT(without.size(), supported.size());
    xcb_connection_t* c = rig->connection();
    const xcb_atom_t property = rig->atom("_NET_SUPPORTED");
    auto setSupported = [&](const std::vector<uint32_t>& atoms) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, rig->root(), property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        rig->sync();
        live->pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    };
    setSupported(without);

    // A second adapter with its trace on tells which way it asked.
    std::ostringstream traced;
    const TraceLog traceLog(traced);
    LiveWindowSystem tracing(*rig, {}, traceLog);
    const Expected<Rect> result = tracing.place(tracing.window(logo), Rect{0, 0, 960, 540});
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 540, 960, 540}));
    EXPECT_NE(traced.str().find("a configure request"), std::string::npos) << traced.str();

    std::vector<uint32_t> all(supported.begin(), supported.end());
    setSupported(all);
}

TEST_F(X11WindowManager, TileAllLeavesTheWindowsOfOtherWorkspacesAlone) {
    ASSERT_EQ(rig->run({"wmctrl", "-n", "2"}), 0);
    const xcb_window_t a = rig->spawnLogo("300x200+100+100");
    const xcb_window_t elsewhere = rig->spawnLogo("300x200+200+200");
    const xcb_window_t b = rig->spawnLogo("300x200+300+300");
    ASSERT_EQ(rig->run({"wmctrl", "-i", "-r", hex(elsewhere), "-t", "1"}), 0);
    ASSERT_TRUE(live->pumpUntil([&] { return live->system->allWindows().size() == 2; }));
    const std::optional<RootRect> before = rig->outerFrame(elsewhere);

    manager->tileAllWindows();
    live->pumpUntil([&] { return rig->outerFrame(b) == RootRect{960, 0, 960, 1080}; });
    EXPECT_EQ(rig->outerFrame(a), (RootRect{0, 0, 960, 1080}));
    EXPECT_EQ(rig->outerFrame(b), (RootRect{960, 0, 960, 1080}));
    settle();
    EXPECT_EQ(rig->outerFrame(elsewhere), before);
    ASSERT_EQ(rig->run({"wmctrl", "-n", "1"}), 0);
}

TEST_F(X11WindowManager, AWindowOffTheDesktopEdgesGoesToTheNearestMonitorAndOneInAGapStays) {
    rig->setLayout("mixed");
    ASSERT_TRUE(live->pumpUntil([&] {
        return live->system->screens().size() == 2 &&
               live->system->screens()[1]->frame().width == 1280;
    }));
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    ASSERT_TRUE(currentIs(logo));
    settle();

    struct Case {
        const char* what;
        int x, y;
        WindowTargetPosition target;
        std::optional<RootRect> expected; // none: the window stays
    };
    const Case cases[] = {
        {"off the left edge", -250, 300, WindowTargetPosition::right, RootRect{960, 0, 960, 1200}},
        {"off the right edge", 3100, 500, WindowTargetPosition::left,
         RootRect{1920, 176, 640, 1024}},
        {"in the gap above the smaller monitor", 2100, 0, WindowTargetPosition::left, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(rig->run({"xdotool", "windowsize", "--sync", std::to_string(logo), "300", "200"}),
                  0);
        ASSERT_EQ(rig->run({"xdotool", "windowmove", "--sync", std::to_string(logo),
                            std::to_string(c.x), std::to_string(c.y)}),
                  0);
        ASSERT_TRUE(live->pumpUntil([&] {
            return rig->outerFrame(logo) && rig->outerFrame(logo)->x == c.x &&
                   live->system->windowById(logo)->frame().x == c.x;
        })) << "the window manager did not let the window go there";
        const std::optional<RootRect> before = rig->outerFrame(logo);
        const std::size_t eventsBefore = usage.events.size();
        manager->applyPlacement(c.target);
        settle();
        EXPECT_EQ(usage.events.size(), eventsBefore + 1);
        EXPECT_EQ(rig->outerFrame(logo), c.expected ? c.expected : before);
    }
}

TEST_F(X11WindowManager, ATerminalEndsOnItsCharacterGridWithoutLooping) {
    const xcb_window_t terminal = rig->spawnTerminal("80x24+100+100");
    ASSERT_TRUE(currentIs(terminal));
    settle();
    int completions = 0;
    live->system->windowById(terminal)->setFrame(Rect{0, 0, 960, 1010}, [&](Expected<Rect> r) {
        EXPECT_TRUE(r);
        ++completions;
    });
    ASSERT_TRUE(live->pumpUntil([&] { return completions == 1; }));
    frameEvents.clear();
    live->pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(frameEvents.empty()) << "the terminal kept changing after the request completed";
    const std::optional<RootRect> frame = rig->outerFrame(terminal);
    ASSERT_TRUE(frame);
    // The grid may only shrink it, towards the edges the target shares with the monitor: window-
    // space y 0 with a 1010-high frame on a 1080-high monitor reaches the bottom edge, not the
    // top, so the gap goes above.
    EXPECT_EQ(frame->x, 0);
    EXPECT_EQ(frame->y + frame->height, 1080);
    EXPECT_GE(frame->y, 70);
    EXPECT_LE(frame->width, 960);
    EXPECT_GT(frame->width, 900);
    EXPECT_LE(frame->height, 1010);
    EXPECT_GT(frame->height, 950);
}

TEST_F(X11WindowManager, AMaximizedOrFullScreenWindowIsRestoredAndPlaced) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    ASSERT_TRUE(currentIs(logo));
    struct Case {
        const char* states;
        std::vector<std::string> atoms;
    };
    const Case cases[] = {
        {"maximized_vert,maximized_horz",
         {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}},
        {"maximized_horz", {"_NET_WM_STATE_MAXIMIZED_HORZ"}},
        {"fullscreen", {"_NET_WM_STATE_FULLSCREEN"}},
    };
    WindowTargetPosition target = WindowTargetPosition::bottomRight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        ASSERT_EQ(rig->run({"wmctrl", "-i", "-r", hex(logo), "-b", std::string("add,") + c.states}),
                  0);
        ASSERT_TRUE(live->pumpUntil([&] { return rig->outerFrame(logo)->width >= 1920; }));
        settle();

        target = target == WindowTargetPosition::bottomRight ? WindowTargetPosition::topLeft
                                                             : WindowTargetPosition::bottomRight;
        manager->applyPlacement(target);
        settle();
        const RootRect expected = target == WindowTargetPosition::topLeft
                                      ? RootRect{0, 0, 960, 540}
                                      : RootRect{960, 540, 960, 540};
        EXPECT_EQ(rig->outerFrame(logo), expected);
        const std::vector<long> state = rig->cardinals(logo, "_NET_WM_STATE");
        for (const std::string& atom : c.atoms)
            EXPECT_EQ(std::count(state.begin(), state.end(), static_cast<long>(rig->atom(atom))), 0)
                << atom;
    }
}

TEST_F(X11WindowManager, AWindowDestroyedWhileItsRequestIsPendingFailsTheRequest) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    WindowPtr window = live->window(logo);
    ASSERT_TRUE(window);
    settle();

    // Hold the server so the window manager cannot act on the request before the window goes.
    xcb_connection_t* c = rig->connection();
    xcb_grab_server(c);
    rig->sync();
    std::optional<Expected<Rect>> result;
    window->setFrame(Rect{0, 0, 960, 540}, [&](Expected<Rect> r) { result.emplace(r); });
    xcb_destroy_window(c, logo);
    xcb_ungrab_server(c);
    rig->sync();

    ASSERT_TRUE(live->pumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(window->isValid());
    // Asking again completes with an error as well, without touching the server.
    std::optional<Expected<Rect>> again;
    window->setFrame(Rect{0, 0, 960, 540}, [&](Expected<Rect> r) { again.emplace(r); });
    ASSERT_TRUE(live->pumpUntil([&] { return again.has_value(); }));
    EXPECT_FALSE(*again);
}

TEST_F(X11WindowManager, TitlesOfAnySizeAndEncodingAreReadAsValidText) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    WindowPtr window = live->window(logo);
    ASSERT_TRUE(window);
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"64 KiB", std::string(65536, 'a'), std::string(65536, 'a')},
        {"a stray byte",
         "ab\xFF"
         "c",
         "ab" + replacement + "c"},
        {"an overlong slash", "\xC0\xAF", replacement + replacement},
        {"a cut-off character", "end\xE2\x82", "end" + replacement + replacement},
        {"valid text", "Fenêtre — 窗口", "Fenêtre — 窗口"},
    };
    xcb_connection_t* c = rig->connection();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, logo, rig->atom("_NET_WM_NAME"),
                            rig->atom("UTF8_STRING"), 8, static_cast<uint32_t>(item.bytes.size()),
                            item.bytes.data());
        rig->sync();
        EXPECT_TRUE(live->pumpUntil([&] { return window->title() == item.expected; }))
            << window->title().size() << " bytes";
    }
    // Without _NET_WM_NAME, WM_NAME in Latin-1.
    xcb_delete_property(c, logo, rig->atom("_NET_WM_NAME"));
    const std::string latin1 = "caf\xE9";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, logo, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(latin1.size()), latin1.data());
    rig->sync();
    EXPECT_TRUE(live->pumpUntil([&] { return window->title() == "café"; })) << window->title();
}

TEST_F(X11WindowManager, ALayoutChangeIsReportedAndPlacementsFollowIt) {
    std::optional<ScreenLayoutChangedEvent> change;
    live->system->onScreenLayoutChanged(
        [&](const ScreenLayoutChangedEvent& event) { change = event; });
    rig->setLayout("above");
    ASSERT_TRUE(live->pumpUntil([&] { return change.has_value(); }));
    ASSERT_EQ(live->system->screens().size(), 2u);
    EXPECT_EQ(live->system->screens()[1]->frame(), (Rect{0, 1080, 1920, 1080}));
    EXPECT_EQ(change->added.size() + change->removed.size() + change->changed.size() > 0, true);

    // On the primary, the lower monitor.
    const xcb_window_t logo = rig->spawnLogo("300x200+100+1200");
    ASSERT_TRUE(currentIs(logo));
    settle();
    manager->applyPlacement(WindowTargetPosition::topLeft);
    settle();
    EXPECT_EQ(manager->baseY(), 1080);
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 1080, 960, 540}));
}

// The rig's one RandR output (Xvfb names it "screen"), which the primary monitor claims.
xcb_randr_output_t rigOutput() {
    xcb_connection_t* c = rig->connection();
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        c, xcb_randr_get_screen_resources_current(c, rig->root()));
    if (!resources || xcb_randr_get_screen_resources_current_outputs_length(resources.get()) < 1)
        return XCB_NONE;
    return xcb_randr_get_screen_resources_current_outputs(resources.get())[0];
}

TEST_F(X11WindowManager, AMonitorIsKnownByItsConnectorAndWhatItsEdidSays) {
    xcb_connection_t* c = rig->connection();
    const xcb_randr_output_t output = rigOutput();
    ASSERT_NE(output, static_cast<xcb_randr_output_t>(XCB_NONE));
    const xcb_atom_t edidAtom = rig->atom("EDID");
    const std::vector<std::uint8_t> edid =
        EdidBlock().text(72, 0xfc, "DELL U2720Q").text(90, 0xff, "7XKQ123").bytes();
    // A display server passes a monitor's EDID on as this output property; Xvfb has none of its
    // own, so the test gives the output one, as a driver would.
    xcb_randr_configure_output_property(c, output, edidAtom, 0, 0, 0, nullptr);
    xcb_randr_change_output_property(c, output, edidAtom, XCB_ATOM_INTEGER, 8,
                                     XCB_PROP_MODE_REPLACE, static_cast<uint32_t>(edid.size()),
                                     edid.data());
    rig->sync();

    std::optional<ScreenLayoutChangedEvent> change;
    live->system->onScreenLayoutChanged(
        [&](const ScreenLayoutChangedEvent& event) { change = event; });
    rig->setLayout("above");
    ASSERT_TRUE(live->pumpUntil([&] { return change.has_value(); }));
    xcb_randr_delete_output_property(c, output, edidAtom);
    rig->sync();
    ASSERT_EQ(live->system->screens().size(), 2u);
    // The primary monitor claims the output; the other one has none, so no EDID.
    EXPECT_EQ(live->system->screens()[0]->identity(),
              (MonitorIdentity{"BOTTOM", "DEL", "DELL U2720Q", "7XKQ123"}));
    EXPECT_EQ(live->system->screens()[1]->identity(), (MonitorIdentity{"TOP", "", "", ""}));
}

// A window made on the rig's own connection, with a type and a process id of the test's choice;
// with an id, that of a window destroyed before (the X server reuses ids the same way).
xcb_window_t createClient(const std::string& type, long pid, const std::string& name,
                          xcb_window_t reusedId = XCB_WINDOW_NONE) {
    xcb_connection_t* c = rig->connection();
    const xcb_window_t window = reusedId != XCB_WINDOW_NONE ? reusedId : xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, rig->root(), 200, 200, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const std::string wmClass = name + std::string(1, '\0') + "PaneforgeTest" + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    // A vendor type first, as some toolkits do: the first standard type counts.
    const xcb_atom_t types[] = {rig->atom("_PANEFORGE_TEST_WINDOW_TYPE"), rig->atom(type)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, rig->atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 2, types);
    const uint32_t pid32 = static_cast<uint32_t>(pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, rig->atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid32);
    xcb_map_window(c, window);
    rig->sync();
    return window;
}

TEST_F(X11WindowManager, OnlyOtherProgramsNormalWindowsAreTracked) {
    const xcb_window_t dialog = createClient("_NET_WM_WINDOW_TYPE_DIALOG", 4242, "pf-dialog");
    const xcb_window_t own = createClient("_NET_WM_WINDOW_TYPE_NORMAL", getpid(), "pf-own");
    const xcb_window_t dock = createClient("_NET_WM_WINDOW_TYPE_DOCK", 4242, "pf-dock");
    const xcb_window_t notification =
        createClient("_NET_WM_WINDOW_TYPE_NOTIFICATION", 4242, "pf-notification");
    const xcb_window_t normal = createClient("_NET_WM_WINDOW_TYPE_NORMAL", 4242, "pf-normal");
    ASSERT_TRUE(rig->waitForClient("pf-normal"));
    ASSERT_TRUE(live->pumpUntil([&] { return live->system->windowById(normal) != nullptr; }));
    EXPECT_TRUE(live->system->windowById(dialog));
    for (xcb_window_t ignored : {own, dock, notification})
        EXPECT_EQ(live->system->windowById(ignored), nullptr) << ignored;
    for (xcb_window_t window : {dialog, own, dock, notification, normal})
        xcb_destroy_window(rig->connection(), window);
    rig->sync();
}

bool listed(xcb_window_t window) {
    const std::vector<xcb_window_t> clients = rig->clientList();
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// The adapter is not pumped while the window manager swaps the windows, so it only ever reads a
// client list that holds the id: the case of a busy Paneforge, made deterministic.
TEST_F(X11WindowManager, ANewWindowWithTheIdOfAnIgnoredOneIsTracked) {
    const xcb_window_t id = createClient("_NET_WM_WINDOW_TYPE_DOCK", 4242, "pf-dock-before");
    ASSERT_TRUE(rig->waitUntil([&] { return listed(id); }));
    live->pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(live->system->windowById(id), nullptr);

    xcb_destroy_window(rig->connection(), id);
    createClient("_NET_WM_WINDOW_TYPE_NORMAL", 4242, "pf-normal-after", id);
    ASSERT_TRUE(rig->waitForClient("pf-normal-after"));

    EXPECT_TRUE(live->window(id)) << "the new window was taken for the dock it replaced";
    xcb_destroy_window(rig->connection(), id);
    rig->sync();
}

// Started while the window manager lags behind: the client list still names a window that is
// gone, and a new window then gets its id.
TEST_F(X11WindowManager, AWindowGoneWhenFirstReadDoesNotHideANewOneWithItsId) {
    const xcb_window_t id = createClient("_NET_WM_WINDOW_TYPE_NORMAL", 4242, "pf-gone-before");
    ASSERT_TRUE(rig->waitForClient("pf-gone-before"));
    const std::optional<pid_t> windowManager = rig->recordedPid("wm");
    ASSERT_TRUE(windowManager);

    std::unique_ptr<LiveWindowSystem> lagging;
    {
        // The window manager runs again whatever happens here, or the tests after this one
        // would find it frozen.
        struct Resume {
            pid_t pid;
            ~Resume() { kill(pid, SIGCONT); }
        };
        ASSERT_EQ(kill(*windowManager, SIGSTOP), 0);
        const Resume resume{*windowManager};
        xcb_destroy_window(rig->connection(), id);
        rig->sync();
        lagging = std::make_unique<LiveWindowSystem>(*rig);
        createClient("_NET_WM_WINDOW_TYPE_NORMAL", 4242, "pf-gone-after", id);
    }
    ASSERT_TRUE(rig->waitForClient("pf-gone-after"));

    EXPECT_TRUE(lagging->window(id)) << "the id stayed ignored after its first window had gone";
    lagging.reset();
    xcb_destroy_window(rig->connection(), id);
    rig->sync();
}

TEST_F(X11WindowManager, ClientSideShadowsLieOutsideThePlacedFrame) {
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    WindowPtr window = live->window(logo);
    ASSERT_TRUE(window);
    // A client that draws its own 12-px shadow (top 8) inside its window, as GTK does.
    const uint32_t shadow[4] = {12, 12, 8, 16};
    xcb_change_property(rig->connection(), XCB_PROP_MODE_REPLACE, logo,
                        rig->atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, shadow);
    rig->sync();
    // (The rig reads the visible frame, shadows excluded, as Paneforge must.)
    ASSERT_TRUE(live->pumpUntil([&] {
        const std::optional<RootRect> outer = rig->outerFrame(logo);
        return window->frame().width == outer->width && outer->width == 300 + 2 - 24;
    }));

    const Expected<Rect> result = live->place(window, Rect{0, 540, 960, 540});
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), (Rect{0, 540, 960, 540}));
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 0, 960, 540}));
    // The window manager's frame holds the shadow around the visible frame.
    const std::vector<long> extents = rig->cardinals(logo, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u);
    const std::optional<RootRect> client = rig->clientGeometry(logo);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->x - extents[0], -12);
    EXPECT_EQ(client->y - extents[2], -8);
}

TEST_F(X11WindowManager, ARequestWaitsWhileTheWindowManagerHoldsTheWindowItMoves) {
    // mutter and muffin grab the keyboard to a window's frame while they move it, take no move
    // from another program meanwhile, and handle the release after Paneforge has heard it. A
    // keyboard grab to the frame stands for theirs here; a shortcut's grab on the root is no
    // such hold. The fallback wait is long so that only the ungrab can send the request.
    X11WindowSystem::Timing timing;
    timing.releaseWait = std::chrono::milliseconds(60000);
    LiveWindowSystem held(*rig, timing);
    const xcb_window_t logo = rig->spawnLogo("300x200+600+100");
    ASSERT_EQ(rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)}), 0);
    WindowPtr window = held.window(logo);
    ASSERT_TRUE(window);
    xcb_connection_t* c = rig->connection();
    xcb_window_t frame = logo;
    while (true) {
        XcbReply<xcb_query_tree_reply_t> up(c, xcb_query_tree(c, frame));
        ASSERT_TRUE(up.get() != nullptr);
        if (up->parent == rig->root())
            break;
        frame = up->parent;
    }
    ASSERT_NE(frame, logo) << "the window manager frames its windows";
    const std::optional<RootRect> before = rig->outerFrame(logo);

    const auto grabTo = [&](xcb_window_t grabWindow) {
        XcbReply<xcb_grab_keyboard_reply_t> grab(
            c, xcb_grab_keyboard(c, 0, grabWindow, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC));
        return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    };
    ASSERT_TRUE(grabTo(frame));
    // The grab's focus events reach the adapter before the request, as a drag's do.
    held.pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    std::optional<Expected<Rect>> result;
    window->setFrame(Rect{0, 540, 960, 540},
                     [&](Expected<Rect> r) { result.emplace(std::move(r)); });
    held.pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(rig->outerFrame(logo), before) << "moved while the window manager held it";
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    rig->sync();
    ASSERT_TRUE(held.pumpUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{0, 0, 960, 540}));

    // A grab on the root, as a shortcut's, holds nothing back.
    ASSERT_TRUE(grabTo(rig->root()));
    held.pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    const Expected<Rect> placed = held.place(window, Rect{960, 540, 960, 540});
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    rig->sync();
    ASSERT_TRUE(placed);
    EXPECT_EQ(rig->outerFrame(logo), (RootRect{960, 0, 960, 540}));
}

} // namespace
