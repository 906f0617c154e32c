// Import and export: each format's layouts read as the program that wrote them shows them, one
// line per bad layout with the others still imported, and every format written and read back.
#include "logic/zones/FancyZonesLayouts.h"
#include "logic/zones/KZonesLayouts.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutJson.h"
#include "logic/zones/TilingShellLayouts.h"

#include "logic/zones/BuiltInLayouts.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Keeps the order of the import, so a comparison checks both which layouts were accepted and their
// sequence.
std::vector<std::string> namesOf(const LayoutImport& import) {
    std::vector<std::string> names;
    for (const ZoneLayout& layout : import.layouts)
        names.push_back(layout.name());
    return names;
}

// Each fault line names its layout and says what is wrong with it.
void expectFaults(const LayoutImport& import, const std::vector<std::string>& says) {
    // Must come before the loop, which indexes both lists by the same i. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(import.faults.size(), says.size()) << testing::PrintToString(import.faults);
    for (std::size_t i = 0; i < says.size(); ++i) {
        // A substring is enough, so the rest of the wording can change without breaking the tests.
        EXPECT_NE(import.faults[i].find(says[i]), std::string::npos) << import.faults[i];
        EXPECT_EQ(import.faults[i].find('\n'), std::string::npos) << import.faults[i];
    }
}

// Builds one row of a cell map as JSON, with each cell its own zone: cellRow(3) gives "[0,1,2]".
std::string cellRow(std::size_t count) {
    std::string row = "[";
    // The comma goes before each number but the first, since JSON allows no trailing comma.
    for (std::size_t i = 0; i < count; ++i)
        row += (i ? "," : "") + std::to_string(i);
    return row + "]";
}

} // namespace

TEST(FancyZonesLayouts, ReadsGridsAndCanvasesAndNamesEachBadLayout) {
    // Two good layouts come first, then eight that each break one rule. In "Holey" the map uses 0
    // and 2 but not 1; in "Split" zone 1 sits in the first and third columns with zone 0 between
    // them. "Off screen" ends at 1800 + 400 = 2200, beyond its width of 1920. The value in "Huge
    // map" is 2 to the power 32, which would wrap to a valid 0 if cut to 32 bits before the check.
    const std::string text = R"({"custom-layouts": [
      {"uuid": "{A}", "name": "Three columns", "type": "grid", "info": {
        "rows": 1, "columns": 3, "rows-percentage": [10000],
        "columns-percentage": [3333, 3333, 3334], "cell-child-map": [[0, 1, 2]],
        "show-spacing": true, "spacing": 16, "sensitivity-radius": 20}},
      {"uuid": "{B}", "name": "Side by side", "type": "canvas", "info": {
        "ref-width": 2000, "ref-height": 1000, "zones": [
          {"X": 1000, "Y": 0, "width": 1000, "height": 1000},
          {"X": 0, "Y": 0, "width": 1000, "height": 1000}], "sensitivity-radius": 20}},
      {"uuid": "{C}", "name": "Short", "type": "grid", "info": {
        "rows": 1, "columns": 2, "rows-percentage": [10000],
        "columns-percentage": [5000, 4000], "cell-child-map": [[0, 1]]}},
      {"uuid": "{D}", "name": "Holey", "type": "grid", "info": {
        "rows": 1, "columns": 2, "rows-percentage": [10000],
        "columns-percentage": [5000, 5000], "cell-child-map": [[0, 2]]}},
      {"uuid": "{E}", "name": "Split", "type": "grid", "info": {
        "rows": 1, "columns": 3, "rows-percentage": [10000],
        "columns-percentage": [3000, 4000, 3000], "cell-child-map": [[1, 0, 1]]}},
      {"uuid": "{F}", "name": "Typed", "type": "grid", "info": {
        "rows": "1", "columns": 1, "rows-percentage": [10000],
        "columns-percentage": [10000], "cell-child-map": [[0]]}},
      {"uuid": "{G}", "name": "Flat", "type": "canvas", "info": {
        "ref-width": 1920, "ref-height": 1080, "zones": [
          {"X": 0, "Y": 0, "width": 0, "height": 1080}]}},
      {"uuid": "{H}", "name": "Off screen", "type": "canvas", "info": {
        "ref-width": 1920, "ref-height": 1080, "zones": [
          {"X": 1800, "Y": 0, "width": 400, "height": 1080}]}},
      {"uuid": "{I}", "type": "grid", "info": {}},
      {"uuid": "{J}", "name": "Huge map", "type": "grid", "info": {
        "rows": 1, "columns": 1, "rows-percentage": [10000],
        "columns-percentage": [10000], "cell-child-map": [[4294967296]]}}
    ]})";
    const LayoutImport import = FancyZonesLayouts::read(text);
    EXPECT_EQ(namesOf(import), (std::vector<std::string>{"Three columns", "Side by side"}));
    // Faults come in file order and count zones from 1, so index 1 of a cell map is reported as
    // zone 2. A layout without a name is given by its position, which counts the good layouts too:
    // the one with uuid {I} is layout 9.
    expectFaults(import, {"layout \"Short\": its \"columns-percentage\" add up to 9000, not 10000",
                          "layout \"Holey\": its cell map has no cell for zone 2",
                          "layout \"Split\": zone 2 of its cell map is not one rectangle",
                          "layout \"Typed\": its \"rows\" is not a whole number",
                          "layout \"Flat\": zone 1 has no size",
                          "layout \"Off screen\": zone 1 reaches outside the frame",
                          "layout 9: it has no \"name\"",
                          "layout \"Huge map\": its \"cell-child-map\" holds 4294967296"});
    // The lines below index both layouts, so a wrong count has to end the test here.
    ASSERT_EQ(import.layouts.size(), 2u);
    EXPECT_EQ(import.layouts[0].kind(), LayoutKind::grid);
    // The second column starts where the first ends: 3333 of 10000 is 0.3333. The third column has
    // 3334 so that the sum is exactly 10000.
    EXPECT_DOUBLE_EQ(import.layouts[0].zones()[1].x, 0.3333);
    // A canvas keeps FancyZones' numbering: the right half was listed first.
    EXPECT_EQ(import.layouts[1].zones()[0], (Rect{0.5, 0, 0.5, 1}));
}

TEST(KZonesLayouts, ReadsPercentAndNamesEachBadLayout) {
    // Positions and sizes are percentages of the screen. "Too wide" reaches 50 + 60 = 110, and
    // "Stringly" has a number in quotes, which is refused and not converted.
    const std::string text = R"([
      {"name": "Priority Grid", "padding": 0, "zones": [
        {"x": 0, "y": 0, "height": 100, "width": 25},
        {"x": 25, "y": 0, "height": 100, "width": 50},
        {"x": 75, "y": 0, "height": 100, "width": 25}]},
      {"name": "Too wide", "padding": 8, "zones": [{"x": 50, "y": 0, "height": 100, "width": 60}]},
      {"name": "Stringly", "zones": [{"x": "0", "y": 0, "height": 100, "width": 25}]},
      {"name": "None", "zones": []},
      "not a layout"
    ])";
    const LayoutImport import = KZonesLayouts::read(text);
    EXPECT_EQ(namesOf(import), (std::vector<std::string>{"Priority Grid"}));
    // The last element is a bare string, not an object. It gets the same fault as a layout without
    // a name, by its position, and does not stop the import.
    expectFaults(import, {"layout \"Too wide\": zone 1 reaches outside",
                          "layout \"Stringly\": zone 1: its \"x\" is not a number",
                          "layout \"None\": it has no zones", "layout 5: it has no \"name\""});
    // 25 and 50 percent become the fractions 0.25 and 0.5, the unit zones have whatever the
    // format.
    EXPECT_EQ(import.layouts[0].zones()[1], (Rect{0.25, 0, 0.5, 1}));
}

// This format already uses fractions, so no scaling is needed, and the "id" serves as the layout's
// name. The "groups" of a tile cause no fault.
TEST(TilingShellLayouts, ReadsFractionsFromAListOrASingleLayout) {
    const std::string list = R"([{"id": "Equal split", "tiles": [
        {"x": 0, "y": 0, "width": 0.5, "height": 1, "groups": [1]},
        {"x": 0.5, "y": 0, "width": 0.5, "height": 1, "groups": [1]}]},
      {"id": "Negative", "tiles": [{"x": -0.5, "y": 0, "width": 0.5, "height": 1}]}])";
    const LayoutImport import = TilingShellLayouts::read(list);
    EXPECT_EQ(namesOf(import), (std::vector<std::string>{"Equal split"}));
    expectFaults(import, {"layout \"Negative\": zone 1 reaches outside"});

    // A lone object at the top level, without a list around it, is read as a list of one.
    const LayoutImport single = TilingShellLayouts::read(
        R"({"id": "One", "tiles": [{"x": 0, "y": 0, "width": 1, "height": 1}]})");
    EXPECT_EQ(namesOf(single), (std::vector<std::string>{"One"}));
}

// Every case must give no layouts and exactly one short fault, whichever reader it goes through.
TEST(LayoutImport, WholeFileFaultsAreOneLine) {
    struct Case {
        const char* what;
        // The readers share this signature, so one table can hold cases for all of them.
        LayoutImport (*read)(std::string_view);
        std::string text;
        const char* says;
    };
    // Built by a lambda called on the spot, so the finished text can be const. Each zone is valid
    // by itself, a square of 1 percent, which leaves the number of zones as the only thing wrong.
    const std::string thousandZones = [] {
        std::string zones;
        for (int i = 0; i < 1000; ++i)
            zones += std::string(i ? "," : "") + R"({"x": 0, "y": 0, "width": 1, "height": 1})";
        return R"([{"name": "Crowd", "zones": [)" + zones + "]}]";
    }();
    // Some texts break more than one rule, which fixes the order of the checks. The wide grid has
    // 1000 columns but a single percentage, and the column count must be reported. The oversized
    // text is 1,048,577 spaces, which is not JSON either, so its size has to be checked before it
    // is parsed.
    const std::vector<Case> cases = {
        {"truncated", FancyZonesLayouts::read, R"({"custom-layouts": [{"uuid": "{A}", "na)",
         "not JSON"},
        {"no list", FancyZonesLayouts::read, R"({"custom-layouts": 3})", "is not a list"},
        {"a number", KZonesLayouts::read, "42", "holds no layouts"},
        {"a thousand zones", KZonesLayouts::read, thousandZones,
         "layout \"Crowd\": it has 1000 zones, more than 128"},
        {"a grid of a thousand", FancyZonesLayouts::read,
         R"({"custom-layouts": [{"name": "Wide", "type": "grid", "info": {"rows": 1,
            "columns": 1000, "rows-percentage": [10000], "columns-percentage": [10],
            "cell-child-map": [)" +
             cellRow(1000) + "]}}]}",
         "layout \"Wide\": its \"columns\" is 1000, not 1 to 32"},
        {"too large", TilingShellLayouts::read, std::string((1 << 20) + 1, ' '), "too large"},
        {"newer own file", LayoutJson::readLayouts, R"({"version": 2, "layouts": []})",
         "newer Paneforge"},
    };
    for (const Case& c : cases) {
        const LayoutImport import = c.read(c.text);
        EXPECT_TRUE(import.layouts.empty()) << c.what;
        // Ends the test at the first case with another count, because the lines below read
        // faults[0].
        ASSERT_EQ(import.faults.size(), 1u) << c.what << testing::PrintToString(import.faults);
        EXPECT_NE(import.faults[0].find(c.says), std::string::npos)
            << c.what << ": " << import.faults[0];
        EXPECT_EQ(import.faults[0].find('\n'), std::string::npos) << c.what;
        // Keeps the message short even when the input is huge, so it cannot quote the thousand
        // cells or zones.
        EXPECT_LT(import.faults[0].size(), 200u) << c.what;
    }
}

TEST(LayoutImport, NamesAreOneLineAndOfASensibleLength) {
    // In a raw string the \n and \t stay as two characters each; they become a line break and a
    // tab only when the JSON is parsed.
    const LayoutImport import = KZonesLayouts::read(
        R"([{"name": "Two\nlines\t", "zones": [{"x": 0, "y": 0, "width": 100, "height": 100}]},
            {"name": ")" +
        std::string(300, 'x') + R"(", "zones": [{"x": 0, "y": 0, "width": 100, "height": 100}]}])");
    // The inner line break turns into a space, while the tab at the end is dropped.
    EXPECT_EQ(namesOf(import)[0], "Two lines");
    // A name of 300 characters is cut to 200, and the layout is still imported.
    EXPECT_EQ(namesOf(import)[1].size(), 200u);
}

TEST(LayoutFiles, EveryFormatIsToldApartAndReadsBackWhatItWrote) {
    std::vector<ZoneLayout> layouts;
    auto grid =
        ZoneLayout::grid("Wide centre", {{0.5, 0.5}, {0.25, 0.5, 0.25}, {{0, 1, 2}, {0, 1, 3}}});
    ASSERT_TRUE(grid);
    layouts.push_back(grid.value());
    // The zones overlap between 0.5 and 0.75, which no grid can express, and the right one is
    // listed first, so a format that sorted them would fail.
    auto canvas = ZoneLayout::canvas("Overlap", {{0.5, 0, 0.5, 1}, {0, 0, 0.75, 1}}, true);
    ASSERT_TRUE(canvas);
    layouts.push_back(canvas.value());
    // Classic goes last so that the indexes of the other two stay the same after it is left out.
    layouts.push_back(BuiltInLayouts::all().front());

    for (LayoutFormat format : {LayoutFormat::paneforge, LayoutFormat::fancyZones,
                                LayoutFormat::kZones, LayoutFormat::tilingShell}) {
        const std::string name(LayoutFiles::nameOf(format));
        // The name and the format must lead back to each other.
        EXPECT_EQ(LayoutFiles::formatNamed(name), format);
        const std::string text = LayoutFiles::writeText(format, layouts);
        // Detection gets only the text, with no file name or format to help it, so the outputs of
        // the four writers must differ in their structure.
        EXPECT_EQ(LayoutFiles::detect(text), format) << name;
        const LayoutImport back = LayoutFiles::readText(text);
        EXPECT_TRUE(back.faults.empty()) << name << testing::PrintToString(back.faults);
        // Classic has no zones and is not written.
        ASSERT_EQ(back.layouts.size(), 2u) << name;
        for (std::size_t i = 0; i < 2; ++i) {
            // The zone counts must agree before the loop below reads both lists with one index.
            ASSERT_EQ(back.layouts[i].zones().size(), layouts[i].zones().size()) << name;
            for (std::size_t z = 0; z < layouts[i].zones().size(); ++z) {
                const Rect& a = back.layouts[i].zones()[z];
                const Rect& b = layouts[i].zones()[z];
                // FancyZones' canvas is whole pixels of its reference size.
                EXPECT_NEAR(a.x, b.x, 1e-3) << name;
                EXPECT_NEAR(a.width, b.width, 1e-3) << name;
            }
        }
        // Grids stay grids where the format has them.
        const bool keepsGrids =
            format == LayoutFormat::paneforge || format == LayoutFormat::fancyZones;
        // layouts[0] is the grid. In the other two formats its zones come back in place, but its
        // kind is no longer grid.
        EXPECT_EQ(back.layouts[0].kind() == LayoutKind::grid, keepsGrids) << name;
    }
    // An unknown name gives nullopt, not a default format.
    EXPECT_EQ(LayoutFiles::formatNamed("windows"), std::nullopt);
}

TEST(LayoutFiles, AFileTooLargeIsRefusedBeforeItIsRead) {
    TemporaryFolder folder;
    const auto file = folder.path() / "huge.json";
    {
        // The inner block closes the stream, so the byte is on disk before the file is resized.
        std::ofstream out(file, std::ios::binary);
        out << "[";
    }
    // 100 MB that take no room: the size alone refuses it.
    std::filesystem::resize_file(file, 100u << 20);
    const LayoutImport import = LayoutFiles::readFile(file);
    ASSERT_EQ(import.faults.size(), 1u);
    EXPECT_NE(import.faults[0].find("too large"), std::string::npos) << import.faults[0];

    // A path with no file comes back as a fault in the result, like bad content, so a caller has
    // one place to look.
    const LayoutImport missing = LayoutFiles::readFile(folder.path() / "none.json");
    ASSERT_EQ(missing.faults.size(), 1u);
    EXPECT_NE(missing.faults[0].find("there is no file"), std::string::npos);

    // This is valid JSON that fits none of the formats, so the fault comes from telling formats
    // apart, not from parsing.
    const LayoutImport unknown = LayoutFiles::readText(R"({"hello": "world"})");
    ASSERT_EQ(unknown.faults.size(), 1u);
    EXPECT_NE(unknown.faults[0].find("no layout file Paneforge knows"), std::string::npos);
}

TEST(LayoutFiles, AnExportIsWrittenWholeOrNotAtAll) {
    TemporaryFolder folder;
    const auto file = folder.path() / "out.json";
    auto layout = ZoneLayout::canvas("One", {{0, 0, 1, 1}});
    // This first export does two jobs: it shows that a normal write succeeds, and it leaves the
    // file that the refused write below must not harm.
    ASSERT_TRUE(LayoutFiles::writeFile(file, LayoutFormat::kZones, {layout.value()}));
    EXPECT_EQ(LayoutFiles::readFile(file).layouts.size(), 1u);
    // Under a file, where no folder can be made: refused, and the file there stays.
    EXPECT_FALSE(LayoutFiles::writeFile(file / "x.json", LayoutFormat::kZones, {layout.value()}));
    // Reading the layout back shows that the earlier export is still whole, not merely that a file
    // exists.
    EXPECT_EQ(LayoutFiles::readFile(file).layouts.size(), 1u);
}
