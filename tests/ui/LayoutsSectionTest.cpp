// The preferences' layouts over a real layout store in a temporary folder: a FancyZones file
// imported through the section (one line of result, the refused layout named), assignments per
// monitor written to layouts.json (an absent monitor's too), built-ins kept, the user's deleted
// only once confirmed, export in the chosen format, and the two zone preferences.
#include "ui/preferences/LayoutsSection.h"
#include "UiFixture.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/zones/LayoutFiles.h"
#include "ui/windows/ApplicationWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

namespace {

// The columns of the first layout add up to 10000 (3333 + 3333 + 3334). Those of "Short" reach
// just 9000 (5000 + 4000), which is why it is refused while the other is taken.
const char* kFancyZonesFile = R"({"custom-layouts": [
  {"uuid": "{A}", "name": "Three columns", "type": "grid", "info": {
    "rows": 1, "columns": 3, "rows-percentage": [10000],
    "columns-percentage": [3333, 3333, 3334], "cell-child-map": [[0, 1, 2]],
    "show-spacing": true, "spacing": 16, "sensitivity-radius": 20}},
  {"uuid": "{B}", "name": "Short", "type": "grid", "info": {
    "rows": 1, "columns": 2, "rows-percentage": [10000],
    "columns-percentage": [5000, 4000], "cell-child-map": [[0, 1]]}}]})";

// The section under test and the fixture share one store. Checks through reread look at
// layouts.json, and checks through the store look at the library in memory; a change made in the
// section has to show in both.
class LayoutsSectionTest : public UiFixture {
protected:
    LayoutsSectionTest() {
        left = {"DP-1", "DEL", "U2720Q", "A1"};
        right = {"HDMI-1", "GSM", "LG Ultra", ""};
        present = {left, right};
    }

    // The list of monitors is read when the section asks for it, so a test can unplug one by
    // changing the vector before it builds the section.
    UiContext sectionContext() {
        UiContext given = context();
        given.layouts = &store;
        given.presentMonitors = [this] { return present; };
        return given;
    }

    // The temporary stream closes before the path is returned, so a reader finds the complete
    // text.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file) << text;
        return file;
    }

    LayoutLibrary reread() {
        std::ostringstream otherWarnings;
        LayoutStore other(folder.path() / "layouts.json", otherWarnings);
        return other.library();
    }

    // Gives the texts in list order with the built-in mark included, so a test can tell both
    // position and mark from front() and back().
    QStringList listed(const LayoutsSection& section) {
        QStringList texts;
        for (int i = 0; i < section.layoutList()->count(); ++i)
            texts << section.layoutList()->item(i)->text();
        return texts;
    }

    // The text must match in full, including " (built-in)" where the list shows it. The size check
    // also guards front() against an empty result.
    void select(LayoutsSection& section, const QString& text) {
        const QList<QListWidgetItem*> found =
            section.layoutList()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        section.layoutList()->setCurrentItem(found.front());
    }

    MonitorIdentity left, right;
    std::vector<MonitorIdentity> present;
    std::ostringstream storeWarnings;
    LayoutStore store{folder.path() / "layouts.json", storeWarnings};
};

TEST_F(LayoutsSectionTest, AFancyZonesFileIsImportedWithOneLineOfResult) {
    LayoutsSection section(sectionContext(), store);
    section.importFile(write("custom-layouts.json", kFancyZonesFile));
    const QString line = section.statusLine()->text();
    EXPECT_TRUE(line.startsWith("Layouts imported: 1.")) << line.toStdString();
    EXPECT_TRUE(line.contains("Refused: ") && line.contains("\"Short\"")) << line.toStdString();
    EXPECT_FALSE(line.contains('\n'));
    // Listed at once and stored, as the user's own (not marked built-in).
    EXPECT_EQ(listed(section).back(), "Three columns");
    EXPECT_NE(reread().find("Three columns"), nullptr);
    // Each monitor's choice offers it too.
    EXPECT_GE(section.monitorBox(0)->findText("Three columns"), 0);

    // The text breaks off inside a key, so the file cannot be parsed at all, unlike the one above
    // where a single layout was refused and the rest kept.
    section.importFile(write("broken.json", R"({"custom-layouts": [{"uuid": "{A}", "na)"));
    EXPECT_TRUE(section.statusLine()->text().startsWith("Not done: "))
        << section.statusLine()->text().toStdString();
    EXPECT_EQ(reread().userLayouts().size(), 1u) << "a failed import changes nothing stored";
}

TEST_F(LayoutsSectionTest, MonitorsAreNamedAsTheDesktopNamesThemAndTheirChoicesAreStored) {
    LayoutsSection section(sectionContext(), store);
    ASSERT_EQ(section.monitors().size(), 2u);
    EXPECT_EQ(section.monitorLabel(0)->text().toStdString(), left.description());
    EXPECT_EQ(section.monitorBox(1)->currentText(), "Classic");

    section.monitorBox(1)->setCurrentIndex(section.monitorBox(1)->findText("Columns 3"));
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so the
    // test sends the signal itself.
    emit section.monitorBox(1)->activated(section.monitorBox(1)->currentIndex());
    const LayoutLibrary written = reread();
    EXPECT_EQ(written.layoutFor(present, 1).name(), "Columns 3");
    EXPECT_EQ(written.layoutFor(present, 0).name(), "Classic");
    // The library the window manager reads is the store's: it has the change already.
    EXPECT_EQ(store.library().layoutFor(present, 1).name(), "Columns 3");
}

TEST_F(LayoutsSectionTest, AnAbsentMonitorKeepsItsLayoutAndIsShownAsAbsent) {
    // Done while both monitors are still in the list, since the assignment is made by list and
    // index. The right one is taken away afterwards, and the file keeps what it had.
    store.change([&](LayoutLibrary& library) {
        library.assignments().assign(present, 1, "Rows 2");
        return Expected<Done>(Done{});
    });
    present = {left};
    LayoutsSection section(sectionContext(), store);
    // One monitor is connected and one is known from its stored assignment, which makes two rows,
    // the absent one last.
    ASSERT_EQ(section.monitors().size(), 2u);
    EXPECT_FALSE(section.monitors()[1].present);
    EXPECT_EQ(section.monitorLabel(1)->text().toStdString(),
              right.description() + " (not connected)");
    EXPECT_EQ(section.monitorBox(1)->currentText(), "Rows 2");
    // Changed while away: it has the new one when it returns.
    section.assign(1, "Grid 2x2");
    // Both monitors are passed by hand, as they would be on the right one's return; the fixture's
    // list now holds just the left one and has no index 1.
    EXPECT_EQ(reread().layoutFor({left, right}, 1).name(), "Grid 2x2");
    EXPECT_EQ(section.monitorBox(1)->currentText(), "Grid 2x2");
}

TEST_F(LayoutsSectionTest, BuiltInsAreMarkedAndKeptTheUsersAreDeletedOnlyOnceConfirmed) {
    LayoutsSection section(sectionContext(), store);
    section.importFile(write("custom-layouts.json", kFancyZonesFile));
    EXPECT_EQ(listed(section).front(), "Classic (built-in)");

    select(section, "Classic (built-in)");
    EXPECT_FALSE(section.deleteButton()->isEnabled());
    // Called directly because a disabled button ignores clicks: the method has to refuse a
    // built-in by itself, without relying on the button's state.
    section.deleteSelected();
    EXPECT_NE(store.library().find("Classic"), nullptr);

    int asked = 0;
    bool answer = false;
    section.setConfirm([&](const QString& question) {
        ++asked;
        EXPECT_TRUE(question.contains("Three columns")) << question.toStdString();
        return answer;
    });
    select(section, "Three columns");
    EXPECT_TRUE(section.deleteButton()->isEnabled());
    section.deleteButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(reread().find("Three columns"), nullptr) << "refused: kept";
    answer = true;
    // After the refusal the same layout is still selected, so a second click is about "Three
    // columns" again.
    section.deleteButton()->click();
    EXPECT_EQ(reread().find("Three columns"), nullptr);
    EXPECT_FALSE(listed(section).contains("Three columns"));
}

TEST_F(LayoutsSectionTest, ExportWritesTheUsersLayoutsInTheFormatChosen) {
    LayoutsSection section(sectionContext(), store);
    const std::filesystem::path out = folder.path() / "out.json";
    // The library holds nothing but built-ins at this point. These are not exported, so the call
    // reports a failure and leaves no empty file behind.
    section.exportFile(out, LayoutFormat::kZones);
    EXPECT_TRUE(section.statusLine()->text().startsWith("Not done: ")) << "none of the user's own";
    EXPECT_FALSE(std::filesystem::exists(out));

    section.importFile(write("custom-layouts.json", kFancyZonesFile));
    section.exportFile(out, LayoutFormat::kZones);
    // One and not two, because "Short" was refused on import.
    EXPECT_TRUE(section.statusLine()->text().startsWith("Layouts exported: 1, to "));
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The format is recognised from the content, so this shows what was written and not just what
    // the file is called.
    EXPECT_EQ(LayoutFiles::detect(text), LayoutFormat::kZones);
}

TEST_F(LayoutsSectionTest, TheZonePreferencesShowTheirDefaultsAndAreWritten) {
    LayoutsSection section(sectionContext(), store);
    EXPECT_FALSE(section.showZonesCheckbox()->isChecked()) << "zones while Shift is held";
    EXPECT_TRUE(section.snapBackCheckbox()->isChecked()) << "on when absent";
    section.show();
    // The two boxes start in opposite states, so one click on each covers both directions: off to
    // on here, on to off below.
    clickBox(section.showZonesCheckbox());
    clickBox(section.snapBackCheckbox());
    EXPECT_TRUE(storedBool(SettingsKeys::showZonesOnEveryDrag));
    EXPECT_FALSE(storedBool(SettingsKeys::snapBackIntoZones));
}

// A change made elsewhere (the menu, the command line) shows at once.
TEST_F(LayoutsSectionTest, ChangesMadeElsewhereShowAtOnce) {
    LayoutsSection section(sectionContext(), store);
    store.change([&](LayoutLibrary& library) {
        library.assignments().assign(present, 0, "Columns 2");
        return Expected<Done>(Done{});
    });
    // The box was filled before the change and no events are run in between, so the section has to
    // be updated within the call to change.
    EXPECT_EQ(section.monitorBox(0)->currentText(), "Columns 2");
}

// The preferences carry the section where there are layouts; "Edit Layouts…" opens them with
// the layouts' list focused.
TEST_F(LayoutsSectionTest, ThePreferencesHaveTheSectionAndOpenAtItWhenAsked) {
    // The plain context carries no layout store, and without one the preferences leave the section
    // out.
    ApplicationWindows without(context());
    std::unique_ptr<AppWindow> plain = without.instantiate(ApplicationWindows::kPreferences);
    EXPECT_EQ(dynamic_cast<QWidget*>(plain.get())->findChild<LayoutsSection*>(), nullptr);

    ApplicationWindows with(sectionContext());
    std::unique_ptr<AppWindow> opened = with.instantiate(ApplicationWindows::kPreferencesAtLayouts);
    auto* window = dynamic_cast<QWidget*>(opened.get());
    ASSERT_NE(window, nullptr);
    auto* section = window->findChild<LayoutsSection*>();
    ASSERT_NE(section, nullptr);
    opened->present();
    // Focus may settle after the window is presented, hence the wait. The window's own
    // focusWidget() is asked because, unlike the application's, it does not need the window to be
    // active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == section->layoutList(); }));
}

} // namespace
