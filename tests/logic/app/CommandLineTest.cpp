// Command line and the window-control decision: small tables of what each input means.
#include "logic/app/CommandLine.h"
#include "logic/app/CommonUtil.h"
#include "logic/app/Relaunch.h"
#include "logic/app/WindowControlCheck.h"

#include <gtest/gtest.h>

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
