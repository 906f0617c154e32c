// The fourteen shortcuts under the desktops' own window managers with their default bindings:
// what `paneforge --shortcuts` calls taken is exactly what a real press does not bring to
// Paneforge, and after the user accepts the alternatives every placement works by keyboard.
// The window manager comes from PANEFORGE_RIG_WINDOW_MANAGER (xfwm4, marco, mutter; openbox,
// which holds none of them, when unset). The zone keys' defaults are held to the same truth.
#include "RigDesktop.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

struct Placement {
    std::string target;
    // xdotool's names of the default and of the alternative.
    std::string defaultKeys;
    std::string alternativeKeys;
};

const std::vector<Placement>& placements() {
    static const std::vector<Placement> table = {
        {"top", "ctrl+alt+Up", "ctrl+alt+super+Up"},
        {"bottom", "ctrl+alt+Down", "ctrl+alt+super+Down"},
        {"left", "ctrl+alt+Left", "ctrl+alt+super+h"},
        {"right", "ctrl+alt+Right", "ctrl+alt+super+l"},
        {"topLeft", "ctrl+alt+u", "ctrl+alt+super+u"},
        {"topRight", "ctrl+alt+i", "ctrl+alt+super+i"},
        {"bottomLeft", "ctrl+alt+j", "ctrl+alt+super+j"},
        {"bottomRight", "ctrl+alt+k", "ctrl+alt+super+k"},
        {"left1_3", "ctrl+alt+a", "ctrl+alt+super+a"},
        {"middle1_3", "ctrl+alt+s", "ctrl+alt+super+s"},
        {"right1_3", "ctrl+alt+d", "ctrl+alt+super+d"},
        {"center", "ctrl+alt+c", "ctrl+alt+super+c"},
        {"fullScreen", "ctrl+alt+f", "ctrl+alt+super+f"},
        {"tileAll", "ctrl+alt+x", "ctrl+alt+super+x"},
    };
    return table;
}

// A combination a window manager holds that a press still brings to Paneforge in the rig's
// state, for a reason of the manager's own: it is rightly called taken all the same.
struct PassesThrough {
    const char* windowManager;
    const char* target;
    const char* reason;
};
const char* const kMuffinWithoutItsShell =
    "muffin holds Ctrl+Alt with the arrows through XInput 2 for Cinnamon's shell, which switches "
    "workspaces, shows the expo and the scale; without the shell, which the rig does not run, "
    "it hands the press on";
const PassesThrough kPassesThrough[] = {
    {"mutter", "top",
     "mutter holds Ctrl+Alt+Up (switch-to-workspace-up) through XInput 2, but on the top "
     "workspace, where the rig starts, it lets the press go on; on any other it switches"},
    {"muffin", "top", kMuffinWithoutItsShell},
    {"muffin", "bottom", kMuffinWithoutItsShell},
    {"muffin", "left", kMuffinWithoutItsShell},
    {"muffin", "right", kMuffinWithoutItsShell},
};

std::string windowManager() {
    const char* chosen = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return chosen != nullptr && *chosen != '\0' ? chosen : "openbox";
}

RigOptions rigOptions() {
    RigOptions options;
    options.windowManager = windowManager();
    return options;
}

class ShortcutsOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"config/com.brightfen.Paneforge", "state", "run"})
            std::filesystem::create_directories(home.path() / sub);
        std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
        std::ofstream(home.path() / "config/com.brightfen.Paneforge/settings.json")
            << R"({"PFFirstLaunch": true})";
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
        // What the window manager does, not what a desktop's settings say (the rig runs the
        // window manager alone), unless the entry names the desktop whose settings to read too.
        if (const char* desktop = std::getenv("PANEFORGE_TEST_CURRENT_DESKTOP"))
            setenv("XDG_CURRENT_DESKTOP", desktop, 1);
        else
            unsetenv("XDG_CURRENT_DESKTOP");
        setenv("LANGUAGE", "en", 1);
        for (const char* variable : {"PANEFORGE_API_BASE_ADDRESS", "PANEFORGE_REPORT_BASE_ADDRESS"})
            setenv(variable, "http://127.0.0.1:9/", 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
    }

    std::map<std::string, std::string> states() {
        std::map<std::string, std::string> result;
        for (const auto& [target, line] : listing())
            result[target] = line.state;
        return result;
    }
    struct Listed {
        std::string state;
        std::string holder;
    };
    // The fourteen placements' lines (the actions that follow have no default shortcut).
    std::map<std::string, Listed> listing() {
        std::set<std::string> wanted;
        for (const Placement& placement : placements())
            wanted.insert(placement.target);
        std::map<std::string, Listed> result;
        std::istringstream lines(rig.capture({PANEFORGE_BINARY, "--shortcuts"}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string target, combination;
            Listed listed;
            std::getline(fields, target, '\t');
            std::getline(fields, combination, '\t');
            std::getline(fields, listed.state, '\t');
            std::getline(fields, listed.holder, '\t');
            if (wanted.contains(target))
                result[target] = listed;
        }
        return result;
    }

    // Presses each combination (name, xdotool's keys) with the window back at a small frame
    // first; the names whose press moved the window.
    std::set<std::string>
    thatMove(xcb_window_t logo, const std::vector<std::pair<std::string, std::string>>& presses) {
        std::set<std::string> moved;
        for (const auto& [name, keys] : presses) {
            // A press the window manager took may have switched the workspace.
            rig.run({"xdotool", "set_desktop", "0"});
            // Without --sync: a manager that places the window elsewhere (marco) would leave
            // xdotool waiting for ever.
            rig.run({"xdotool", "windowsize", std::to_string(logo), "300", "200"});
            rig.run({"xdotool", "windowmove", std::to_string(logo), "500", "300"});
            rig.waitUntil(
                [&] {
                    const auto client = rig.clientGeometry(logo);
                    return client && client->width == 300 && client->height == 200;
                },
                std::chrono::milliseconds(2000));
            rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
            const auto before = rig.outerFrame(logo);
            rig.run({"xdotool", "key", "--clearmodifiers", keys});
            if (rig.waitUntil([&] { return rig.outerFrame(logo) != before; },
                              std::chrono::milliseconds(1500)))
                moved.insert(name);
        }
        return moved;
    }
    std::set<std::string> placementsThatMove(xcb_window_t logo, bool alternatives) {
        std::vector<std::pair<std::string, std::string>> presses;
        for (const Placement& placement : placements())
            presses.emplace_back(placement.target,
                                 alternatives ? placement.alternativeKeys : placement.defaultKeys);
        return thatMove(logo, presses);
    }

    TemporaryFolder home;
    RigDesktop rig{rigOptions()};
};

} // namespace

TEST_F(ShortcutsOnDesktop, TakenAreExactlyThoseWhosePressesDoNotArriveAndAlternativesAllWork) {
    SCOPED_TRACE(windowManager());
    rig.spawn({PANEFORGE_BINARY});
    ASSERT_TRUE(rig.waitUntil([&] { return states().size() == placements().size(); }));
    const xcb_window_t logo = rig.spawnLogo("300x200+500+300");

    const std::map<std::string, std::string> before = states();
    std::set<std::string> taken;
    for (const auto& [target, state] : before) {
        EXPECT_TRUE(state == "active" || state == "taken") << target << " " << state;
        if (state == "taken")
            taken.insert(target);
    }
    std::set<std::string> silent;
    for (const Placement& placement : placements())
        silent.insert(placement.target);
    for (const std::string& target : placementsThatMove(logo, false))
        silent.erase(target);
    for (const PassesThrough& known : kPassesThrough)
        if (windowManager() == known.windowManager && taken.contains(known.target) &&
            !silent.contains(known.target)) {
            std::cout << "taken though a press arrives: " << known.target << " (" << known.reason
                      << ")\n";
            silent.insert(known.target);
        }
    EXPECT_EQ(taken, silent);
    // With a desktop named, its own settings name the holder.
    if (const char* desktop = std::getenv("PANEFORGE_TEST_CURRENT_DESKTOP")) {
        const std::string expected = std::getenv("PANEFORGE_TEST_HOLDER");
        for (const auto& [target, listed] : listing()) {
            if (listed.state == "taken") {
                EXPECT_NE(listed.holder.find(expected), std::string::npos)
                    << target << " held by \"" << listed.holder << "\" on " << desktop;
            }
        }
    }
    if (taken.empty())
        return; // openbox with the rig's configuration holds none

    // The notice came at start, on the first workspace; its first button uses the alternatives.
    // Ctrl+Alt+D showed the desktop under xfwm4 and marco, which iconified it; activating the
    // logo ended that mode without bringing the notice back.
    rig.run({"xdotool", "set_desktop", "0"});
    rig.run({"wmctrl", "-k", "off"});
    rig.run({"wmctrl", "-F", "-a", "Paneforge"});
    std::string notice;
    ASSERT_TRUE(rig.waitUntil([&] {
        notice = rig.capture({"xdotool", "search", "--onlyvisible", "--name", "^Paneforge$"});
        return !notice.empty();
    }));
    const std::string noticeWindow = notice.substr(0, notice.find('\n'));
    rig.run({"xdotool", "windowactivate", "--sync", noticeWindow});
    // Its default button; a real press, as Qt takes no synthetic key events.
    rig.run({"xdotool", "key", "Return"});
    ASSERT_TRUE(rig.waitUntil([&] {
        const auto now = states();
        for (const auto& [target, state] : now)
            if (state != "active")
                return false;
        return now.size() == placements().size();
    })) << "the alternatives are free";

    // Pressed: the alternatives where a default was taken, the defaults elsewhere.
    std::set<std::string> moving = placementsThatMove(logo, true);
    for (const std::string& target : placementsThatMove(logo, false))
        if (!taken.contains(target))
            moving.insert(target);
    std::set<std::string> all;
    for (const Placement& placement : placements())
        all.insert(placement.target);
    EXPECT_EQ(moving, all);
}

// The zone keys' defaults, Ctrl+Alt+Super+1 to 9, on a monitor with nine zones: the same truth
// as for the placements (taken exactly where a press does not arrive), and which ones each
// desktop holds.
TEST_F(ShortcutsOnDesktop, ZoneDefaultsAreTakenExactlyWhereTheirPressesDoNotArrive) {
    SCOPED_TRACE(windowManager());
    std::ofstream(home.path() / "config/com.brightfen.Paneforge/layouts.json")
        << R"({"version": 1, "layouts": [], "perWorkspace": false, "monitors": [)"
           R"({"connector": "MAIN", "make": "", "model": "", "serial": "",)"
           R"( "layout": "Grid 3x3"}]})";
    rig.spawn({PANEFORGE_BINARY});
    std::vector<std::pair<std::string, std::string>> presses;
    for (int n = 1; n <= 9; ++n)
        presses.emplace_back("zone" + std::to_string(n), "ctrl+alt+super+" + std::to_string(n));
    std::map<std::string, std::string> states;
    ASSERT_TRUE(rig.waitUntil([&] {
        states.clear();
        std::istringstream lines(rig.capture({PANEFORGE_BINARY, "--shortcuts"}));
        for (std::string line; std::getline(lines, line);) {
            const std::string name = line.substr(0, line.find('\t'));
            const std::size_t state = line.find('\t', line.find('\t') + 1) + 1;
            if (name.starts_with("zone") && name.size() == 5)
                states[name] = line.substr(state, line.find('\t', state) - state);
        }
        return states.size() == presses.size();
    }));
    const xcb_window_t logo = rig.spawnLogo("300x200+500+300");
    std::set<std::string> taken;
    for (const auto& [name, state] : states) {
        EXPECT_TRUE(state == "active" || state == "taken") << name << " " << state;
        if (state == "taken")
            taken.insert(name);
    }
    std::set<std::string> silent;
    for (const auto& press : presses)
        silent.insert(press.first);
    for (const std::string& name : thatMove(logo, presses))
        silent.erase(name);
    EXPECT_EQ(taken, silent);
    std::cout << windowManager() << " holds " << taken.size() << " of the zone defaults\n";
}
