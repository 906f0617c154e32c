// The guide on a desktop where Paneforge cannot control windows (no window manager): it shows,
// and Done ends this Paneforge and starts a new one, which finds the desktop as it was.
#include "RigDesktop.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

constexpr const char* kGuideTitle = "Paneforge cannot control windows here";

std::vector<std::string> guideWindows(RigDesktop& rig) {
    std::vector<std::string> ids;
    std::istringstream found(
        rig.capture({"xdotool", "search", "--onlyvisible", "--name", kGuideTitle}));
    for (std::string id; found >> id;)
        ids.push_back(id);
    return ids;
}

pid_t pidOfWindow(RigDesktop& rig, const std::string& id) {
    const std::string text = rig.capture({"xprop", "-id", id, "_NET_WM_PID"});
    const auto equals = text.find('=');
    return equals == std::string::npos ? 0 : std::stoi(text.substr(equals + 1));
}

// Paneforge's folders in a temporary home, English, and services that answer nothing.
void isolate(const TemporaryFolder& home) {
    for (const char* sub : {"config", "state", "run"})
        std::filesystem::create_directories(home.path() / sub);
    std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
    setenv("LANGUAGE", "en", 1);
    unsetenv("LANG");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    // Nothing answers here: the services stay out of the way.
    setenv("PANEFORGE_API_BASE_ADDRESS", "http://127.0.0.1:9", 1);
    setenv("PANEFORGE_REPORT_BASE_ADDRESS", "http://127.0.0.1:9", 1);
}

} // namespace

TEST(GuideRelaunch, DoneEndsThisPaneforgeAndStartsANewOneThatShowsTheGuideAgain) {
    RigOptions options;
    options.windowManager = "none";
    RigDesktop rig(options);
    TemporaryFolder home;
    isolate(home);

    const pid_t first = rig.spawn({PANEFORGE_BINARY});
    ASSERT_TRUE(rig.waitUntil([&] { return guideWindows(rig).size() == 1; }));
    EXPECT_EQ(pidOfWindow(rig, guideWindows(rig).front()), first);

    // Without a window manager nothing gives the guide the focus: give it, then press Return.
    rig.run({"xdotool", "windowfocus", "--sync", guideWindows(rig).front()});
    rig.run({"xdotool", "key", "Return"});

    int status = 0;
    EXPECT_TRUE(rig.waitUntil([&] { return ::waitpid(first, &status, WNOHANG) == first; }))
        << "Done did not end the first Paneforge";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // What the first wrote without a flush (the status item's position, like a skipped version)
    // was saved before it made way for the second.
    std::ifstream saved(home.path() / "config/com.brightfen.Paneforge/settings.json");
    const std::string settings{std::istreambuf_iterator<char>(saved), {}};
    EXPECT_NE(settings.find("NSStatusItem Preferred Position Item-0"), std::string::npos)
        << settings;

    // The server may hand the new client the same window ids: tell the processes apart by pid.
    pid_t second = 0;
    EXPECT_TRUE(rig.waitUntil([&] {
        const auto windows = guideWindows(rig);
        if (windows.size() != 1)
            return false;
        const pid_t owner = pidOfWindow(rig, windows.front());
        if (owner <= 0 || owner == first)
            return false;
        second = owner;
        return true;
    })) << "no new Paneforge showed the guide";
    // The relaunched Paneforge is no child of ours: end it ourselves.
    if (second > 0)
        ::kill(second, SIGTERM);
}

// An autostart entry ran Paneforge before the window manager: the guide shows, and closes by
// itself once a window manager starts; Paneforge keeps running.
TEST(GuideRelaunch, AWindowManagerStartingLaterClosesTheGuide) {
    RigOptions options;
    options.windowManager = "none";
    RigDesktop rig(options);
    TemporaryFolder home;
    isolate(home);

    const pid_t paneforge = rig.spawn({PANEFORGE_BINARY});
    ASSERT_TRUE(rig.waitUntil([&] { return guideWindows(rig).size() == 1; }));
    rig.startWindowManager("openbox");
    EXPECT_TRUE(rig.waitUntil([&] { return guideWindows(rig).empty(); }))
        << "the guide stayed up after the window manager started";
    int status = 0;
    EXPECT_EQ(::waitpid(paneforge, &status, WNOHANG), 0) << "Paneforge ended";
}
