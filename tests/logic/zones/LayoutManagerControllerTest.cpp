// The layout manager's decisions over a real store in a temporary folder: a click on a monitor
// then on a layout assigns it (and nothing else does), the buttons a selection allows, the names
// refused, and a rename or delete followed by the monitors that had the layout.
#include "logic/zones/LayoutManagerController.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const MonitorIdentity kLeft{"DP-1", "DEL", "U2720Q", "A1"};
const MonitorIdentity kRight{"HDMI-1", "GSM", "LG Ultra", ""};

class LayoutManagerControllerTest : public testing::Test {
protected:
    LayoutManagerControllerTest() {
        controller.setMonitors({{kLeft, {0, 0, 1920, 1080}}, {kRight, {1920, 0, 1280, 1024}}});
    }

    LayoutLibrary reread() {
        std::ostringstream otherWarnings;
        LayoutStore other(folder.path() / "layouts.json", otherWarnings);
        return other.library();
    }

    std::vector<MonitorIdentity> present{kLeft, kRight};
    TemporaryFolder folder;
    std::ostringstream warnings;
    LayoutStore store{folder.path() / "layouts.json", warnings};
    LayoutManagerController controller{store};
};

TEST_F(LayoutManagerControllerTest, AMonitorThenALayoutAssignsItAndIsStored) {
    // A layout clicked with no monitor clicked first only selects it.
    EXPECT_EQ(controller.clickLayout("Rows 2").value(), false);
    EXPECT_EQ(controller.layoutOf(1), "Classic");

    controller.clickMonitor(1);
    EXPECT_TRUE(controller.awaitsLayout());
    EXPECT_EQ(controller.clickLayout("Columns 3").value(), true);
    EXPECT_EQ(controller.layoutOf(1), "Columns 3");
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Columns 3");
    EXPECT_EQ(reread().layoutFor(present, 0).name(), "Classic");

    // The click after that only selects: browsing the layouts does not reassign.
    EXPECT_EQ(controller.clickLayout("Rows 2").value(), false);
    EXPECT_EQ(controller.layoutOf(1), "Columns 3");
    // Enter assigns the selection to the selected monitor.
    ASSERT_TRUE(controller.assignSelection());
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Rows 2");
}

TEST_F(LayoutManagerControllerTest, AMonitorThatWentAwayIsNoLongerSelected) {
    controller.clickMonitor(1);
    controller.setMonitors({{kLeft, {0, 0, 1920, 1080}}});
    EXPECT_FALSE(controller.selectedMonitor());
    EXPECT_EQ(controller.clickLayout("Rows 2").value(), false);
    EXPECT_FALSE(controller.assignSelection());
}

TEST_F(LayoutManagerControllerTest, ButtonsFollowTheSelection) {
    using Buttons = LayoutManagerController::Buttons;
    EXPECT_EQ(controller.buttons(true), Buttons{}) << "nothing selected, nothing to do";
    controller.clickMonitor(0);
    ASSERT_TRUE(controller.create("Columns 3", "Mine"));

    struct Case {
        const char* layout;
        bool editor;
        Buttons expected;
    };
    const Case cases[] = {
        // Classic has no zones: nothing to edit or copy, and it is built in.
        {"Classic", true, {false, false, false, false}},
        // A built-in is edited as a copy; it keeps its name and stays.
        {"Columns 3", true, {true, true, false, false}},
        {"Mine", true, {true, true, true, true}},
        // Without an editor, Edit is off.
        {"Mine", false, {false, true, true, true}},
    };
    for (const Case& each : cases) {
        controller.selectLayout(each.layout);
        EXPECT_EQ(controller.buttons(each.editor), each.expected)
            << each.layout << (each.editor ? "" : " without an editor");
    }
}

TEST_F(LayoutManagerControllerTest, NamesMustBeNewAndNotBlank) {
    using Problem = LayoutManagerController::NameProblem;
    ASSERT_TRUE(controller.create("Focus", "Wide"));
    EXPECT_EQ(controller.nameProblem(""), Problem::empty);
    EXPECT_EQ(controller.nameProblem("   "), Problem::empty);
    EXPECT_EQ(controller.nameProblem("Columns 3"), Problem::taken);
    EXPECT_EQ(controller.nameProblem(" Wide "), Problem::taken);
    EXPECT_EQ(controller.nameProblem("Wide", "Wide"), std::nullopt) << "a rename may keep it";
    EXPECT_EQ(controller.nameProblem("Narrow"), std::nullopt);

    EXPECT_EQ(controller.freeName("Narrow"), "Narrow");
    EXPECT_EQ(controller.freeName("Wide"), "Wide 2");
    ASSERT_TRUE(controller.create("Focus", "Wide 2"));
    EXPECT_EQ(controller.freeName("Wide"), "Wide 3");
    // Surrounding blanks are not part of a name.
    ASSERT_TRUE(controller.create("Focus", "  Spaced "));
    EXPECT_NE(reread().find("Spaced"), nullptr);
    EXPECT_EQ(controller.selectedLayout(), "Spaced");
    EXPECT_FALSE(controller.create("Focus", "Wide")) << "a taken name is refused by the store too";
}

TEST_F(LayoutManagerControllerTest, ACopyHasTheZonesOfItsSource) {
    ASSERT_TRUE(controller.create("Priority grid", "Three"));
    const LayoutLibrary stored = reread();
    ASSERT_NE(stored.find("Three"), nullptr);
    EXPECT_EQ(stored.find("Three")->zones(), stored.find("Priority grid")->zones());
    EXPECT_FALSE(controller.create("Classic", "Nothing")) << "Classic has no zones to copy";
    EXPECT_FALSE(controller.create("Gone", "Other"));
}

TEST_F(LayoutManagerControllerTest, RenameAndDeleteAreFollowedByTheMonitorsThatHadTheLayout) {
    ASSERT_TRUE(controller.create("Columns 3", "Mine"));
    controller.clickMonitor(1);
    ASSERT_TRUE(controller.clickLayout("Mine").value());
    EXPECT_TRUE(controller.isAssigned("Mine"));

    ASSERT_TRUE(controller.rename("Mine", "Ours"));
    EXPECT_EQ(controller.selectedLayout(), "Ours");
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Ours");
    EXPECT_FALSE(controller.rename("Columns 3", "Cols")) << "a built-in keeps its name";

    ASSERT_TRUE(controller.remove("Ours"));
    EXPECT_FALSE(controller.selectedLayout());
    EXPECT_FALSE(controller.isAssigned("Ours"));
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Classic");
    EXPECT_FALSE(controller.remove("Focus")) << "a built-in stays";
}

TEST_F(LayoutManagerControllerTest, AnAbsentMonitorIsListedAndKeepsItsOwnAssignment) {
    ASSERT_TRUE(LayoutManagerController::assign(
        store, LayoutManagerController::monitorRows(store.library(), present), 1, "Rows 2"));
    const std::vector<MonitorIdentity> leftAlone{kLeft};
    const auto rows = LayoutManagerController::monitorRows(store.library(), leftAlone);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[1].present);
    ASSERT_TRUE(LayoutManagerController::assign(store, rows, 1, "Focus"));
    EXPECT_EQ(reread().layoutFor(present, 1).name(), "Focus");
    EXPECT_EQ(reread().layoutFor(leftAlone, 0).name(), "Classic");
    EXPECT_FALSE(LayoutManagerController::assign(store, rows, 2, "Focus"));
    EXPECT_FALSE(LayoutManagerController::assign(store, rows, 0, "Gone"));
}

} // namespace
