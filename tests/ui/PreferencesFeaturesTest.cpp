// The preferences of restore, size cycling, the gap and the applications Paneforge leaves alone,
// driven as a user does: clicks, typed values, the offer of running applications.
#include "UiFixture.h"
#include "logic/settings/ExcludedApplications.h"
#include "ui/preferences/PreferencesViewController.h"
#include "ui/preferences/ShortcutRecorderView.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

class PreferencesFeatures : public UiFixture {
protected:
    UiContext contextWithRunning() {
        UiContext c = context();
        c.runningApplications = [this] { return running; };
        return c;
    }
    std::optional<SettingsValue> storedValue(const SettingKey& key) {
        SettingsStore reread(folder.path() / "settings.json", warnings);
        return reread.valueForKey(key.name);
    }
    // Opens the offer of running applications and returns its entries' texts; chooses the
    // entry at `choose` when given.
    QStringList openOffer(PreferencesViewController& pane, std::optional<int> choose) {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                texts << action->text() + (action->isEnabled() ? "" : " [disabled]");
            if (choose)
                menu->actions().at(*choose)->trigger();
            menu->close();
        });
        QTest::mouseClick(pane.addExcludedButton(), Qt::LeftButton);
        return texts;
    }

    std::vector<RunningApplication> running{{"Gimp", "Untitled – GIMP"}, {"XTerm", "user@host: ~"}};
};

} // namespace

TEST_F(PreferencesFeatures, FreshInstallationRestoreOnCyclingOffNoGapNoApplications) {
    PreferencesViewController pane(contextWithRunning());
    EXPECT_TRUE(pane.restoreOnDragAwayCheckbox()->isChecked());
    EXPECT_FALSE(pane.cycleSizesCheckbox()->isChecked());
    EXPECT_EQ(pane.gapSpinBox()->value(), 0);
    EXPECT_EQ(pane.excludedList()->count(), 0);
    EXPECT_FALSE(pane.removeExcludedButton()->isEnabled());
    EXPECT_EQ(pane.label("restore")->text(), "Restore Previous Size");
    EXPECT_EQ(pane.shortcutView("nextScreen")->displayText(),
              pane.shortcutView("previousScreen")->displayText())
        << "no default combination for either";
}

TEST_F(PreferencesFeatures, BoxesAndGapAreSavedAtOnce) {
    PreferencesViewController pane(contextWithRunning());
    pane.show();
    clickBox(pane.restoreOnDragAwayCheckbox());
    clickBox(pane.cycleSizesCheckbox());
    pane.gapSpinBox()->setFocus();
    pane.gapSpinBox()->selectAll();
    QTest::keyClicks(pane.gapSpinBox(), "16");
    EXPECT_EQ(storedValue(SettingsKeys::restoreSizeOnDragAway), SettingsValue{false});
    EXPECT_EQ(storedValue(SettingsKeys::cycleSizesOnRepeat), SettingsValue{true});
    EXPECT_EQ(storedValue(SettingsKeys::windowGap), SettingsValue{std::int64_t{16}});
    QTest::keyClicks(pane.gapSpinBox(), "9"); // 169 is beyond the range
    EXPECT_EQ(storedValue(SettingsKeys::windowGap), SettingsValue{std::int64_t{16}});
    EXPECT_TRUE(usage.events.empty());
}

TEST_F(PreferencesFeatures, AHandEditedGapOutOfRangeShowsAsTheNearestOffered) {
    settings.setInteger(SettingsKeys::windowGap, 500);
    PreferencesViewController pane(contextWithRunning());
    EXPECT_EQ(pane.gapSpinBox()->value(), 64);
}

TEST_F(PreferencesFeatures, AddFromTheRunningApplicationsThenRemove) {
    PreferencesViewController pane(contextWithRunning());
    pane.show();
    EXPECT_EQ(openOffer(pane, 1),
              (QStringList{"Gimp  (Untitled – GIMP)", "XTerm  (user@host: ~)"}));
    ASSERT_EQ(pane.excludedList()->count(), 1);
    EXPECT_EQ(pane.excludedList()->item(0)->text(), "XTerm");
    EXPECT_EQ(storedValue(SettingsKeys::excludedApplications), SettingsValue{std::string("XTerm")});

    // What is listed is not offered again.
    EXPECT_EQ(openOffer(pane, std::nullopt), (QStringList{"Gimp  (Untitled – GIMP)"}));

    pane.excludedList()->item(0)->setSelected(true);
    ASSERT_TRUE(pane.removeExcludedButton()->isEnabled());
    QTest::mouseClick(pane.removeExcludedButton(), Qt::LeftButton);
    EXPECT_EQ(pane.excludedList()->count(), 0);
    EXPECT_EQ(storedValue(SettingsKeys::excludedApplications), SettingsValue{std::string()});
}

TEST_F(PreferencesFeatures, WithNothingRunningTheOfferSaysSo) {
    running.clear();
    PreferencesViewController pane(contextWithRunning());
    pane.show();
    EXPECT_EQ(openOffer(pane, std::nullopt),
              (QStringList{"No other application has a window open [disabled]"}));
}
