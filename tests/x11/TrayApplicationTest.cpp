// The tray application on a real desktop: Paneforge under openbox with trayer as the tray host,
// driven with real clicks and keys, observed through the rig's own connection.
#include "RigDesktop.h"
#include "TemporaryFolder.h"
#include "TrayWindows.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/support/Base64.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

using TrayWindows::embeddedIcon;
using TrayWindows::menuIsOpen;

class TrayApplication : public testing::Test {
protected:
    // Opens the tray menu with a click on the icon and chooses the placement item at this
    // position (1 = "Top Half", 2 = "Left Half", 3 = "Right Half", ...) with the keyboard; with
    // a second position, the item at that position of the submenu the first opens. A negative
    // position counts from the bottom (-1 = "Quit"), past the items that come and go above.
    static void chooseFromMenu(int position, std::optional<int> inSubmenu = std::nullopt) {
        const RootRect icon = *embeddedIcon(*rig);
        // A popup that opens while a new window is still being mapped and focused can lose its
        // pointer grab and close at once (a user would click again); so may this test, twice.
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            rig->run({"xdotool", "mousemove", std::to_string(icon.x + icon.width / 2),
                      std::to_string(icon.y + icon.height / 2), "click", "1"});
            open = rig->waitUntil([] { return menuIsOpen(*rig); }, std::chrono::seconds(3));
            if (!open)
                std::cerr << "tray menu did not open on click " << attempt + 1 << "\n";
        }
        ASSERT_TRUE(open);
        std::vector<std::string> keys{"xdotool", "key"};
        for (int i = 0; i < position; ++i)
            keys.push_back("Down");
        for (int i = 0; i < -position; ++i)
            keys.push_back("Up");
        if (inSubmenu) {
            // Right opens the submenu with its first item selected.
            keys.push_back("Right");
            for (int i = 1; i < *inSubmenu; ++i)
                keys.push_back("Down");
        }
        keys.push_back("Return");
        rig->run(keys);
    }

    // The layout of each monitor, as --layouts lists them: connector -> layout.
    static std::map<std::string, std::string> monitorLayouts() {
        std::map<std::string, std::string> layouts;
        std::istringstream lines(rig->capture({PANEFORGE_BINARY, "--layouts"}));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            if (fields.size() == 4 && fields[0] == "monitor")
                layouts[fields[1]] = fields[3];
        }
        return layouts;
    }

    static void SetUpTestSuite() {
        rig = new RigDesktop();
        home = new TemporaryFolder();
        for (const char* sub : {"config/com.brightfen.Paneforge", "state", "run"})
            std::filesystem::create_directories(home->path() / sub);
        std::filesystem::permissions(home->path() / "run", std::filesystem::perms::owner_all);
        // Not a first launch: the introduction would cover the desktop.
        std::ofstream(home->path() / "config/com.brightfen.Paneforge/settings.json")
            << R"({"PFFirstLaunch": true})";
        setenv("XDG_CONFIG_HOME", (home->path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home->path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home->path() / "run").c_str(), 1);
        // English texts, without asking the tools for a locale the machine may not have.
        unsetenv("LANG");
        setenv("LANGUAGE", "en", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        // The maker's services, played by the project's stand-in on 127.0.0.1: the update
        // service says the version is current (nothing to show), the report service accepts.
        const auto portFile = home->path() / "service.port";
        rig->spawn({"/bin/sh", "-c", "exec /usr/bin/python3 \"$0\" \"$1\" > \"$2\"",
                    PANEFORGE_SERVICE_SERVER_SCRIPT, (home->path() / "requests.jsonl").string(),
                    portFile.string()});
        std::string port;
        ASSERT_TRUE(rig->waitUntil([&] {
            std::ifstream in(portFile);
            return static_cast<bool>(std::getline(in, port)) && !port.empty();
        }));
        const std::string service = "http://127.0.0.1:" + port;
        setenv("PANEFORGE_API_BASE_ADDRESS", (service + "/code1").c_str(), 1);
        setenv("PANEFORGE_REPORT_BASE_ADDRESS", (service + "/code0").c_str(), 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
        trayer = startTrayer();
        ASSERT_TRUE(rig->waitUntil([] {
            return rig->capture({"xwininfo", "-root", "-tree"}).find("\"trayer\")") !=
                   std::string::npos;
        }));
        paneforge = rig->spawn({PANEFORGE_BINARY});
    }

    static void TearDownTestSuite() {
        delete rig; // kills Paneforge and the clients it spawned, then the desktop
        delete home;
        rig = nullptr;
        home = nullptr;
    }

    static pid_t startTrayer() {
        return rig->spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                           "request", "--height", "28", "--SetDockType", "true"});
    }

    static RigDesktop* rig;
    static TemporaryFolder* home;
    static pid_t paneforge;
    static pid_t trayer;
};

RigDesktop* TrayApplication::rig = nullptr;
TemporaryFolder* TrayApplication::home = nullptr;
pid_t TrayApplication::paneforge = 0;
pid_t TrayApplication::trayer = 0;

} // namespace

TEST_F(TrayApplication, IconIsEmbeddedInTheTrayHost) {
    EXPECT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
}

// Panels crash and restart, and autostart entries often run before the panel: the icon docks
// in whichever tray host comes.
TEST_F(TrayApplication, IconDocksAgainWhenTheTrayHostRestarts) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    rig->terminate(trayer);
    ASSERT_TRUE(rig->waitUntil([] { return !embeddedIcon(*rig).has_value(); }));
    trayer = startTrayer();
    EXPECT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
}

TEST_F(TrayApplication, MenuLeftMovesTheActiveXlogoToTheLeftHalf) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const xcb_window_t logo = rig->spawnLogo("400x300+700+300");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == logo; }));

    chooseFromMenu(2);

    const auto monitor = rig->monitors().front();
    const RootRect leftHalf{monitor.x, monitor.y, monitor.width / 2, monitor.height};
    EXPECT_TRUE(rig->waitUntil([&] { return rig->outerFrame(logo) == leftHalf; }))
        << "frame " << rig->outerFrame(logo).value_or(RootRect{});
    // The placement is recorded in the usage log like a shortcut's.
    EXPECT_TRUE(rig->waitUntil([&] {
        std::ifstream in(home->path() / "state/com.brightfen.Paneforge/events.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_object() && event.value("name", "") == "ChangeWindow" &&
                event.contains("properties") && event["properties"].value("position", "") == "left")
                return true;
        }
        return false;
    }));
}

// The Layout submenu (the eighteenth item, after the placements and the window actions) lists
// the layouts in order: Classic, Columns 2, Columns 3. Choosing the third gives it to the active
// window's monitor, and zone 2 is then the middle column.
TEST_F(TrayApplication, MenuLayoutGivesTheActiveWindowsMonitorTheLayoutChosen) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const xcb_window_t logo = rig->spawnLogo("400x300+500+300");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == logo; }));
    ASSERT_EQ(monitorLayouts().size(), 1u);
    EXPECT_EQ(monitorLayouts().begin()->second, "Classic");

    chooseFromMenu(18, 3);
    EXPECT_TRUE(rig->waitUntil([] {
        const auto layouts = monitorLayouts();
        return layouts.size() == 1 && layouts.begin()->second == "Columns 3";
    })) << rig->capture({PANEFORGE_BINARY, "--layouts"});
    std::ifstream stored(home->path() / "config/com.brightfen.Paneforge/layouts.json");
    const std::string text((std::istreambuf_iterator<char>(stored)), {});
    EXPECT_NE(text.find("Columns 3"), std::string::npos) << text;

    EXPECT_EQ(rig->run({PANEFORGE_BINARY, "--place", "zone:2"}), 0);
    const auto monitor = rig->monitors().front();
    const int x1 = static_cast<int>(std::lround(monitor.x + monitor.width / 3.0));
    const int x2 = static_cast<int>(std::lround(monitor.x + monitor.width * 2 / 3.0));
    const RootRect middle{x1, monitor.y, x2 - x1, monitor.height};
    EXPECT_TRUE(rig->waitUntil([&] { return rig->outerFrame(logo) == middle; }))
        << "frame " << rig->outerFrame(logo).value_or(RootRect{});
    // The other tests expect the targets.
    EXPECT_EQ(rig->run({PANEFORGE_BINARY, "--layout", "Classic"}), 0);
}

TEST_F(TrayApplication, SecondStartOpensThePreferencesOfTheFirstAndExitsZero) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    EXPECT_EQ(rig->run({PANEFORGE_BINARY}), 0);
    EXPECT_TRUE(rig->waitUntil([] {
        return !rig->capture(
                       {"xdotool", "search", "--onlyvisible", "--name", "^Paneforge Preferences$"})
                    .empty();
    }));
    // Still the one Paneforge: the first process is alive.
    EXPECT_EQ(::kill(paneforge, 0), 0);
}

// Edit Layouts… and `paneforge --edit-layouts` open one layout manager: the second raises the
// window the first opened.
TEST_F(TrayApplication, EditLayoutsInTheMenuAndOnTheCommandLineOpenTheOneLayoutManager) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const auto managers = [] {
        return rig->capture({"xdotool", "search", "--onlyvisible", "--name", "^Zone Layouts$"});
    };
    // Quit, Help, About, Check for Updates, More Tools, Preferences, then Edit Layouts….
    chooseFromMenu(-7);
    ASSERT_TRUE(rig->waitUntil([&] { return !managers().empty(); }))
        << rig->capture({"wmctrl", "-l"});
    const std::string opened = managers();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;

    EXPECT_EQ(rig->run({PANEFORGE_BINARY, "--edit-layouts"}), 0);
    EXPECT_EQ(managers(), opened) << "the same window, not a second one";
    // The other tests expect no window of Paneforge's open.
    rig->run({"wmctrl", "-c", "Zone Layouts"});
    EXPECT_TRUE(rig->waitUntil([&] { return managers().empty(); }));
}

// Paneforge's own window in front (here its preferences) is never the one a placement moves: the
// menu acts on the window that was current before.
TEST_F(TrayApplication, MenuActsOnTheLastOtherWindowWhileOwnWindowIsActive) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const xcb_window_t logo = rig->spawnLogo("400x300+300+200");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == logo; }));
    ASSERT_EQ(rig->run({PANEFORGE_BINARY}), 0);
    ASSERT_TRUE(rig->waitUntil([&] {
        auto active = rig->activeWindow();
        return active && *active != logo &&
               rig->capture({"xprop", "-id", std::to_string(*active), "WM_CLASS"})
                       .find("paneforge") != std::string::npos;
    })) << "the preferences window did not become active";

    chooseFromMenu(3);
    const auto monitor = rig->monitors().front();
    const RootRect rightHalf{monitor.x + monitor.width / 2, monitor.y, monitor.width / 2,
                             monitor.height};
    EXPECT_TRUE(rig->waitUntil([&] { return rig->outerFrame(logo) == rightHalf; }))
        << "frame " << rig->outerFrame(logo).value_or(RootRect{});
}

// Recording a combination that Paneforge itself has grabbed records it instead of running it:
// the recorder holds the keyboard while it listens.
TEST_F(TrayApplication, RecorderTakesACombinationPaneforgeHoldsWithoutMovingAnything) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const xcb_window_t logo = rig->spawnLogo("400x300+350+250");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == logo; }));
    const auto before = rig->outerFrame(logo);
    ASSERT_EQ(rig->run({PANEFORGE_BINARY}), 0);
    ASSERT_TRUE(rig->waitUntil([&] {
        auto active = rig->activeWindow();
        return active && *active != logo &&
               rig->capture({"xprop", "-id", std::to_string(*active), "WM_CLASS"})
                       .find("paneforge") != std::string::npos;
    }));
    // The window opens with the first recorder ("Top Half") focused; Space starts recording.
    // Its own combination: any other that Paneforge holds is another shortcut's, which the
    // recorder refuses.
    rig->run({"xdotool", "key", "space"});
    rig->run({"xdotool", "key", "ctrl+alt+Up"});

    auto storedTop = []() -> std::optional<Shortcut> {
        std::ifstream in(home->path() / "config/com.brightfen.Paneforge/settings.json");
        auto settings = nlohmann::json::parse(in, nullptr, false);
        if (!settings.is_object() || !settings.contains("top") ||
            !settings["top"].contains("base64"))
            return std::nullopt;
        auto bytes = Base64::decode(settings["top"]["base64"].get<std::string>());
        return bytes ? Shortcut::fromArchive(*bytes) : std::nullopt;
    };
    EXPECT_TRUE(
        rig->waitUntil([&] { return storedTop() == Shortcut(VirtualKeyCodes::upArrow, 0xC0000); }));
    rig->sync();
    EXPECT_EQ(rig->outerFrame(logo), before);
}

TEST_F(TrayApplication, StartUpSendsTheReportAndTheUpdateCheckAndRecordsTheLaunch) {
    const auto requestsFile = home->path() / "requests.jsonl";
    auto requests = [&] {
        std::vector<nlohmann::json> lines;
        std::ifstream in(requestsFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    };
    auto has = [&](const std::string& method, const std::string& pathPrefix) {
        for (const auto& request : requests())
            if (request.value("method", "") == method &&
                request.value("path", "").rfind(pathPrefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(rig->waitUntil(
        [&] { return has("GET", "/code1/homepage/version?appid=0000000001&version=1.0"); }));
    EXPECT_TRUE(rig->waitUntil([&] { return has("POST", "/code0/api/app/launch"); }));
    // The accepted report is remembered, so the next start sends none.
    EXPECT_TRUE(rig->waitUntil([&] {
        std::ifstream in(home->path() / "config/com.brightfen.Paneforge/settings.json");
        auto settings = nlohmann::json::parse(in, nullptr, false);
        return settings.is_object() && settings.value("HasSendFirstInstallGAEvent", false);
    }));
    EXPECT_TRUE(rig->waitUntil([&] {
        std::ifstream in(home->path() / "state/com.brightfen.Paneforge/events.jsonl");
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("App_Launch") != std::string::npos;
    }));
}
