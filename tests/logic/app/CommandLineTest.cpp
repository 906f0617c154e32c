// Command line and the window-control decision: small tables of what each input means.
#include "logic/app/CommandLine.h"
#include "logic/app/CommonUtil.h"
#include "logic/app/Relaunch.h"
#include "logic/app/WindowControlCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <map>

using Action = CommandLineRequest::Action;

TEST(CommandLine, KnownOptionsAndRefusals) {
    EXPECT_EQ(CommandLine::parse({}).action, Action::run);
    EXPECT_EQ(CommandLine::parse({"--help"}).action, Action::showHelp);
    EXPECT_EQ(CommandLine::parse({"-h"}).action, Action::showHelp);
    EXPECT_EQ(CommandLine::parse({"--version"}).action, Action::showVersion);
    EXPECT_EQ(CommandLine::parse({"--version", "--help"}).action, Action::showHelp);
    auto refused = CommandLine::parse({"--frobnicate"});
    EXPECT_EQ(refused.action, Action::refuse);
    EXPECT_NE(refused.message.find("--frobnicate"), std::string::npos);
    EXPECT_EQ(CommandLine::parse({"file.txt"}).action, Action::refuse);
}

TEST(CommandLine, VersionLineNamesTheProgramAndItsVersion) {
    EXPECT_EQ(CommandLine::versionText(),
              CommonUtil::applicationName() + " " + CommonUtil::applicationVersion() + "\n");
    EXPECT_EQ(CommonUtil::applicationName(), "Paneforge");
    EXPECT_EQ(CommonUtil::versionOrFallback(""), "1.0");
    EXPECT_EQ(CommonUtil::versionOrFallback("2.3"), "2.3");
}

TEST(Relaunch, PathIsAnArgumentOfTheShellNeverPartOfTheScript) {
    const std::string path = "/tmp/a b/\"$(touch x)\"`id`";
    const auto arguments = Relaunch::shellArguments(path);
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[0], "-c");
    EXPECT_EQ(arguments[1], "sleep 0.2; exec \"$1\"");
    EXPECT_EQ(arguments[3], path);
}

struct ControlCase {
    std::map<std::string, std::string> environment;
    DesktopFacts facts; // waylandSession is filled from the environment
    bool canControl;
};

class WindowControl : public testing::TestWithParam<ControlCase> {};

TEST_P(WindowControl, NeedsX11AndAWindowManagerOutsideWayland) {
    auto environment = [this](std::string_view name) -> std::optional<std::string> {
        auto found = GetParam().environment.find(std::string(name));
        if (found == GetParam().environment.end())
            return std::nullopt;
        return found->second;
    };
    DesktopFacts facts = GetParam().facts;
    facts.waylandSession = WindowControlCheck::isWaylandSession(environment);
    EXPECT_EQ(WindowControlCheck::canControlWindows(facts), GetParam().canControl);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowControl,
    testing::Values(ControlCase{{{"XDG_SESSION_TYPE", "x11"}}, {true, true, false}, true},
                    ControlCase{{}, {true, true, false}, true},
                    ControlCase{{{"XDG_SESSION_TYPE", "x11"}}, {true, false, false}, false},
                    ControlCase{{{"XDG_SESSION_TYPE", "wayland"}}, {true, true, false}, false},
                    ControlCase{{{"XDG_SESSION_TYPE", "Wayland"}}, {true, true, false}, false},
                    ControlCase{{{"WAYLAND_DISPLAY", "wayland-0"}}, {true, true, false}, false},
                    ControlCase{{{"WAYLAND_DISPLAY", ""}}, {true, true, false}, true},
                    // An X11 session that merely inherited a stale WAYLAND_DISPLAY.
                    ControlCase{{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                                {true, true, false},
                                true},
                    ControlCase{{}, {false, false, false}, false}));

TEST(CommandLine, PlaceTakesOneTargetFromTheTableAndShortcutsNone) {
    const auto place = CommandLine::parse({"--place", "left1_3"});
    EXPECT_EQ(place.action, Action::place);
    EXPECT_EQ(place.target, "left1_3");
    EXPECT_EQ(CommandLine::parse({"--shortcuts"}).action, Action::listShortcuts);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--place"},
                                                      {"--place", "Left"},
                                                      {"--place", ""},
                                                      {"--place", "left", "extra"}}) {
        const auto refused = CommandLine::parse(arguments);
        EXPECT_EQ(refused.action, Action::refuse) << arguments.size();
        if (arguments.size() < 3) {
            EXPECT_NE(refused.message.find("\n  tileAll\n"), std::string::npos) << refused.message;
        }
    }
    const std::string help = CommandLine::helpText("paneforge");
    for (const char* word : {"--place TARGET", "--shortcuts", "middle1_3", "tileAll"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CommandLine, LayoutOptionsTakeTheirValueAndFilesBecomeAbsolute) {
    using A = CommandLineRequest::Action;
    const CommandLineRequest layout = CommandLine::parse({"--layout", "Columns 3"});
    EXPECT_EQ(layout.action, A::assignLayout);
    EXPECT_EQ(layout.target, "Columns 3");
    EXPECT_EQ(CommandLine::parse({"--layouts"}).action, A::listLayouts);
    EXPECT_EQ(CommandLine::parse({"--edit-layouts"}).action, A::editLayouts);
    EXPECT_EQ(CommandLine::parse({"--edit-layouts", "now"}).action, A::refuse);

    const CommandLineRequest imported = CommandLine::parse({"--import-layouts", "in/../a.json"});
    EXPECT_EQ(imported.action, A::importLayouts);
    EXPECT_EQ(imported.target, (std::filesystem::current_path() / "a.json").string());

    const CommandLineRequest exported =
        CommandLine::parse({"--export-layouts", "/tmp/out.json", "--format", "tilingshell"});
    EXPECT_EQ(exported.action, A::exportLayouts);
    EXPECT_EQ(exported.target, "/tmp/out.json");
    EXPECT_EQ(exported.format, "tilingshell");
    EXPECT_EQ(CommandLine::parse({"--export-layouts", "/tmp/out.json"}).format, "paneforge");

    for (const std::vector<std::string>& refused :
         std::vector<std::vector<std::string>>{{"--layout"},
                                               {"--layout", ""},
                                               {"--import-layouts"},
                                               {"--export-layouts", "/tmp/x", "--format", "yaml"},
                                               {"--format"}})
        EXPECT_EQ(CommandLine::parse(refused).action, A::refuse) << refused.front();
}
