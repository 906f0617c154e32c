// The preferences window: initial states, the checkbox actions, and recording shortcuts with
// real key events.
#include "FakeHotkeyGrabber.h"
#include "UiFixture.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "ui/preferences/PreferencesViewController.h"
#include "ui/preferences/ShortcutRecorderView.h"
#include "ui/preferences/ZoneShortcutsView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <map>

namespace {

class Preferences : public UiFixture {
protected:
    Preferences() {
        shortcuts.registerDefaultShortcuts();
        layout.characters[38] = U'a';
    }

    // A key press as the X11 platform delivers it: the native scan code is the X11 keycode.
    static void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers,
                      quint32 x11Keycode) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, x11Keycode, 0, 0);
        QApplication::sendEvent(widget, &event);
    }

    // What the file holds (a fresh store has no registered defaults).
    std::optional<SettingsValue> storedValue(const std::string& key) {
        SettingsStore reread(folder.path() / "settings.json", warnings);
        return reread.valueForKey(key);
    }

    ShortcutManager shortcuts{settings};
};

// A desktop's binder whose answers come later: the status changes when the test says.
class LaterAnsweringBinder final : public ShortcutBinder {
public:
    void bind(std::string_view, std::function<void()>) override {}
    void unbind(std::string_view) override {}
    BindingStatus status(std::string_view) const override { return m_status; }
    StatusObserverId observeStatus(std::function<void(std::string_view)> changed) const override {
        m_observers.emplace(++m_last, std::move(changed));
        return m_last;
    }
    void removeStatusObserver(StatusObserverId id) const override { m_observers.erase(id); }

    void answer(std::string_view key, BindingStatus status) {
        m_status = std::move(status);
        for (const auto& [id, changed] : m_observers)
            changed(key);
    }
    std::size_t observers() const { return m_observers.size(); }

private:
    BindingStatus m_status{BindingState::unavailable, "waiting for the desktop's shortcut service"};
    mutable std::map<StatusObserverId, std::function<void(std::string_view)>> m_observers;
    mutable StatusObserverId m_last = 0;
};

} // namespace

TEST_F(Preferences, FreshInstallationShowsBothFlagsOnLaunchAtLoginOffAndTheDefaults) {
    PreferencesViewController pane(context());
    EXPECT_FALSE(pane.autoLaunchCheckbox()->isChecked());
    EXPECT_TRUE(pane.displayOverlayCheckbox()->isChecked());
    EXPECT_TRUE(pane.enableCenterWindowCheckbox()->isChecked());
    // The flags that are on until turned off are stored and flushed, the third one too.
    EXPECT_TRUE(storedBool(SettingsKeys::displayOverlayWindow));
    EXPECT_TRUE(storedBool(SettingsKeys::autoCenterWindow));
    EXPECT_TRUE(storedBool(SettingsKeys::restoreSizeOnDragAway));
    EXPECT_EQ(pane.shortcutView("left")->displayText(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Left)
                  .toString(QKeySequence::NativeText));
    EXPECT_EQ(pane.shortcutView("left1_3")->displayText(),
              QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_A)
                  .toString(QKeySequence::NativeText));
    EXPECT_EQ(pane.windowTitle(), "Paneforge Preferences");
    EXPECT_EQ(pane.label("middle1_3")->text(), "Middle Third");
}

TEST_F(Preferences, ADesktopThatTilesDraggedWindowsItselfIsNamedUnderTheDragBox) {
    {
        PreferencesViewController pane(context());
        EXPECT_FALSE(pane.desktopDragTilingNotice()->isVisibleTo(&pane)) << "openbox and the like";
    }
    // The desktop's tool answers after the pane is up: the notice comes then, and an answer
    // for a pane already closed goes nowhere.
    std::vector<std::function<void(std::optional<std::string>)>> pending;
    UiContext withTiling = context();
    withTiling.doubleSnappingDesktop = [&](std::function<void(std::optional<std::string>)> done) {
        pending.push_back(std::move(done));
    };
    { PreferencesViewController closedFirst(withTiling); }
    PreferencesViewController pane(withTiling);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_FALSE(pane.desktopDragTilingNotice()->isVisibleTo(&pane));
    pending[0]("GNOME");
    pending[1]("GNOME");
    EXPECT_TRUE(pane.desktopDragTilingNotice()->isVisibleTo(&pane));
    EXPECT_EQ(pane.desktopDragTilingNotice()->text(),
              "GNOME also tiles a window dragged against a screen edge, so a drop there can snap "
              "twice.");
}

TEST_F(Preferences, OverlayAndCentringBoxesWriteFlushAndRecordEachClick) {
    PreferencesViewController pane(context());
    pane.show();
    clickBox(pane.displayOverlayCheckbox());
    EXPECT_FALSE(storedBool(SettingsKeys::displayOverlayWindow));
    clickBox(pane.displayOverlayCheckbox());
    EXPECT_TRUE(storedBool(SettingsKeys::displayOverlayWindow));
    clickBox(pane.enableCenterWindowCheckbox());
    EXPECT_FALSE(storedBool(SettingsKeys::autoCenterWindow));
    using Event = RecordingUsageReporter::Event;
    EXPECT_EQ(usage.events, (std::vector<Event>{{"DisplayOverlayWindow", {{"Enable", "false"}}},
                                                {"DisplayOverlayWindow", {{"Enable", "true"}}},
                                                {"EnableCenterWindow", {{"Enable", "false"}}}}));
}

TEST_F(Preferences, LaunchAtLoginBoxAcceptedThenRefused) {
    PreferencesViewController pane(context());
    pane.show();
    clickBox(pane.autoLaunchCheckbox());
    EXPECT_TRUE(pane.autoLaunchCheckbox()->isChecked());
    EXPECT_TRUE(storedBool(SettingsKeys::autoLaunchAtLogin));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "autostart" /
                                        "com.brightfen.PaneforgeHelper.desktop"));
    clickBox(pane.autoLaunchCheckbox());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "autostart" /
                                         "com.brightfen.PaneforgeHelper.desktop"));
    ASSERT_EQ(usage.events.size(), 2u);

    // A file where the autostart folder should be: the request is refused.
    std::filesystem::remove_all(folder.path() / "autostart");
    std::ofstream(folder.path() / "autostart") << "in the way";
    clickBox(pane.autoLaunchCheckbox());
    EXPECT_FALSE(pane.autoLaunchCheckbox()->isChecked());
    EXPECT_FALSE(storedBool(SettingsKeys::autoLaunchAtLogin));
    EXPECT_EQ(usage.events.size(), 2u);
}

TEST_F(Preferences, RecordingWritesTheStoredFormEscapeCancelsBackspaceClears) {
    PreferencesViewController pane(context());
    pane.show();
    ShortcutRecorderView* recorder = pane.shortcutView("left");
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // Escape cancels and leaves the default in force.
    press(recorder, Qt::Key_Escape, Qt::NoModifier, 9);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(storedValue("left").has_value());

    // A key without Ctrl, Alt or Super is not taken (it would steal ordinary typing).
    QTest::mouseClick(recorder, Qt::LeftButton);
    press(recorder, Qt::Key_A, Qt::ShiftModifier, 38);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_FALSE(storedValue("left").has_value());

    press(recorder, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 38);
    EXPECT_FALSE(recorder->isRecording());
    SettingsStore reread(folder.path() / "settings.json", warnings);
    auto stored = reread.dataForKey("left");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Shortcut::fromArchive(*stored), Shortcut(VirtualKeyCodes::a, 0x40000 | 0x20000));

    QTest::mouseClick(recorder, Qt::LeftButton);
    press(recorder, Qt::Key_Backspace, Qt::NoModifier, 22);
    EXPECT_EQ(settings.dataForKey("left"), SettingsData{});
    EXPECT_EQ(recorder->displayText(), "Click to record");
}

TEST_F(Preferences, MissingLabelTextShowsItsKey) {
    StringTable partial;
    partial.insert("Position.Top", "Top Half");
    localizer = Localizer("de", partial);
    PreferencesViewController pane(context());
    EXPECT_EQ(pane.label("top")->text(), "Top Half");
    EXPECT_EQ(pane.label("left1_3")->text(), "Position.Left1_3");
    EXPECT_EQ(pane.autoLaunchCheckbox()->text(), "Preferences.AutoLaunch");
}

TEST_F(Preferences, RecorderMarksACombinationAnotherProgramHoldsAndClearsTheMarkOnChange) {
    FakeHotkeyGrabber grabber;
    grabber.taken.insert(VirtualKeyCodes::leftArrow);
    SettingsShortcutBinder binder(settings, grabber, trace);
    binder.bind("left", [] {});
    binder.bind("right", [] {});
    UiContext withBinder = context();
    withBinder.shortcutBinder = &binder;
    PreferencesViewController pane(withBinder);
    EXPECT_TRUE(pane.shortcutView("left")->isMarkedTaken());
    EXPECT_EQ(pane.shortcutView("left")->toolTip().toStdString(), localizer.text("Recorder.Taken"));
    EXPECT_FALSE(pane.shortcutView("right")->isMarkedTaken());

    // Recording another combination moves the grab; the mark goes with the refusal. (Ctrl+Alt+A
    // is the left third's own.)
    pane.show();
    ShortcutRecorderView* recorder = pane.shortcutView("left");
    QTest::mouseClick(recorder, Qt::LeftButton);
    press(recorder, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 38);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->isMarkedTaken());
    EXPECT_TRUE(recorder->toolTip().isEmpty());
}

TEST_F(Preferences, RecorderMarksACombinationWhenTheDesktopsLaterAnswerSaysTaken) {
    LaterAnsweringBinder binder;
    UiContext withBinder = context();
    withBinder.shortcutBinder = &binder;
    {
        PreferencesViewController pane(withBinder);
        ShortcutRecorderView* recorder = pane.shortcutView("left");
        EXPECT_TRUE(recorder->toolTip().isEmpty());
        binder.answer("right", {BindingState::taken, "another KDE shortcut has this key"});
        EXPECT_TRUE(recorder->toolTip().isEmpty()) << "another key's answer";
        binder.answer("left", {BindingState::taken, "another KDE shortcut has this key"});
        EXPECT_EQ(recorder->toolTip().toStdString(), localizer.text("Recorder.Taken"));
        binder.answer("left", {BindingState::active, {}});
        EXPECT_TRUE(recorder->toolTip().isEmpty());
    }
    // The views are gone with the window, and no longer listen.
    EXPECT_EQ(binder.observers(), 0u);
}

TEST_F(Preferences, ZoneShortcutsHaveTheirOwnGroupBuiltFromTheirTable) {
    layout.characters[12] = U'3'; // the X11 keycode of 3
    FakeHotkeyGrabber grabber;
    grabber.taken.insert(VirtualKeyCodes::digits[3]);
    SettingsShortcutBinder binder(settings, grabber, trace);
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        binder.bind(row.key, [] {});
    UiContext withBinder = context();
    withBinder.shortcutBinder = &binder;
    PreferencesViewController pane(withBinder);
    for (const ZoneShortcut& row : ZoneShortcuts::all()) {
        SCOPED_TRACE(std::string(row.key));
        ASSERT_TRUE(pane.shortcutView(std::string(row.key)));
        ASSERT_TRUE(pane.label(std::string(row.key)));
    }
    EXPECT_EQ(pane.label("zone3")->text(), "Move to Zone 3");
    EXPECT_EQ(pane.label("layout9")->text(), "Layout 9");
    EXPECT_EQ(pane.label("zoneAbove")->text(), "Move to the Zone Above");
    EXPECT_EQ(pane.shortcutView("zone3")->displayText().toStdString(), "Meta+Ctrl+Alt+3")
        << "its default";
    EXPECT_EQ(pane.shortcutView("nextLayout")->displayText(), "Click to record") << "no default";
    // Another program holds Ctrl+Alt+Super+4: marked as the placements' recorders are.
    EXPECT_TRUE(pane.shortcutView("zone4")->isMarkedTaken());
    EXPECT_FALSE(pane.shortcutView("zone3")->isMarkedTaken());

    // Folded until opened, so the page stays as tall as it was.
    pane.show();
    auto* group = pane.findChild<ZoneShortcutsView*>();
    ASSERT_TRUE(group);
    EXPECT_FALSE(pane.shortcutView("nextLayout")->isVisible());
    QTest::mouseClick(pane.findChild<QToolButton*>("zoneShortcutsHeading"), Qt::LeftButton);
    EXPECT_TRUE(group->isExpanded());
    ASSERT_TRUE(pane.shortcutView("nextLayout")->isVisible());
    ShortcutRecorderView* recorder = pane.shortcutView("nextLayout");
    QTest::mouseClick(recorder, Qt::LeftButton);
    press(recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 45);
    EXPECT_FALSE(recorder->isRecording());
    const auto stored =
        SettingsStore(folder.path() / "settings.json", warnings).dataForKey("nextLayout");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Shortcut::fromArchive(*stored),
              Shortcut(VirtualKeyCodes::k, ZoneShortcuts::kDefaultModifierFlags));
    EXPECT_EQ(grabber.grabs.size(), 9u + 1u) << "the binder follows the recorded key";
}

TEST_F(Preferences, ACombinationAnotherOfPaneforgesShortcutsHasIsRefusedWithItsName) {
    PreferencesViewController pane(context());
    pane.show();
    struct Case {
        const char* key;
        Qt::KeyboardModifiers modifiers;
        quint32 x11Keycode;
        const char* holder;
    };
    // Ctrl+Alt+A is the left third's default, Ctrl+Alt+Super+3 zone 3's.
    const Case cases[] = {
        {"nextLayout", Qt::ControlModifier | Qt::AltModifier, 38, "Left Third"},
        {"left", Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 12, "Move to Zone 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShortcutRecorderView* recorder = pane.shortcutView(c.key);
        QTest::mouseClick(recorder, Qt::LeftButton);
        press(recorder, Qt::Key_A, c.modifiers, c.x11Keycode);
        EXPECT_TRUE(recorder->isRecording()) << "the user may press another";
        EXPECT_NE(recorder->displayText().toStdString().find(c.holder), std::string::npos)
            << recorder->displayText().toStdString();
        EXPECT_FALSE(storedValue(c.key).has_value());
        press(recorder, Qt::Key_Escape, Qt::NoModifier, 9);
    }
    // Its own combination again is no clash.
    ShortcutRecorderView* recorder = pane.shortcutView("left1_3");
    QTest::mouseClick(recorder, Qt::LeftButton);
    press(recorder, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 38);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(storedValue("left1_3").has_value());
}
