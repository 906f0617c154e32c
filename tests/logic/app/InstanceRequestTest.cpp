// The requests the command line sends to the running Paneforge: a closed set of words.
#include "logic/app/InstanceRequest.h"

#include "logic/app/PlacementCommands.h"

#include <gtest/gtest.h>

#include <set>

TEST(InstanceRequest, EveryRequestReadsBackAsItself) {
    std::vector<InstanceRequest> requests = {{InstanceRequest::Kind::openPreferences, {}},
                                             {InstanceRequest::Kind::shortcuts, {}}};
    for (const PlacementCommand& command : PlacementCommands::all())
        requests.push_back({InstanceRequest::Kind::place, std::string(command.name)});
    using K = InstanceRequest::Kind;
    requests.insert(requests.end(), {{K::place, "zone:3"},
                                     {K::place, "zone:above"},
                                     {K::listLayouts, {}},
                                     {K::assignLayout, "Columns 3"},
                                     {K::assignLayout, "Drei Spalten · groß"},
                                     {K::importLayouts, "/home/me/custom layouts.json"},
                                     {K::exportLayouts, "/tmp/out.json", "fancyzones"},
                                     {K::editLayout, "Drei Spalten · groß", {}, "DP-2"},
                                     {K::editLayouts, {}}});
    for (const InstanceRequest& request : requests)
        EXPECT_EQ(InstanceRequest::parse(request.line()), request) << request.line();
}

TEST(InstanceRequest, AnythingOutsideTheClosedSetIsRefused) {
    for (const char* line :
         {"", "place", "place ", "place Left", "place left ", "place  left", "place unknown",
          "place left;rm -rf ~", "place ../left", "shortcuts now", "Shortcuts",
          "open-preferences x", "placeleft", " place left", "place\tleft", "quit",
          // Zones by name only; layout names and paths one line of text; files by absolute
          // path; a format from the list.
          "place zone:0", "place zone:x", "layout", "layout ", "layout a\tb", "layout a\x1b[2J",
          "layouts now", "import-layouts relative.json", "import-layouts ",
          "export-layouts /tmp/out.json", "export-layouts yaml /tmp/out.json",
          "export-layouts paneforge relative.json", "export-layouts paneforge ",
          // The monitor's connector, then the layout's name.
          "edit-layout", "edit-layout DP-2", "edit-layout DP-2 ", "edit-layout  Columns",
          "edit-layout DP-2 a\tb", "edit-layouts now", "edit-layouts "})
        EXPECT_FALSE(InstanceRequest::parse(line)) << '"' << line << '"';
}

TEST(PlacementCommands, OneRowPerPlacementNamedByItsRawValue) {
    std::set<std::string_view> names;
    for (const PlacementCommand& command : PlacementCommands::all()) {
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        EXPECT_NE(command.perform, nullptr);
        EXPECT_EQ(PlacementCommands::find(command.name), &command);
    }
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (target != WindowTargetPosition::unknown) {
            EXPECT_TRUE(names.contains(TargetPositions::rawValue(target)))
                << TargetPositions::rawValue(target);
        }
    }
    for (const WindowActions::Entry& action : WindowActions::kAll)
        EXPECT_TRUE(names.contains(action.rawValue)) << action.rawValue;
    EXPECT_EQ(PlacementCommands::find("unknown"), nullptr);
    EXPECT_NE(PlacementCommands::namesText().find("  middle1_3\n"), std::string::npos);
}
