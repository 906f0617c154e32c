// Which layout a monitor has, by its identity: identical monitors never swap, a monitor that goes
// and comes back keeps its layout, a cable moved to another connector is followed by the serial.
#include "logic/zones/LayoutAssignments.h"
#include "logic/zones/LayoutLibrary.h"
#include "logic/zones/MonitorMatch.h"

#include <gtest/gtest.h>

namespace {

// The two Dells differ only in their connector and have no serial, so the connector is all that
// can tell them apart.
const MonitorIdentity kLeftDell{"DP-1", "DEL", "U2720Q", ""};
const MonitorIdentity kRightDell{"DP-2", "DEL", "U2720Q", ""};
const MonitorIdentity kLaptop{"eDP-1", "BOE", "0x0BCA", ""};
// The one constant with a serial. Tests move it to another connector, or change or blank the
// serial, to see which part of the identity decides.
const MonitorIdentity kUltrawide{"HDMI-1", "LG", "34WN80C", "SN1234"};

} // namespace

// Each case calls the matcher once and compares the whole answer, so a wrong match for any present
// monitor fails the case.
TEST(MonitorMatch, FollowsTheRulesStrongestFirst) {
    struct Case {
        const char* what;
        std::vector<MonitorIdentity> remembered;
        std::vector<MonitorIdentity> present;
        // One element for each present monitor, in that order: the index of its match in
        // remembered, or nullopt. With left and right remembered and right and left present, the
        // answer is {1, 0}.
        std::vector<std::optional<std::size_t>> expected;
    };
    // The first three variants each change one field of kUltrawide: the connector, a blank serial,
    // or a different serial. The stranger shares nothing with kLeftDell but the connector and the
    // blank serial.
    const MonitorIdentity movedUltrawide{"DP-3", "LG", "34WN80C", "SN1234"};
    const MonitorIdentity ultrawideNoSerial{"HDMI-1", "LG", "34WN80C", ""};
    const MonitorIdentity otherUltrawide{"HDMI-1", "LG", "34WN80C", "SN9999"};
    const MonitorIdentity strangerOnDp1{"DP-1", "AOC", "24G2", ""};
    const std::vector<Case> cases = {
        {"identical twins by connector, in either order",
         {kLeftDell, kRightDell},
         {kRightDell, kLeftDell},
         {1, 0}},
        {"a new monitor matches nothing", {kLeftDell}, {kLaptop}, {std::nullopt}},
        {"the serial follows a cable to another connector", {kUltrawide}, {movedUltrawide}, {0}},
        {"a backend without serials still finds it on its connector",
         {kUltrawide},
         {ultrawideNoSerial},
         {0}},
        {"another panel of the same model on that connector is another monitor",
         {kUltrawide},
         {otherUltrawide},
         {std::nullopt}},
        {"another product on a remembered connector is another monitor",
         {kLeftDell},
         {strangerOnDp1},
         {std::nullopt}},
        {"one remembered monitor matches one present monitor at most",
         {kUltrawide},
         {kUltrawide, movedUltrawide},
         {0, std::nullopt}},
    };
    // The cases run in one test, so the description is printed to tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(MonitorMatch::match(c.remembered, c.present), c.expected) << c.what;
}

// An assignment is made through an index into the list of present monitors but must be kept by
// identity. Reversing the list between storing and asking shows the difference: kept by index, the
// two layouts would be swapped.
TEST(LayoutAssignments, IdenticalMonitorsKeepTheirOwnLayoutsWhateverOrderTheyComeUpIn) {
    LayoutAssignments assignments;
    assignments.assign({kLeftDell, kRightDell}, 0, "Columns 3");
    assignments.assign({kLeftDell, kRightDell}, 1, "Grid 2x2");
    // Index 0 is now the right Dell, which was index 1 when it got its layout.
    EXPECT_EQ(assignments.layoutFor({kRightDell, kLeftDell}, 0), "Grid 2x2");
    EXPECT_EQ(assignments.layoutFor({kRightDell, kLeftDell}, 1), "Columns 3");
}

TEST(LayoutAssignments, AnAbsentMonitorKeepsItsLayoutForWhenItReturns) {
    LayoutAssignments assignments;
    // The index picks the ultrawide; the laptop is in the list but gets no entry of its own.
    assignments.assign({kLaptop, kUltrawide}, 1, "Columns 3");
    // Unplugged: the laptop alone is assigned nothing, and assigning it keeps the other entry.
    EXPECT_EQ(assignments.layoutFor({kLaptop}, 0), std::nullopt);
    // The list passed in holds only the laptop. Entries of monitors outside that list must survive
    // the call, or unplugging a monitor and changing another would lose its layout.
    assignments.assign({kLaptop}, 0, "Rows 2");
    // The order is the reverse of the one used for the first assignment, so a result taken from
    // positions would fail here.
    EXPECT_EQ(assignments.layoutFor({kUltrawide, kLaptop}, 0), "Columns 3");
    EXPECT_EQ(assignments.layoutFor({kUltrawide, kLaptop}, 1), "Rows 2");
}

// A lookup may find an entry by serial although the entry still names the old connector. Assigning
// again must update that entry, not add a second one for the same panel.
TEST(LayoutAssignments, AMonitorOnANewConnectorIsRememberedThereOnceAssignedAgain) {
    LayoutAssignments assignments;
    assignments.assign({kUltrawide}, 0, "Columns 3");
    const MonitorIdentity moved{"DP-3", "LG", "34WN80C", "SN1234"};
    EXPECT_EQ(assignments.layoutFor({moved}, 0), "Columns 3");
    assignments.assign({moved}, 0, "Columns 4");
    // Stops the test if the count is wrong, since the next line reads element 0.
    ASSERT_EQ(assignments.entries().size(), 1u);
    // Equality covers the connector too, so the entry must now say DP-3 and not HDMI-1.
    EXPECT_EQ(assignments.entries()[0].monitor, moved);
}

TEST(LayoutAssignments, PerWorkspaceLayoutsApplyOnlyWhenTurnedOn) {
    LayoutAssignments assignments;
    // The last argument is a workspace. Given while the setting is off, it does not bind the entry
    // to workspace 1: the layout is stored for the whole monitor, which is why workspace 5 still
    // gets it at the end.
    assignments.assign({kLaptop}, 0, "Columns 2", 1);
    // Off: the workspace is ignored, the assignment is the monitor's.
    EXPECT_EQ(assignments.layoutFor({kLaptop}, 0, 3), "Columns 2");
    assignments.setPerWorkspace(true);
    // With the setting on, this is stored beside the whole-monitor entry and does not overwrite
    // it.
    assignments.assign({kLaptop}, 0, "Focus", 2);
    EXPECT_EQ(assignments.layoutFor({kLaptop}, 0, 2), "Focus");
    // Workspace 5 has no entry of its own, so the lookup falls back to the whole-monitor one.
    EXPECT_EQ(assignments.layoutFor({kLaptop}, 0, 5), "Columns 2");
}

TEST(LayoutLibrary, BuiltInsCannotBeDeletedOrChangedAndNamesAreUnique) {
    LayoutLibrary library;
    EXPECT_FALSE(library.remove("Classic"));
    EXPECT_FALSE(library.remove("Columns 2"));
    // The layout itself is valid, and the name is a built-in's. The refusals below therefore come
    // from the library and not from the zones.
    auto zones = ZoneLayout::canvas("Columns 2", {{0, 0, 1, 1}});
    ASSERT_TRUE(zones);
    EXPECT_FALSE(library.add(zones.value()));
    EXPECT_FALSE(library.replace("Columns 2", zones.value()));
    // "Mine" is free in a new library, so it is the classic kind that is refused here, not the
    // name.
    EXPECT_FALSE(library.add(ZoneLayout::classic("Mine")));
}

// Assignments refer to layouts by name, so the library has to carry a rename or a removal over to
// them. The test takes one monitor through all the stages: unassigned, assigned, renamed, deleted.
TEST(LayoutLibrary, AMonitorWithoutAnAssignmentOrWithADeletedLayoutHasClassic) {
    LayoutLibrary library;
    // usesTargets() tells Classic from the layouts made of zones; here it stands for the fallback.
    EXPECT_TRUE(library.layoutFor({kLaptop}, 0).usesTargets());
    auto wide =
        ZoneLayout::canvas("Wide centre", {{0, 0, 0.2, 1}, {0.2, 0, 0.6, 1}, {0.8, 0, 0.2, 1}});
    ASSERT_TRUE(library.add(wide.value()));
    library.assignments().assign({kLaptop}, 0, "Wide centre");
    EXPECT_EQ(library.layoutFor({kLaptop}, 0).name(), "Wide centre");
    // Renamed in the editor: the monitor follows.
    ZoneLayout renamed = wide.value();
    // replace() takes the old name separately, because the layout passed in may already carry the
    // new one.
    renamed.setName("Three");
    ASSERT_TRUE(library.replace("Wide centre", renamed));
    EXPECT_EQ(library.layoutFor({kLaptop}, 0).name(), "Three");
    ASSERT_TRUE(library.remove("Three"));
    EXPECT_TRUE(library.layoutFor({kLaptop}, 0).usesTargets());
    // The fallback to Classic alone would not prove this: the entry must be gone too, not left
    // naming a deleted layout.
    EXPECT_TRUE(library.assignments().entries().empty());
}

TEST(LayoutLibrary, ImportedLayoutsWithATakenNameAreRenamedNotReplaced) {
    LayoutLibrary library;
    auto mine = ZoneLayout::canvas("Mine", {{0, 0, 1, 1}});
    ASSERT_TRUE(library.add(mine.value()));
    auto other = ZoneLayout::canvas("Mine", {{0, 0, 0.5, 1}});
    auto columns = ZoneLayout::canvas("Columns 2", {{0, 0, 0.5, 1}});
    // Names are settled one by one, and those added earlier in the same call count as taken: the
    // first "Mine" becomes "Mine 2", the second "Mine 3". The number is appended to the whole
    // name, so "Columns 2" turns into "Columns 2 2", not "Columns 3".
    const auto names = library.addImported({other.value(), other.value(), columns.value()});
    EXPECT_EQ(names, (std::vector<std::string>{"Mine 2", "Mine 3", "Columns 2 2"}));
    // The imported zone is half as wide as the stored one, so an overwrite would show here.
    EXPECT_EQ(library.find("Mine")->zones(), mine.value().zones());
}

TEST(LayoutAssignments, AMonitorAwayIsListedWithWhatItWillHaveOnItsReturn) {
    LayoutAssignments assignments;
    assignments.assign({kLeftDell, kRightDell}, 0, "Columns 3");
    assignments.assign({kLeftDell, kRightDell}, 1, "Grid 2x2");
    assignments.setPerWorkspace(true);
    // Now three entries are stored: one for each whole monitor, and one for the right Dell on
    // workspace 2.
    assignments.assign({kLeftDell, kRightDell}, 1, "Focus", 2);

    EXPECT_TRUE(assignments.absentMonitors({kLeftDell, kRightDell}).empty());
    // Only the whole-monitor entry of the one away; its twin on the other connector is present.
    const std::vector<LayoutAssignments::Entry> away = assignments.absentMonitors({kLeftDell});
    ASSERT_EQ(away.size(), 1u);
    EXPECT_EQ(away[0].monitor, kRightDell);
    EXPECT_EQ(away[0].layout, "Grid 2x2");
    // With no monitor present both are away. The answer is 2 and not 3 because the workspace entry
    // is not listed.
    EXPECT_EQ(assignments.absentMonitors({}).size(), 2u);
}
