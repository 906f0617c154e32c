// What happens when the desktop fails under Paneforge: the window manager goes and comes back,
// the X server dies, there is no display or no RandR. Paneforge itself runs as a process where
// its exit is what is tested.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "FakeDragInput.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Paneforge as a process on the rig, its standard output and error in files.
struct PaneforgeProcess {
    PaneforgeProcess(RigDesktop& rig, const TemporaryFolder& folder,
                     const std::string& display = "") {
        const std::string environment =
            "XDG_CONFIG_HOME='" + folder.path().string() + "' XDG_STATE_HOME='" +
            folder.path().string() + "' XDG_RUNTIME_DIR='" + folder.path().string() +
            "' PANEFORGE_TRACE=1 " + (display.empty() ? "" : "DISPLAY='" + display + "' ");
        out = folder.path() / "stdout";
        err = folder.path() / "stderr";
        pid = rig.spawn({"sh", "-c",
                         "ulimit -c 0; exec env " + environment + "'" PANEFORGE_BINARY "' >'" +
                             out.string() + "' 2>'" + err.string() + "'"});
    }
    pid_t pid = 0;
    std::filesystem::path out;
    std::filesystem::path err;
};

TEST(X11Recovery, PaneforgeWithoutADisplayPrintsTheFatalLineAndExitsWithStatusOne) {
    RigDesktop rig(RigOptions::withLayout("single"));
    TemporaryFolder folder;
    PaneforgeProcess paneforge(rig, folder, ":4242");
    const std::optional<int> status = rig.waitForExit(paneforge.pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(contentsOf(paneforge.out),
              "Fatal error: failed to initialize X11WindowSystem: cannot "
              "open the X display \":4242\"\n");
}

TEST(X11Recovery, PaneforgeWithoutRandrSaysSoAndExits) {
    RigOptions options = RigOptions::withLayout("none");
    options.windowManager = "none";
    options.serverOptions = {"-extension", "RANDR"};
    RigDesktop rig(options);
    TemporaryFolder folder;
    PaneforgeProcess paneforge(rig, folder);
    const std::optional<int> status = rig.waitForExit(paneforge.pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(contentsOf(paneforge.out), "Fatal error: failed to initialize X11WindowSystem: the X "
                                         "server has no RandR extension (RandR 1.5 is needed)\n");
}

TEST(X11Recovery, PaneforgeExitsWithOneClearLineWhenTheXServerDies) {
    RigDesktop rig(RigOptions::withLayout("single"));
    TemporaryFolder folder;
    PaneforgeProcess paneforge(rig, folder);
    ASSERT_TRUE(rig.waitUntil([&] {
        return contentsOf(paneforge.err).find("started") != std::string::npos;
    })) << contentsOf(paneforge.err);
    rig.killServer();
    const std::optional<int> status = rig.waitForExit(paneforge.pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    // Paneforge's own line, also when Qt's connection notices first (Qt's Xlib path would add
    // Xlib's two lines of its own): one line, besides the trace.
    std::vector<std::string> lines;
    std::istringstream all(contentsOf(paneforge.out) + contentsOf(paneforge.err));
    for (std::string line; std::getline(all, line);) {
        if (line.rfind("[paneforge]", 0) != 0)
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << contentsOf(paneforge.out) << contentsOf(paneforge.err);
    EXPECT_EQ(lines[0], "Fatal error: lost the connection to the X server");
}

class X11WindowManagerRestart : public testing::Test {
protected:
    RigDesktop rig{RigOptions::withLayout("single")};
};

TEST_F(X11WindowManagerRestart, PlacementKeepsWorkingWithoutAndAfterTheWindowManager) {
    const xcb_window_t logo = rig.spawnLogo("300x200+100+100");
    LiveWindowSystem live(rig);
    TemporaryFolder folder;
    std::ostringstream warnings, output;
    SettingsStore settings(folder.path() / "settings.json", warnings);
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    WindowManager manager(
        WindowManager::Dependencies{*live.system, settings, usage, trace, pointer, mouseUp,
                                    [] { return std::unique_ptr<OverlayView>(); }, output, [] {}});
    manager.start();
    ASSERT_TRUE(live.pumpUntil([&] { return manager.isReady(); }));
    ASSERT_TRUE(live.window(logo));
    ASSERT_TRUE(live.system->hasWindowManager());

    rig.stopWindowManager();
    ASSERT_TRUE(live.pumpUntil([&] { return !live.system->hasWindowManager(); }));
    // No managed windows without a window manager: the request ends quietly, nothing breaks.
    const std::optional<RootRect> before = rig.clientGeometry(logo);
    manager.applyPlacement(WindowTargetPosition::right);
    live.pumpUntil([&] { return !manager.isManipulating(); });
    live.pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(rig.clientGeometry(logo), before);

    rig.startWindowManager();
    ASSERT_TRUE(live.pumpUntil(
        [&] { return live.system->hasWindowManager() && !live.system->allWindows().empty(); }));
    live.pumpUntil([&] { return rig.outerFrame(logo) != rig.clientGeometry(logo); });
    manager.applyPlacement(WindowTargetPosition::left);
    live.pumpUntil([&] { return rig.outerFrame(logo) == RootRect{0, 0, 960, 1080}; });
    EXPECT_EQ(rig.outerFrame(logo), (RootRect{0, 0, 960, 1080}));
    EXPECT_EQ(output.str(), "");
}

TEST_F(X11WindowManagerRestart, VisibleFramesFollowPanelsThatComeAndGo) {
    LiveWindowSystem live(rig);
    const Rect whole{0, 0, 1920, 1080};
    ASSERT_EQ(live.system->screens().at(0)->visibleFrame(), whole);

    rig.addPanel("MAIN:top:30");
    EXPECT_TRUE(live.pumpUntil([&] {
        return live.system->screens().at(0)->visibleFrame() == Rect{0, 0, 1920, 1050};
    }));

    const xcb_window_t panel = static_cast<xcb_window_t>(
        std::stoul(contentsOf(rig.directory() + "/panel-MAIN.id"), nullptr, 16));
    xcb_destroy_window(rig.connection(), panel);
    rig.sync();
    EXPECT_TRUE(
        live.pumpUntil([&] { return live.system->screens().at(0)->visibleFrame() == whole; }));
}

} // namespace
