// Desktop key bindings: what GNOME, MATE, Cinnamon and Xfce keep in their settings, read from
// their tools' output as those tools print it.
#include "logic/shortcuts/DesktopKeybindings.h"

#include "logic/ports/ProgramRunner.h"
#include "logic/shortcuts/ShortcutText.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<std::string> described(const std::vector<DesktopBinding>& bindings) {
    std::vector<std::string> result;
    for (const DesktopBinding& binding : bindings)
        result.push_back(ShortcutText::describe(binding.shortcut) + " " + binding.holder);
    return result;
}

struct AcceleratorCase {
    const char* accelerator;
    const char* expected; // empty: not a shortcut Paneforge could hold
};

class Accelerator : public testing::TestWithParam<AcceleratorCase> {};

} // namespace

TEST_P(Accelerator, ParsesAsGtkWritesIt) {
    const auto shortcut = DesktopKeybindings::parseAccelerator(GetParam().accelerator);
    EXPECT_EQ(shortcut ? ShortcutText::describe(*shortcut) : std::string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopKeybindings, Accelerator,
    testing::Values(AcceleratorCase{"<Control><Alt>Left", "Ctrl+Alt+Left"},
                    AcceleratorCase{"<Primary><Alt>d", "Ctrl+Alt+D"},
                    AcceleratorCase{"<Ctrl><Alt>D", "Ctrl+Alt+D"},
                    AcceleratorCase{"<Shift><Control><Alt>Up", "Ctrl+Alt+Shift+Up"},
                    AcceleratorCase{"<Super>Page_Up", "Super+Page Up"},
                    AcceleratorCase{"<Mod4><Mod1>Prior", "Alt+Super+Page Up"},
                    AcceleratorCase{"<Alt>F5", "Alt+F5"},
                    AcceleratorCase{"<Primary><Alt>KP_Left", "Ctrl+Alt+Keypad 4"},
                    AcceleratorCase{"<Primary><Alt>KP_4", "Ctrl+Alt+Keypad 4"},
                    AcceleratorCase{"<Control><Alt>Escape", "Ctrl+Alt+Escape"},
                    AcceleratorCase{"<Control><Alt>bracketleft", "Ctrl+Alt+["},
                    AcceleratorCase{"XF86AudioMute", ""}, AcceleratorCase{"<Hyper>a", ""},
                    AcceleratorCase{"<Control><Alt>", ""}, AcceleratorCase{"<Control", ""},
                    AcceleratorCase{"", ""}, AcceleratorCase{"disabled", ""}));

TEST(DesktopKeybindings, GsettingsListingGivesEveryAcceleratorOfEveryKey) {
    const std::string output =
        "org.gnome.desktop.wm.keybindings switch-to-workspace-left ['<Super>Page_Up', "
        "'<Super><Alt>Left', '<Control><Alt>Left']\n"
        "org.gnome.desktop.wm.keybindings switch-to-workspace-up ['<Control><Alt>Up']\n"
        "org.gnome.desktop.wm.keybindings show-desktop @as []\n"
        "org.gnome.settings-daemon.plugins.media-keys volume-step 6\n"
        "org.gnome.settings-daemon.plugins.media-keys custom-keybindings "
        "['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/']\n"
        "org.mate.Marco.global-keybindings show-desktop '<Control><Alt>d'\n"
        "org.mate.Marco.global-keybindings run-command-1 'disabled'\n";
    EXPECT_EQ(described(DesktopKeybindings::parseGsettings(output, "GNOME")),
              (std::vector<std::string>{
                  "Super+Page Up GNOME: switch-to-workspace-left",
                  "Alt+Super+Left GNOME: switch-to-workspace-left",
                  "Ctrl+Alt+Left GNOME: switch-to-workspace-left",
                  "Ctrl+Alt+Up GNOME: switch-to-workspace-up",
                  "Ctrl+Alt+D GNOME: show-desktop",
              }));
}

TEST(DesktopKeybindings, XfconfCustomLayerWinsOverTheDefaultsOfItsGroup) {
    const std::string output = "/commands/default/<Primary><Alt>Delete  xfce4-session-logout\n"
                               "/commands/default/<Primary><Alt>t      exo-open --launch Terminal\n"
                               "/providers                            <<UNSUPPORTED>>\n"
                               "/xfwm4/custom/<Primary><Alt>Left      left_workspace_key\n"
                               "/xfwm4/custom/<Primary><Alt>d         empty\n"
                               "/xfwm4/custom/override                true\n"
                               "/xfwm4/default/<Primary><Alt>Right    right_workspace_key\n";
    EXPECT_EQ(described(DesktopKeybindings::parseXfconf(output)),
              (std::vector<std::string>{
                  "Ctrl+Alt+Forward Delete Xfce: xfce4-session-logout",
                  "Ctrl+Alt+T Xfce: exo-open --launch Terminal",
                  "Ctrl+Alt+Left Xfce: left_workspace_key",
              }));
}

TEST(DesktopKeybindings, CurrentDesktopNamesOnlyDesktopsWhoseSettingsAreKnown) {
    EXPECT_EQ(DesktopKeybindings::desktopOf("ubuntu:GNOME"), "GNOME");
    EXPECT_EQ(DesktopKeybindings::desktopOf("X-Cinnamon"), "Cinnamon");
    EXPECT_EQ(DesktopKeybindings::desktopOf("MATE"), "MATE");
    EXPECT_EQ(DesktopKeybindings::desktopOf("XFCE"), "Xfce");
    EXPECT_EQ(DesktopKeybindings::desktopOf("KDE"), "");
    EXPECT_EQ(DesktopKeybindings::desktopOf(""), "");
}

namespace {
class ScriptedRunner : public ProgramRunner {
public:
    Expected<std::string> output(const std::string& program,
                                 const std::vector<std::string>& arguments) override {
        std::string line = program;
        for (const std::string& argument : arguments)
            line += " " + argument;
        calls.push_back(line);
        auto it = answers.find(line);
        if (it == answers.end())
            return Error{program + " is not installed"};
        return it->second;
    }
    std::map<std::string, std::string> answers;
    std::vector<std::string> calls;
};
} // namespace

TEST(DesktopKeybindings, ReadsTheDesktopsOwnSchemasAndSurvivesMissingTools) {
    ScriptedRunner runner;
    runner.answers["gsettings list-recursively org.mate.Marco.global-keybindings"] =
        "org.mate.Marco.global-keybindings switch-to-workspace-left '<Control><Alt>Left'\n";
    const TraceLog trace;
    EXPECT_EQ(described(DesktopKeybindings::read("MATE", runner, trace)),
              (std::vector<std::string>{"Ctrl+Alt+Left MATE: switch-to-workspace-left"}));
    EXPECT_EQ(runner.calls.size(), 3u);

    runner.calls.clear();
    EXPECT_TRUE(DesktopKeybindings::read("Xfce", runner, trace).empty());
    EXPECT_EQ(runner.calls,
              (std::vector<std::string>{"xfconf-query -c xfce4-keyboard-shortcuts -l -v"}));
    runner.calls.clear();
    EXPECT_TRUE(DesktopKeybindings::read("", runner, trace).empty());
    EXPECT_TRUE(runner.calls.empty());
}
