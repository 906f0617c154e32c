// Taken shortcuts: which placements never reach Paneforge, the notice that says so once per
// change, and the alternatives it offers.
#include "logic/shortcuts/ShortcutConflictCheck.h"

#include "FakeAlerts.h"
#include "FakeHotkeyGrabber.h"
#include "TemporaryFolder.h"
#include "logic/ports/InputGrabProbe.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/shortcuts/AlternativeShortcuts.h"
#include "logic/shortcuts/ConflictAwareShortcutBinder.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/ShortcutText.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

// Holds combinations the way mutter does: the grab succeeds, the presses go elsewhere.
class FakeInputGrabProbe : public InputGrabProbe {
public:
    std::vector<std::string> holders(const std::vector<Shortcut>& shortcuts) override {
        ++probes;
        std::vector<std::string> result;
        for (const Shortcut& shortcut : shortcuts)
            result.push_back(held.contains(ShortcutText::describe(shortcut))
                                 ? "the window manager (Mutter)"
                                 : "");
        return result;
    }
    std::set<std::string> held;
    int probes = 0;
};

const Shortcut kCtrlAltLeft(VirtualKeyCodes::leftArrow, 0xC0000);
const Shortcut kCtrlAltD(VirtualKeyCodes::d, 0xC0000);

class ShortcutConflictCheckTest : public testing::Test {
protected:
    void SetUp() override {
        manager.registerDefaultShortcuts();
        for (const auto& row : ShortcutManager::defaultShortcuts())
            binder.bind(SettingsKeys::shortcutKey(row.target).name, [] {});
        for (const ZoneShortcut& row : ZoneShortcuts::all())
            binder.bind(row.key, [] {});
    }
    ShortcutConflictCheck& check() {
        if (!m_check)
            m_check = std::make_unique<ShortcutConflictCheck>(ShortcutConflictCheck::Dependencies{
                settings, conflictAware, conflicts, probe,
                [this](DesktopKeybindings::BindingsRead done) {
                    if (desktopAnswersLater)
                        pendingReads.push_back(std::move(done));
                    else
                        done(desktop);
                },
                alerts, [](const std::string& key) { return "[" + key + "] %1 %2 %3"; },
                [this] { ++preferencesOpened; }, trace});
        return *m_check;
    }
    std::map<std::string, std::string> states() {
        std::map<std::string, std::string> result;
        for (const ShortcutReportLine& line : check().report()) {
            // A key without a combination (most zone shortcuts have no default) holds nothing.
            if (line.status.state == BindingState::noShortcut)
                continue;
            std::string state = line.status.state == BindingState::active  ? "active"
                                : line.status.state == BindingState::taken ? "taken"
                                                                           : "other";
            if (!line.status.holder.empty())
                state += " by " + line.status.holder;
            if (state != "active")
                result[std::string(line.name)] = state;
        }
        return result;
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ShortcutManager manager{settings};
    FakeHotkeyGrabber grabber;
    TraceLog trace;
    SettingsShortcutBinder binder{settings, grabber, trace};
    ShortcutConflicts conflicts;
    ConflictAwareShortcutBinder conflictAware{binder, conflicts, settings};
    FakeInputGrabProbe probe;
    std::vector<DesktopBinding> desktop;
    // The desktop's tools answer when the test says.
    bool desktopAnswersLater = false;
    std::vector<DesktopKeybindings::BindingsRead> pendingReads;
    FakeAlerts alerts;
    int preferencesOpened = 0;
    std::unique_ptr<ShortcutConflictCheck> m_check;
};

} // namespace

TEST_F(ShortcutConflictCheckTest, EachSignalMakesAShortcutTakenAndNamesItsHolderWhereKnown) {
    grabber.taken = {VirtualKeyCodes::rightArrow, VirtualKeyCodes::d};
    // Up is held by a grab and bound in the desktop's settings: the settings name the action.
    probe.held = {"Ctrl+Alt+Left", "Ctrl+Alt+Up"};
    desktop = {{kCtrlAltD, "MATE: show-desktop"},
               {Shortcut(VirtualKeyCodes::upArrow, 0xC0000), "GNOME: switch-to-workspace-up"},
               // Another combination of the same key is no conflict.
               {Shortcut(VirtualKeyCodes::downArrow, 0xE0000), "GNOME: move-to-workspace-down"}};
    alerts.answers = {std::nullopt};
    check().start();
    EXPECT_EQ(states(), (std::map<std::string, std::string>{
                            {"left", "taken by the window manager (Mutter)"},
                            {"right", "taken"},
                            {"right1_3", "taken by MATE: show-desktop"},
                            {"top", "taken by GNOME: switch-to-workspace-up"},
                        }));
}

TEST_F(ShortcutConflictCheckTest, TheDesktopsAnswerCountsWhenItComesAndOnlyTheNewestOne) {
    desktopAnswersLater = true;
    alerts.answers = {std::nullopt, std::nullopt};
    check().start();
    // Nothing is judged while the desktop's tools run: no notice from half the truth.
    EXPECT_TRUE(states().empty());
    EXPECT_TRUE(alerts.shown.empty());

    // A keyboard mapping change while the first read still runs: its answer supersedes.
    check().check();
    ASSERT_EQ(pendingReads.size(), 2u);
    pendingReads[1]({{kCtrlAltD, "GNOME: show-desktop"}});
    EXPECT_EQ(states(),
              (std::map<std::string, std::string>{{"right1_3", "taken by GNOME: show-desktop"}}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    pendingReads[0]({{kCtrlAltLeft, "GNOME: switch-to-workspace-left"}});
    EXPECT_EQ(states(),
              (std::map<std::string, std::string>{{"right1_3", "taken by GNOME: show-desktop"}}));
    EXPECT_EQ(alerts.shown.size(), 1u);

    // An answer after the check is gone (Paneforge quitting) goes nowhere.
    check().check();
    auto late = std::move(pendingReads.back());
    m_check.reset();
    late({});
}

TEST_F(ShortcutConflictCheckTest, NoticeComesOnceAndAgainOnlyWhenTheTakenSetChanges) {
    probe.held = {"Ctrl+Alt+Left"};
    alerts.answers = {std::nullopt, std::nullopt};
    check().start();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].message.find("[Position.Left]"), std::string::npos);
    EXPECT_NE(alerts.shown[0].message.find("Ctrl+Alt+Left"), std::string::npos);
    EXPECT_NE(alerts.shown[0].message.find("Mutter"), std::string::npos);
    EXPECT_EQ(alerts.shown[0].buttons,
              (std::vector<std::string>{"[TakenShortcuts.UseAlternatives] %1 %2 %3",
                                        "[TakenShortcuts.OpenPreferences] %1 %2 %3"}));

    // The same set after a mapping change, and in the next run: nothing more to say.
    check().check();
    m_check.reset();
    check().start();
    EXPECT_EQ(alerts.shown.size(), 1u);

    probe.held = {"Ctrl+Alt+Left", "Ctrl+Alt+D"};
    check().check();
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(preferencesOpened, 0);
}

TEST_F(ShortcutConflictCheckTest, NothingTakenShowsNothing) {
    check().start();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(states().empty());
}

TEST_F(ShortcutConflictCheckTest, UsingTheAlternativesStoresThemAndChecksThemLikeAnyShortcut) {
    // What xfwm4 and marco hold, as mutter would hold it.
    probe.held = {"Ctrl+Alt+Left", "Ctrl+Alt+Right", "Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+D"};
    alerts.answers = {0};
    check().start();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].message.find("Ctrl+Alt+Super+H"), std::string::npos);
    EXPECT_TRUE(states().empty()) << "the alternatives are free";
    EXPECT_EQ(manager.shortcut(WindowTargetPosition::left),
              AlternativeShortcuts::alternative(WindowTargetPosition::left));
    EXPECT_EQ(manager.shortcut(WindowTargetPosition::right1_3),
              Shortcut(VirtualKeyCodes::d, AlternativeShortcuts::kModifierFlags));
    // Untouched where nothing was taken.
    EXPECT_EQ(manager.shortcut(WindowTargetPosition::center),
              Shortcut(VirtualKeyCodes::c, 0xC0000));
    // Saved at once, as a recording would be.
    SettingsStore reread(folder.path() / "settings.json", warnings);
    EXPECT_EQ(reread.dataForKey("left"), manager.shortcut(WindowTargetPosition::left)->archived());
}

TEST_F(ShortcutConflictCheckTest, AnAlternativeThatIsTakenTooIsToldAboutOnce) {
    probe.held = {"Ctrl+Alt+Left", "Ctrl+Alt+Super+H"};
    alerts.answers = {0, 0};
    check().start();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].message.find("Ctrl+Alt+Super+H"), std::string::npos);
    // The second notice offers no alternative for an alternative.
    EXPECT_EQ(alerts.shown[1].message.find("[TakenShortcuts.Alternatives]"), std::string::npos);
    EXPECT_EQ(states(), (std::map<std::string, std::string>{
                            {"left", "taken by the window manager (Mutter)"}}));
}

TEST_F(ShortcutConflictCheckTest, OpenPreferencesIsTheSecondChoice) {
    probe.held = {"Ctrl+Alt+Left"};
    alerts.answers = {1};
    check().start();
    EXPECT_EQ(preferencesOpened, 1);
    EXPECT_EQ(manager.shortcut(WindowTargetPosition::left), kCtrlAltLeft);
}

TEST_F(ShortcutConflictCheckTest, ARecordedCombinationIsProbedAtOnce) {
    check().start();
    const int before = probe.probes;
    probe.held = {"Ctrl+Alt+Super+J"};
    settings.setData("left", Shortcut(VirtualKeyCodes::j, 0x1C0000).archived());
    EXPECT_GT(probe.probes, before);
    EXPECT_EQ(states(), (std::map<std::string, std::string>{
                            {"left", "taken by the window manager (Mutter)"}}));
}

TEST(AlternativeShortcuts, OnePerPlacementAllDifferentNoneADefault) {
    std::set<std::string> seen;
    for (const auto& row : ShortcutManager::defaultShortcuts()) {
        const auto alternative = AlternativeShortcuts::alternative(row.target);
        ASSERT_TRUE(alternative);
        EXPECT_NE(*alternative, Shortcut(row.keyCode, ShortcutManager::kDefaultModifierFlags));
        EXPECT_TRUE(seen.insert(ShortcutText::describe(*alternative)).second);
    }
    EXPECT_FALSE(AlternativeShortcuts::alternative(WindowTargetPosition::unknown));
}

TEST_F(ShortcutConflictCheckTest, ListingHasOneTabSeparatedLinePerPlacementAndAction) {
    probe.held = {"Ctrl+Alt+Left"};
    grabber.taken = {VirtualKeyCodes::d};
    settings.setData("center", SettingsData{0xde, 0xad});
    alerts.answers = {std::nullopt};
    check().start();
    // The actions have no default; one of them recorded here.
    settings.setData("nextScreen", Shortcut(VirtualKeyCodes::j, 0x1C0000).archived());
    const std::string text = ShortcutConflictCheck::reportText(check().listing());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17 + 24);
    for (const char* line :
         {"top\tCtrl+Alt+Up\tactive\n", "left\tCtrl+Alt+Left\ttaken\tthe window manager (Mutter)\n",
          "right1_3\tCtrl+Alt+D\ttaken\n", "center\tnone\tnone\n", "restore\tnone\tnone\n",
          "nextScreen\tCtrl+Alt+Super+J\t", "previousScreen\tnone\tnone\n",
          "zone3\tCtrl+Alt+Super+3\tactive\n", "nextLayout\tnone\tnone\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The zone shortcuts come after the actions, so the older lines keep their places.
    EXPECT_LT(text.find("previousScreen\t"), text.find("zone1\t"));

    ShortcutReportLine hostile{"top",
                               WindowTargetPosition::top,
                               Shortcut(VirtualKeyCodes::upArrow, 0xC0000),
                               {BindingState::taken, "", "evil\nname\twith tabs"}};
    EXPECT_EQ(ShortcutConflictCheck::reportText({hostile}),
              "top\tCtrl+Alt+Up\ttaken\tevil name with tabs\n");
}

TEST_F(ShortcutConflictCheckTest, AZoneShortcutTheDesktopHoldsIsToldByItsTitleWithNoAlternative) {
    const Shortcut ctrlAltSuper3(VirtualKeyCodes::digits[2], ZoneShortcuts::kDefaultModifierFlags);
    desktop = {{ctrlAltSuper3, "GNOME: switch-to-application-3"}};
    // A recorded layout key the window manager grabs is probed like the defaults.
    settings.setData("nextLayout", Shortcut(VirtualKeyCodes::k, 0x1C0000).archived());
    probe.held = {"Ctrl+Alt+Super+K"};
    alerts.answers = {std::nullopt};
    check().start();
    EXPECT_EQ(states(), (std::map<std::string, std::string>{
                            {"nextLayout", "taken by the window manager (Mutter)"},
                            {"zone3", "taken by GNOME: switch-to-application-3"},
                        }));
    ASSERT_EQ(alerts.shown.size(), 1u);
    const std::string& message = alerts.shown[0].message;
    EXPECT_NE(message.find("[ZoneShortcut.Zone] 3"), std::string::npos) << message;
    EXPECT_NE(message.find("[ZoneShortcut.NextLayout]"), std::string::npos) << message;
    // The alternatives are the placements' own; these two have none to offer.
    EXPECT_EQ(message.find("[TakenShortcuts.Alternatives]"), std::string::npos) << message;
}
