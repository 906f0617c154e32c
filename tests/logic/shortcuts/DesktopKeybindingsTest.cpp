// Desktop key bindings: what GNOME, MATE, Cinnamon and Xfce keep in their settings, read from
// their tools' output as those tools print it.
#include "logic/shortcuts/DesktopKeybindings.h"

#include "logic/ports/ProgramRunner.h"
#include "logic/shortcuts/ShortcutText.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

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
// Answers when the test says, in any order, or never: as the desktops' tools do.
class ScriptedRunner : public ProgramRunner {
public:
    void run(const std::string& program, const std::vector<std::string>& arguments,
             Finished finished) override {
        std::string line = program;
        for (const std::string& argument : arguments)
            line += " " + argument;
        calls.push_back(line);
        pending.emplace_back(line, std::move(finished));
    }
    // Answers the calls still pending, newest first: an answer for a line not in `answers` is
    // the missing tool's.
    void answerAll() {
        while (!pending.empty()) {
            auto [line, finished] = std::move(pending.back());
            pending.pop_back();
            auto it = answers.find(line);
            if (it == answers.end())
                finished(Error{line.substr(0, line.find(' ')) + " is not installed"});
            else
                finished(it->second);
        }
    }
    std::map<std::string, std::string> answers;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, Finished>> pending;
};

struct Read {
    std::optional<std::vector<DesktopBinding>> bindings;
    DesktopKeybindings::BindingsRead callback() {
        return [this](std::vector<DesktopBinding> found) { bindings = std::move(found); };
    }
};
} // namespace

TEST(DesktopKeybindings, ReadsTheDesktopsOwnSchemasAndSurvivesMissingTools) {
    ScriptedRunner runner;
    runner.answers["gsettings list-recursively org.mate.Marco.global-keybindings"] =
        "org.mate.Marco.global-keybindings switch-to-workspace-left '<Control><Alt>Left'\n";
    runner.answers["gsettings list-recursively org.mate.SettingsDaemon.plugins.media-keys"] =
        "org.mate.SettingsDaemon.plugins.media-keys screensaver '<Control><Alt>l'\n";
    std::ostringstream lines;
    const TraceLog trace(lines);
    Read mate;
    DesktopKeybindings::read("MATE", runner, trace, mate.callback());
    // Every tool runs at once; nothing is known until the last one answered, whatever the order.
    EXPECT_EQ(runner.pending.size(), 3u);
    EXPECT_FALSE(mate.bindings);
    runner.answerAll();
    ASSERT_TRUE(mate.bindings);
    EXPECT_EQ(described(*mate.bindings),
              (std::vector<std::string>{"Ctrl+Alt+Left MATE: switch-to-workspace-left",
                                        "Ctrl+Alt+L MATE: screensaver"}));
    EXPECT_EQ(lines.str(),
              "[paneforge] desktop key bindings: gsettings org.mate.Marco.window-keybindings: "
              "gsettings is not installed\n"
              "[paneforge] desktop key bindings: MATE holds 2 bindings\n");

    runner.calls.clear();
    Read xfce;
    DesktopKeybindings::read("Xfce", runner, trace, xfce.callback());
    runner.answerAll();
    ASSERT_TRUE(xfce.bindings);
    EXPECT_TRUE(xfce.bindings->empty());
    EXPECT_EQ(runner.calls,
              (std::vector<std::string>{"xfconf-query -c xfce4-keyboard-shortcuts -l -v"}));

    // A desktop without settings of its own is answered at once, with no tool run.
    runner.calls.clear();
    Read none;
    DesktopKeybindings::read("", runner, trace, none.callback());
    ASSERT_TRUE(none.bindings);
    EXPECT_TRUE(none.bindings->empty());
    EXPECT_TRUE(runner.calls.empty());
}
