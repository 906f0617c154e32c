// The layout manager over a real layout store in a temporary folder, driven by clicks and keys on
// its widgets: a monitor then a layout assigns it and stores it, New asks for a name and refuses
// an empty or taken one, Rename and Delete are followed by the monitors that had the layout,
// built-ins stay, an imported file adds thumbnails, and a hand edit shows while it is open.
#include "ui/layouts/LayoutManagerWindow.h"
#include "UiFixture.h"
#include "ui/layouts/LayoutNameDialog.h"
#include "ui/layouts/LayoutThumbnailList.h"
#include "ui/layouts/MonitorArrangementView.h"
#include "ui/preferences/LayoutsSection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>

namespace {

// The numbers in each percentage list add up to 10000, so 2000, 6000, 2000 splits the width into
// 20%, 60% and 20%. Both layouts are complete, and the import test counts on exactly two
// additions, "Wide centre" first.
const char* kTwoGrids = R"({"custom-layouts": [
  {"uuid": "{C}", "name": "Wide centre", "type": "grid", "info": {
    "rows": 1, "columns": 3, "rows-percentage": [10000],
    "columns-percentage": [2000, 6000, 2000], "cell-child-map": [[0, 1, 2]]}},
  {"uuid": "{D}", "name": "Top and bottom", "type": "grid", "info": {
    "rows": 2, "columns": 1, "rows-percentage": [5000, 5000],
    "columns-percentage": [10000], "cell-child-map": [[0], [1]]}}]})";

// Tests act on the window's widgets, which write through the fixture's store. They then read
// layouts.json again with a second store, so what they check is what reached the file and not what
// the window holds in memory.
class LayoutManagerWindowTest : public UiFixture {
protected:
    // The two frames touch: the left monitor covers x from 0 to 1919 and the right one starts at
    // 1920. Both vectors list the monitors in the same order, so index 1 means the right monitor
    // in clickMonitor as well as in layoutFor.
    LayoutManagerWindowTest() {
        left = {"DP-1", "DEL", "U2720Q", "A1"};
        right = {"HDMI-1", "GSM", "LG Ultra", ""};
        present = {left, right};
        frames = {{left, {0, 0, 1920, 1080}}, {right, {1920, 0, 1280, 1024}}};
    }

    // The lambdas read the fixture's vectors when they are called, not when the context is made.
    // The context holds this fixture's address, so it must not outlive the fixture.
    UiContext managerContext() {
        UiContext given = context();
        given.layouts = &store;
        given.presentMonitors = [this] { return present; };
        given.presentMonitorFrames = [this] { return frames; };
        return given;
    }

    // Waits until the window is exposed, because the clicks that follow are aimed at positions
    // taken from laid-out widgets. The check is an EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value. With no callback given, Edit has nothing to open.
    std::unique_ptr<LayoutManagerWindow> open(LayoutManagerWindow::EditLayout edit = {}) {
        auto window = std::make_unique<LayoutManagerWindow>(managerContext(), store, edit);
        window->resize(760, 560);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Loads the file into a store of its own with its own warning stream, so storeWarnings keeps
    // just what the tested store says. The library is returned by value and outlives the local
    // store.
    LayoutLibrary reread() {
        std::ostringstream otherWarnings;
        LayoutStore other(folder.path() / "layouts.json", otherWarnings);
        return other.library();
    }

    // Picks the monitor that the next layout click will be applied to. A failed ASSERT leaves this
    // helper only and the test body goes on, which holds for the other void helpers too.
    static void clickMonitor(LayoutManagerWindow& window, std::size_t index) {
        const QRect drawn = window.monitorView()->monitorRect(index);
        ASSERT_FALSE(drawn.isEmpty());
        QTest::mouseClick(window.monitorView(), Qt::LeftButton, {}, drawn.center());
    }

    static void clickLayout(LayoutManagerWindow& window, const std::string& name) {
        LayoutThumbnailList* list = window.thumbnails();
        QListWidgetItem* item = list->itemNamed(name);
        ASSERT_NE(item, nullptr) << name;
        // The item's rectangle is in viewport coordinates and changes with scrolling, so it has to
        // be asked for after this call. Otherwise the click on a layout far down the list could
        // land outside the visible part.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }

    // Makes the layout current without a mouse click, for tests that need a selection but no
    // assignment.
    static void select(LayoutManagerWindow& window, const std::string& name) {
        QListWidgetItem* item = window.thumbnails()->itemNamed(name);
        ASSERT_NE(item, nullptr) << name;
        window.thumbnails()->setCurrentItem(item);
    }

    // Adds a layout of the user's own with one row and two columns of 0.5 each, so zones 0 and 1
    // lie side by side. The result of add is passed back through change, so a refused layout stops
    // this helper.
    void addOwn(const std::string& name) {
        ASSERT_TRUE(store.change([&](LayoutLibrary& library) {
            auto layout = ZoneLayout::grid(name, {{1}, {0.5, 0.5}, {{0, 1}}});
            return library.add(layout.value());
        }));
    }

    MonitorIdentity left, right;
    std::vector<MonitorIdentity> present;
    std::vector<PresentMonitor> frames;
    std::ostringstream storeWarnings;
    // Declared after the stream it is given: members are built in this order and destroyed in
    // reverse, so the stream is there for as long as the store. The folder belongs to the base
    // class and is ready before either.
    LayoutStore store{folder.path() / "layouts.json", storeWarnings};
};

TEST_F(LayoutManagerWindowTest, AMonitorThenALayoutAssignsItAndStoresIt) {
    auto window = open();
    // The monitors as the desktop names them, built-ins first and marked.
    EXPECT_EQ(window->controller().monitors().size(), 2u);
    EXPECT_EQ(window->thumbnails()->item(0)->text(), "Classic (built-in)");

    clickMonitor(*window, 1);
    clickLayout(*window, "Columns 3");
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Columns 3");
    // The left monitor was given nothing, and a monitor without an assignment has Classic.
    EXPECT_EQ(reread().layoutFor(present, 0).name(), "Classic");
    EXPECT_EQ(window->statusLine()->text().toStdString(),
              right.description() + " now has the layout “Columns 3”.");

    // A second click on a layout only selects it.
    clickLayout(*window, "Rows 2");
    // The first layout click used up the pick of the right monitor, so it keeps "Columns 3"
    // although "Rows 2" is now the selected thumbnail.
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Columns 3");

    // The keyboard alone: the arrows reach the left monitor, Enter picks it; in the thumbnails
    // the arrows move the selection and Enter assigns.
    window->monitorView()->setFocus();
    // The view's position is still on the right monitor from the earlier click, so a single Left
    // is enough to reach monitor 0.
    QTest::keyClick(window->monitorView(), Qt::Key_Left);
    QTest::keyClick(window->monitorView(), Qt::Key_Return);
    select(*window, "Focus");
    window->thumbnails()->setFocus();
    QTest::keyClick(window->thumbnails(), Qt::Key_Return);
    EXPECT_EQ(reread().layoutFor(present, 0).name(), "Focus");
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Columns 3");
}

TEST_F(LayoutManagerWindowTest, TheViewsAreReachedByTabAndNamedForScreenReaders) {
    auto window = open();
    // QApplication::focusWidget() is null while none of the application's windows is active, and
    // the key clicks below are sent to whatever it returns.
    window->activateWindow();
    window->monitorView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->thumbnails());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->newButton());
    EXPECT_FALSE(window->monitorView()->accessibleName().isEmpty());
    EXPECT_EQ(window->monitorView()->accessibleDescription().toStdString(),
              left.description() + ", layout Classic");
    EXPECT_EQ(window->thumbnails()->itemNamed("Columns 3")->data(Qt::AccessibleTextRole).toString(),
              "Columns 3 (built-in), 3 zones");
}

TEST_F(LayoutManagerWindowTest, NewAsksForANameRefusingAnEmptyOrTakenOneAndStoresTheLayout) {
    auto window = open();
    bool checked = false;
    // The click on New returns once the modal dialog has closed, so the steps for the dialog are
    // queued beforehand and run in its event loop. An ASSERT in here leaves just the lambda; the
    // flag tells the test whether the steps ran to their end.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LayoutNameDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QPushButton* ok = dialog->buttons()->button(QDialogButtonBox::Ok);
        // Offered first: Columns, named as the template, and free.
        EXPECT_EQ(dialog->startBox()->currentText(), "Columns");
        EXPECT_EQ(dialog->nameField()->text(), "Columns");
        EXPECT_TRUE(ok->isEnabled());
        // "Focus" is itself the name of a built-in, so the name offered gets a number. "Columns"
        // was free because the built-ins of that kind carry their count, as in "Columns 3".
        dialog->startBox()->setCurrentIndex(dialog->startBox()->findText("Focus"));
        EXPECT_EQ(dialog->nameField()->text(), "Focus 2") << "the name follows the start";

        dialog->nameField()->clear();
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog->problemLine()->text(), "A layout needs a name.");
        QTest::keyClicks(dialog->nameField(), "Rows 2");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog->problemLine()->text(), "There is already a layout named “Rows 2”.");
        // keyClicks adds to the text already there; without clearing, the field would read "Rows
        // 2Reading".
        dialog->nameField()->clear();
        QTest::keyClicks(dialog->nameField(), "Reading");
        EXPECT_TRUE(ok->isEnabled());
        checked = true;
        // Must come last: accepting the dialog ends its event loop and lets the click on New
        // return.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    ASSERT_TRUE(checked);
    const LayoutLibrary stored = reread();
    ASSERT_NE(stored.find("Reading"), nullptr);
    // Typing another name leaves the chosen start alone, so "Reading" has the zones of "Focus".
    EXPECT_EQ(stored.find("Reading")->zones(), stored.find("Focus")->zones());
    ASSERT_NE(window->thumbnails()->itemNamed("Reading"), nullptr);
    EXPECT_EQ(window->thumbnails()->currentName(), "Reading") << "the new layout is selected";
}

TEST_F(LayoutManagerWindowTest, DuplicateAndRenameFollowTheAssignment) {
    auto window = open();
    select(*window, "Columns 3");
    QTest::mouseClick(window->duplicateButton(), Qt::LeftButton);
    ASSERT_NE(reread().find("Columns 3 copy"), nullptr);
    clickMonitor(*window, 1);
    clickLayout(*window, "Columns 3 copy");

    // Answers in place of the name dialog, so the click on Rename runs straight through. The
    // argument must be the name of the selected layout.
    window->setAskName([](const std::string& current) {
        EXPECT_EQ(current, "Columns 3 copy");
        return std::optional<std::string>("Three");
    });
    ASSERT_TRUE(window->renameButton()->isEnabled());
    QTest::mouseClick(window->renameButton(), Qt::LeftButton);
    // Assignments refer to a layout by its name, so a rename has to carry them along; a monitor
    // still holding "Columns 3 copy" would name a layout that is gone.
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Three");
    EXPECT_EQ(reread().find("Columns 3 copy"), nullptr);
    EXPECT_NE(window->thumbnails()->itemNamed("Three"), nullptr);
}

TEST_F(LayoutManagerWindowTest, DeletingAnAssignedLayoutAsksAndFallsBackToClassic) {
    addOwn("Halves");
    auto window = open();
    clickMonitor(*window, 1);
    clickLayout(*window, "Halves");
    ASSERT_EQ(reread().layoutFor(present, 1).name(), "Halves");

    QStringList asked;
    bool answer = false;
    // The answer is captured by reference, so setting it to true further down changes what the
    // second click on Delete is told.
    window->setConfirm([&](const QString& question) {
        asked << question;
        return answer;
    });
    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains("go back to Classic")) << asked.front().toStdString();
    EXPECT_NE(reread().find("Halves"), nullptr) << "refused: kept";

    answer = true;
    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(reread().find("Halves"), nullptr);
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Classic");
    EXPECT_EQ(window->thumbnails()->itemNamed("Halves"), nullptr);
}

TEST_F(LayoutManagerWindowTest, BuiltInsCannotBeDeletedOrRenamedAndAreEditedAsACopy) {
    std::vector<std::pair<std::string, MonitorIdentity>> edited;
    // Takes the editor's place and notes each call. The vector is declared before the window and
    // so outlives the callback that refers to it.
    auto window = open([&](const std::string& layout, const MonitorIdentity& monitor) {
        edited.emplace_back(layout, monitor);
    });
    select(*window, "Grid 2x2");
    EXPECT_FALSE(window->deleteButton()->isEnabled());
    EXPECT_EQ(window->deleteButton()->toolTip(), "Built-in layouts cannot be deleted.");
    EXPECT_FALSE(window->renameButton()->isEnabled());

    clickMonitor(*window, 1);
    clickLayout(*window, "Grid 2x2");
    QTest::mouseClick(window->editButton(), Qt::LeftButton);
    ASSERT_EQ(edited.size(), 1u);
    // A built-in is not opened itself: a copy is stored first and the editor is given the copy's
    // name.
    EXPECT_EQ(edited[0].first, "Grid 2x2 copy");
    EXPECT_EQ(edited[0].second, right) << "the editor opens on the monitor selected";
    EXPECT_NE(reread().find("Grid 2x2 copy"), nullptr);
    EXPECT_TRUE(window->statusLine()->text().contains("a copy of “Grid 2x2”"))
        << window->statusLine()->text().toStdString();

    // The user's own layout is edited as it is.
    select(*window, "Grid 2x2 copy");
    QTest::mouseClick(window->editButton(), Qt::LeftButton);
    ASSERT_EQ(edited.size(), 2u);
    // The name gets no second " copy", so an own layout is passed on without being duplicated.
    EXPECT_EQ(edited[1].first, "Grid 2x2 copy");
}

TEST_F(LayoutManagerWindowTest, WithoutAnEditorEditIsDisabled) {
    auto window = open();
    select(*window, "Columns 3");
    EXPECT_FALSE(window->editButton()->isEnabled());
    EXPECT_TRUE(window->duplicateButton()->isEnabled());
}

TEST_F(LayoutManagerWindowTest, AnImportedFancyZonesFileAddsThumbnails) {
    auto window = open();
    // Counted beforehand so that the test does not depend on how many built-ins there are. With
    // indexes from zero, this number is also the position of the first imported layout.
    const int before = window->thumbnails()->count();
    const std::filesystem::path file = folder.path() / "custom-layouts.json";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the import reads it.
    std::ofstream(file) << kTwoGrids;
    window->importFile(file);
    EXPECT_EQ(window->statusLine()->text(), "Layouts imported: 2.");
    EXPECT_EQ(window->thumbnails()->count(), before + 2);
    EXPECT_NE(window->thumbnails()->itemNamed("Wide centre"), nullptr);
    EXPECT_NE(reread().find("Top and bottom"), nullptr);
    EXPECT_EQ(window->thumbnails()->item(before)->text(), "Wide centre") << "not marked built-in";
}

TEST_F(LayoutManagerWindowTest, AHandEditOfTheFileShowsWhileTheWindowIsOpen) {
    auto window = open();
    {
        std::ostringstream otherWarnings;
        // A second store on the same file plays the other program: the window's own store has no
        // part in this change and can learn of it from the file alone.
        LayoutStore other(folder.path() / "layouts.json", otherWarnings);
        ASSERT_TRUE(other.change([](LayoutLibrary& library) {
            auto layout = ZoneLayout::canvas("By hand", {{0.1, 0.1, 0.5, 0.5}});
            return library.add(layout.value());
        }));
    }
    // News of the changed file arrives through the event loop, so the test keeps events running
    // for up to five seconds instead of looking once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->thumbnails()->itemNamed("By hand") != nullptr; }, 5000));
}

TEST_F(LayoutManagerWindowTest, ThePreferencesOpenTheLayoutManager) {
    int opened = 0;
    UiContext given = managerContext();
    given.openLayoutManager = [&] { ++opened; };
    LayoutsSection section(given, store);
    section.show();
    ASSERT_TRUE(section.layoutManagerButton()->isVisible());
    EXPECT_EQ(section.layoutManagerButton()->text(), "Edit Layouts…");
    QTest::mouseClick(section.layoutManagerButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    LayoutsSection without(managerContext(), store);
    // Shown first because isVisible() is false for any child of a hidden widget, and the check
    // below would then prove nothing.
    without.show();
    EXPECT_FALSE(without.layoutManagerButton()->isVisible()) << "nothing to open";
}

} // namespace
