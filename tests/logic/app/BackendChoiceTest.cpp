// Which backend a session gets: KWin or GNOME Shell only in a Wayland session where it is on the
// bus, X11 only outside Wayland (never Xwayland's display), the guide otherwise.
#include "logic/app/BackendChoice.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool kwinOnBus;
    Backend expected;
    bool busAsked;
    bool gnomeShellOnBus = false;
};

class BackendChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(BackendChoiceTest, ChoosesByTheSessionAndWhatRunsInIt) {
    const Case& c = GetParam();
    bool asked = false;
    const BackendDecision decision = BackendChoice::decide(
        [&](std::string_view name) -> std::optional<std::string> {
            auto it = c.environment.find(std::string(name));
            if (it == c.environment.end())
                return std::nullopt;
            return it->second;
        },
        [&] {
            asked = true;
            return c.kwinOnBus;
        },
        [&] {
            asked = true;
            return c.gnomeShellOnBus;
        });
    EXPECT_EQ(decision.backend, c.expected);
    EXPECT_EQ(asked, c.busAsked);
    EXPECT_FALSE(decision.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BackendChoiceTest,
    testing::Values(Case{"PlasmaWayland",
                         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
                         true,
                         Backend::kwin,
                         true},
                    Case{"WaylandDisplayAloneIsWayland",
                         {{"WAYLAND_DISPLAY", "wayland-0"}},
                         true,
                         Backend::kwin,
                         true},
                    Case{"OtherWaylandDesktopNeverUsesXwayland",
                         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}},
                         false,
                         Backend::guide,
                         true},
                    Case{"GnomeWayland",
                         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
                         false,
                         Backend::gnome,
                         true,
                         true},
                    Case{"GnomeOnX11UsesX11",
                         {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
                         false,
                         Backend::x11,
                         false,
                         true},
                    Case{"X11Session",
                         {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
                         true,
                         Backend::x11,
                         false},
                    Case{"BareDisplay", {{"DISPLAY", ":5"}}, false, Backend::x11, false},
                    Case{"NothingAtAll", {}, false, Backend::x11, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
