// The tray application on a real desktop: Paneforge under openbox with trayer as the tray host,
// driven with real clicks and keys, observed through the rig's own connection.
#include "RigDesktop.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

struct TreeWindow {
    int depth = 0;
    std::string line;
    RootRect absolute;
};

// `xwininfo -root -tree` as (indentation, line, absolute geometry) rows.
std::vector<TreeWindow> windowTree(RigDesktop& rig) {
    std::vector<TreeWindow> rows;
    std::istringstream text(rig.capture({"xwininfo", "-root", "-tree"}));
    static const std::regex geometry(R"((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    for (std::string line; std::getline(text, line);) {
        std::smatch match;
        if (line.find("0x") == std::string::npos || !std::regex_search(line, match, geometry))
            continue;
        TreeWindow row;
        row.depth = static_cast<int>(line.find_first_not_of(' '));
        row.line = line;
        row.absolute = {std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[1]),
                        std::stoi(match[2])};
        rows.push_back(row);
    }
    return rows;
}

// Paneforge's icon window inside trayer's panel, in root coordinates.
std::optional<RootRect> embeddedIcon(RigDesktop& rig) {
    const auto rows = windowTree(rig);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].line.find("(\"panel\" \"trayer\")") == std::string::npos)
            continue;
        for (std::size_t j = i + 1; j < rows.size() && rows[j].depth > rows[i].depth; ++j)
            if (rows[j].line.find("(\"paneforge\" \"Paneforge\")") != std::string::npos)
                return rows[j].absolute;
    }
    return std::nullopt;
}

// A mapped Paneforge popup at least this tall: the tray menu with its twenty items.
bool menuIsOpen(RigDesktop& rig) {
    const std::string visible =
        rig.capture({"xdotool", "search", "--onlyvisible", "--class", "paneforge"});
    std::istringstream ids(visible);
    for (std::string id; ids >> id;) {
        const std::string info = rig.capture({"xwininfo", "-id", id});
        std::smatch match;
        static const std::regex height(R"(Height:\s+(\d+))");
        if (std::regex_search(info, match, height) && std::stoi(match[1]) > 300 &&
            info.find("Override Redirect State: yes") != std::string::npos)
            return true;
    }
    return false;
}

class TrayApplication : public testing::Test {
protected:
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
        rig->spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                    "--height", "28", "--SetDockType", "true"});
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

    static RigDesktop* rig;
    static TemporaryFolder* home;
    static pid_t paneforge;
};

RigDesktop* TrayApplication::rig = nullptr;
TemporaryFolder* TrayApplication::home = nullptr;
pid_t TrayApplication::paneforge = 0;

} // namespace

TEST_F(TrayApplication, IconIsEmbeddedInTheTrayHost) {
    EXPECT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
}

TEST_F(TrayApplication, MenuLeftMovesTheActiveXlogoToTheLeftHalf) {
    ASSERT_TRUE(rig->waitUntil([] { return embeddedIcon(*rig).has_value(); }));
    const xcb_window_t logo = rig->spawnLogo("400x300+700+300");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == logo; }));

    const RootRect icon = *embeddedIcon(*rig);
    rig->run({"xdotool", "mousemove", std::to_string(icon.x + icon.width / 2),
              std::to_string(icon.y + icon.height / 2), "click", "1"});
    ASSERT_TRUE(rig->waitUntil([] { return menuIsOpen(*rig); }));
    // The menu holds the keyboard: the first Down selects "Top Half", the second "Left Half".
    rig->run({"xdotool", "key", "Down", "Down", "Return"});

    const auto monitor = rig->monitors().front();
    const RootRect leftHalf{monitor.x, monitor.y, monitor.width / 2, monitor.height};
    EXPECT_TRUE(rig->waitUntil([&] { return rig->outerFrame(logo) == leftHalf; }))
        << "frame " << rig->outerFrame(logo).value_or(RootRect{});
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
