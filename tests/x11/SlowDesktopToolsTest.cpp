// Paneforge on a desktop whose settings tools (gsettings, xfconf-query) take ten seconds to
// answer, as on a session whose dconf or xfconfd is stuck: it keeps serving throughout (start-up,
// a keyboard mapping change, the preferences), and the desktop's binding shows up once the tool
// answers. The tools are stand-ins first on PATH; the window manager and the tray are real.
#include "RigDesktop.h"
#include "TemporaryFolder.h"
#include "TrayWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

using TrayWindows::embeddedIcon;
using TrayWindows::menuIsOpen;

// Longer than any stall the trace may show, and longer than the old tool time-out (2 s), so a
// binding that arrives proves the answer was waited for without blocking.
constexpr int kToolSeconds = 10;

struct SlowDesktop {
    const char* name;
    const char* currentDesktop;
    const char* windowManager;
    // The stand-in's answer to the keybinding query.
    const char* tool;
    const char* bindingsOutput;
    // The holder `paneforge --shortcuts` names for Ctrl+Alt+C once the answer is in.
    const char* holder;
    // A run the preferences start (the window manager's drag-tiling flag), if any.
    const char* preferencesRun;
};

const SlowDesktop kDesktops[] = {
    {"GnomeSettings", "GNOME", "openbox", "gsettings",
     "org.gnome.desktop.wm.keybindings show-desktop ['<Control><Alt>c']", "GNOME: show-desktop",
     nullptr},
    {"XfceSettings", "XFCE", "openbox", "xfconf-query",
     "/xfwm4/custom/<Primary><Alt>c      show_desktop_key", "Xfce: show_desktop_key", nullptr},
    // marco is in the quirks table: opening the preferences asks gsettings for its tiling flag.
    {"MateSettingsAndTilingFlag", "MATE", "marco", "gsettings",
     "org.mate.Marco.global-keybindings show-desktop '<Control><Alt>c'", "MATE: show-desktop",
     "get org.mate.Marco.general allow-tiling"},
};

RigOptions rigOptions(const SlowDesktop& desktop) {
    RigOptions options;
    options.windowManager = desktop.windowManager;
    return options;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class SlowDesktopTools : public testing::TestWithParam<SlowDesktop> {
protected:
    void SetUp() override {
        for (const char* sub : {"config/com.brightfen.Paneforge", "state", "run", "bin"})
            std::filesystem::create_directories(home.path() / sub);
        std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
        std::ofstream(home.path() / "config/com.brightfen.Paneforge/settings.json")
            << R"({"PFFirstLaunch": true})";
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", GetParam().currentDesktop, 1);
        setenv("LANGUAGE", "en", 1);
        for (const char* variable : {"PANEFORGE_API_BASE_ADDRESS", "PANEFORGE_REPORT_BASE_ADDRESS"})
            setenv(variable, "http://127.0.0.1:9/", 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
        // Each stand-in notes its call, takes its time, then answers the keybinding query of
        // this desktop (and "true" to a flag) and nothing else.
        for (const char* tool : {"gsettings", "xfconf-query"}) {
            const bool answers = std::string(tool) == GetParam().tool;
            std::ofstream script(home.path() / "bin" / tool);
            script << "#!/bin/sh\n"
                   << "echo \"$*\" >> '" << calls().string() << "'\n"
                   << "sleep " << kToolSeconds << "\n"
                   << "case \"$1\" in\n"
                   << "get) echo true ;;\n"
                   << "-c) case \"$*\" in *' -p '*) echo true ;; *) "
                   << (answers
                           ? "cat <<'EOF'\n" + std::string(GetParam().bindingsOutput) + "\nEOF\n"
                           : "")
                   << ": ;; esac ;;\n"
                   << "list-recursively) "
                   << (answers ? "case \"$2\" in *keybindings) cat <<'EOF'\n" +
                                     std::string(GetParam().bindingsOutput) + "\nEOF\n;; esac"
                               : ":")
                   << " ;;\n"
                   << "esac\n";
            script.close();
            std::filesystem::permissions(home.path() / "bin" / tool,
                                         std::filesystem::perms::owner_all);
        }
        setenv("PATH", ((home.path() / "bin").string() + ":" + originalPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", originalPath.c_str(), 1); }

    std::filesystem::path calls() const { return home.path() / "calls"; }
    std::filesystem::path traceFile() const { return home.path() / "trace"; }
    int paneforge(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{PANEFORGE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return rig.run(argv);
    }
    // Ctrl+Alt+C's line of `paneforge --shortcuts`.
    std::string centreLine() {
        std::istringstream lines(rig.capture({PANEFORGE_BINARY, "--shortcuts"}));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("center\t"))
                return line;
        return {};
    }
    void expectServing(const char* when, xcb_window_t logo, const RootRect& target) {
        SCOPED_TRACE(when);
        rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
        EXPECT_EQ(paneforge({"--place", target.x == 0 ? "left" : "right"}), 0);
        EXPECT_EQ(rig.outerFrame(logo), target);
        const RootRect icon = embeddedIcon(rig).value_or(RootRect{});
        bool open = false;
        // A popup opening while a window is still being focused can lose its grab and close at
        // once (a user would click again).
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            rig.run({"xdotool", "mousemove", std::to_string(icon.x + icon.width / 2),
                     std::to_string(icon.y + icon.height / 2), "click", "1"});
            open = rig.waitUntil([&] { return menuIsOpen(rig); }, std::chrono::seconds(3));
        }
        EXPECT_TRUE(open) << "the tray menu";
        rig.run({"xdotool", "key", "Escape"});
        EXPECT_TRUE(rig.waitUntil([&] { return !menuIsOpen(rig); }));
    }

    TemporaryFolder home;
    RigDesktop rig{rigOptions(GetParam())};
    const std::string originalPath = std::getenv("PATH");
};

} // namespace

TEST_P(SlowDesktopTools, PaneforgeServesWhileTheDesktopsToolsTakeTheirTime) {
    const SlowDesktop& desktop = GetParam();
    rig.spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
               "--height", "28", "--SetDockType", "true"});
    const xcb_window_t logo = rig.spawnLogo("400x300+700+300");
    setenv("PANEFORGE_TRACE", "1", 1);
    setenv("PANEFORGE_STALL_MONITOR", "1", 1);
    const pid_t pid = rig.spawn(
        {"/bin/sh", "-c", "exec \"$0\" 2> \"$1\"", PANEFORGE_BINARY, traceFile().string()});
    unsetenv("PANEFORGE_TRACE");
    unsetenv("PANEFORGE_STALL_MONITOR");
    ASSERT_TRUE(rig.waitUntil([&] { return paneforge({"--shortcuts"}) == 0; }));
    ASSERT_TRUE(rig.waitUntil([&] { return embeddedIcon(rig).has_value(); }));
    ASSERT_TRUE(rig.waitUntil([&] { return !contents(calls()).empty(); })) << "no read at start";

    const RootRect monitor = rig.monitors().front();
    const RootRect left{monitor.x, monitor.y, monitor.width / 2, monitor.height};
    const RootRect right{monitor.x + monitor.width / 2, monitor.y, monitor.width / 2,
                         monitor.height};
    expectServing("while the start-up's read runs", logo, right);

    // A new keyboard mapping checks the shortcuts again: another read, and Paneforge serves on.
    const std::size_t callsBefore = contents(calls()).size();
    ASSERT_EQ(rig.run({"xmodmap", "-e", "keycode 200 = F20"}), 0);
    EXPECT_TRUE(rig.waitUntil([&] { return contents(calls()).size() > callsBefore; }))
        << "no read after the mapping change";
    expectServing("while the mapping change's read runs", logo, left);

    // A second start opens the preferences of the first.
    EXPECT_EQ(paneforge({}), 0);
    EXPECT_TRUE(rig.waitUntil([&] {
        return !rig.capture(
                       {"xdotool", "search", "--onlyvisible", "--name", "^Paneforge Preferences$"})
                    .empty();
    }));
    if (desktop.preferencesRun) {
        EXPECT_TRUE(rig.waitUntil([&] {
            return contents(calls()).find(desktop.preferencesRun) != std::string::npos;
        })) << contents(calls());
    }
    expectServing("with the preferences open", logo, right);

    // The newest read's answer names the desktop's binding, once the tools have answered.
    EXPECT_TRUE(rig.waitUntil(
        [&] {
            return centreLine().find(std::string("\ttaken\t") + desktop.holder) !=
                   std::string::npos;
        },
        std::chrono::seconds(4 * kToolSeconds)))
        << centreLine() << "\n"
        << contents(traceFile());

    kill(pid, SIGTERM);
    ASSERT_TRUE(rig.waitForExit(pid, std::chrono::seconds(20)));
    const std::string trace = contents(traceFile());
    std::smatch worst;
    ASSERT_TRUE(std::regex_search(trace, worst, std::regex(R"(event loop: worst stall (\d+) ms)")))
        << trace;
    std::cout << desktop.name << ": worst stall " << worst[1] << " ms\n";
    // Generous: a busy machine delays the loop now and then, never for the seconds a tool takes.
    EXPECT_LT(std::stoi(worst[1]), 1500) << trace;
}

INSTANTIATE_TEST_SUITE_P(Desktops, SlowDesktopTools, testing::ValuesIn(kDesktops),
                         [](const testing::TestParamInfo<SlowDesktop>& info) {
                             return std::string(info.param.name);
                         });
