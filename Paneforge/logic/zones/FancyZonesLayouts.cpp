// FancyZonesLayouts: {"custom-layouts": [{uuid, name, type: "grid" | "canvas", info}]}; grid
// sizes are ten-thousandths that add up to 10000.
#include "logic/zones/FancyZonesLayouts.h"

#include "logic/app/RandomUuid.h"
#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutListReader.h"

#include <cmath>
#include <cstdint>

namespace {

// Converts layouts between FancyZones JSON and ZoneLayout. On reading, LayoutListReader gets one
// callback that finds the list and one that turns an item into a grid or a canvas by its type; the
// first failed check ends that item with an Error. Sizes become fractions on the way in,
// ten-thousandths for grids and reference pixels for canvases, and write() turns them back the
// same way.
constexpr double kWhole = 10000;

// Checks the count, then the number of sizes against it, then their sum, so each error names the
// first thing that is wrong.
Expected<std::vector<double>> gridSizes(const nlohmann::json& info, std::string_view countField,
                                        std::string_view sizesField) {
    auto count = JsonFields::integer(info, countField);
    if (!count)
        return count.error();
    if (count.value() < 1 || count.value() > static_cast<std::int64_t>(ZoneLayout::kMaxGridLines))
        return Error{"its \"" + std::string(countField) + "\" is " + std::to_string(count.value()) +
                     ", not 1 to " + std::to_string(ZoneLayout::kMaxGridLines)};
    auto parts = JsonFields::numbers(info, sizesField);
    if (!parts)
        return parts.error();
    if (static_cast<std::int64_t>(parts.value().size()) != count.value())
        return Error{"its \"" + std::string(sizesField) + "\" has " +
                     std::to_string(parts.value().size()) + " sizes for " +
                     std::to_string(count.value()) + " " + std::string(countField)};
    // Sums from 9999 to 10001 pass. A sum that is not finite is refused and reported as 0, because
    // llround has no defined result for it.
    double sum = 0;
    for (double part : parts.value())
        sum += part;
    // Editors round to whole ten-thousandths: 3333 + 3333 + 3334.
    if (!std::isfinite(sum) || std::abs(sum - kWhole) > 1)
        return Error{"its \"" + std::string(sizesField) + "\" add up to " +
                     std::to_string(std::llround(std::isfinite(sum) ? sum : 0)) + ", not 10000"};
    // Dividing by the actual sum, not by 10000, makes the fractions add up to 1 apart from
    // floating-point error: 3333 three times sums to 9999, and each becomes a third.
    std::vector<double> fractions;
    for (double part : parts.value())
        fractions.push_back(part / sum);
    return fractions;
}

Expected<ZoneLayout> gridFromInfo(std::string name, const nlohmann::json& info) {
    auto rows = gridSizes(info, "rows", "rows-percentage");
    if (!rows)
        return rows.error();
    auto columns = gridSizes(info, "columns", "columns-percentage");
    if (!columns)
        return columns.error();
    auto cells = JsonFields::cellMap(info, "cell-child-map");
    if (!cells)
        return cells.error();
    // Whether the cell map fits the rows and columns is not checked here; what ZoneLayout::grid
    // returns, layout or error, is passed on.
    return ZoneLayout::grid(std::move(name), {std::move(rows.value()), std::move(columns.value()),
                                              std::move(cells.value())});
}

// Zones are in pixels of the reference size: with a ref-width of 1920, X 960 and width 960 become
// 0.5 and 0.5.
Expected<ZoneLayout> canvasFromInfo(std::string name, const nlohmann::json& info) {
    auto width = JsonFields::number(info, "ref-width");
    if (!width)
        return width.error();
    auto height = JsonFields::number(info, "ref-height");
    if (!height)
        return height.error();
    // Written as a negated "in range" test so that NaN, which fails every comparison, is refused
    // too. The lower bound also keeps the divisions below away from zero.
    if (!(width.value() >= 1 && height.value() >= 1 && width.value() < 1e6 && height.value() < 1e6))
        return Error{"its reference size is not a screen size"};
    auto list = JsonFields::array(info, "zones");
    if (!list)
        return list.error();
    if (list.value()->size() > ZoneLayout::kMaxZones)
        return Error{"it has " + std::to_string(list.value()->size()) + " zones, more than " +
                     std::to_string(ZoneLayout::kMaxZones)};
    std::vector<Rect> zones;
    for (const nlohmann::json& zone : *list.value()) {
        double values[4];
        // The order of the fields must stay that of values[0] to values[3] as used for the Rect
        // below.
        const char* fields[4] = {"X", "Y", "width", "height"};
        for (int i = 0; i < 4; ++i) {
            auto value = JsonFields::number(zone, fields[i]);
            // Finished zones are already in the vector, so its size plus one is the number of the
            // zone being read: a bad third zone reports "zone 3".
            if (!value)
                return Error{"zone " + std::to_string(zones.size() + 1) + ": " +
                             value.error().description};
            values[i] = value.value();
        }
        zones.push_back(Rect{values[0] / width.value(), values[1] / height.value(),
                             values[2] / width.value(), values[3] / height.value()});
    }
    // FancyZones numbers a canvas's zones in the order they are listed.
    return ZoneLayout::canvas(std::move(name), std::move(zones), true);
}

// Whole ten-thousandths that add up to exactly 10000, the remainder on the last.
std::vector<long long> tenThousandths(const std::vector<double>& fractions) {
    // Three thirds round to 3333 each, 9999 in all, and the last becomes 3334. The remainder can
    // also be negative: six sixths round to 1667 each, 10002 in all, and the last drops to 1665.
    std::vector<long long> parts;
    long long sum = 0;
    for (double fraction : fractions) {
        parts.push_back(std::llround(fraction * kWhole));
        sum += parts.back();
    }
    // back() on an empty vector is undefined, so no fractions give no parts.
    if (!parts.empty())
        parts.back() += static_cast<long long>(kWhole) - sum;
    return parts;
}

} // namespace

namespace FancyZonesLayouts {

LayoutImport read(std::string_view text) {
    const auto findList = [](const nlohmann::json& document) {
        return JsonFields::array(document, "custom-layouts");
    };
    const auto readLayout = [](std::string name,
                               const nlohmann::json& item) -> Expected<ZoneLayout> {
        auto type = JsonFields::text(item, "type");
        if (!type)
            return type.error();
        // A missing "info" and one that is not an object get the same error, before either reader
        // looks up fields in it.
        const auto info = item.find("info");
        if (info == item.end() || !info->is_object())
            return Error{"it has no \"info\" object"};
        // The type is compared exactly, so "Grid" with a capital is refused.
        if (type.value() == "grid")
            return gridFromInfo(std::move(name), *info);
        if (type.value() == "canvas")
            return canvasFromInfo(std::move(name), *info);
        return Error{"its type is neither grid nor canvas"};
    };
    return LayoutListReader::read(text, "name", findList, readLayout);
}

// The reference size matters only for canvases, whose edges are rounded to its pixels. read()
// takes such a canvas back only if both sides are at least 1 and below 1000000.
std::string write(const std::vector<ZoneLayout>& layouts, int refWidth, int refHeight) {
    nlohmann::json list = nlohmann::json::array();
    for (const ZoneLayout& layout : layouts) {
        // Layouts that use targets are left out, so the list can be shorter than the input.
        if (layout.usesTargets())
            continue;
        // The uuid is made anew on each call, so writing the same layouts twice gives different
        // text.
        nlohmann::json item = {{"uuid", "{" + makeRandomUuid() + "}"}, {"name", layout.name()}};
        if (layout.kind() == LayoutKind::grid) {
            const ZoneLayout::Grid& grid = layout.gridLines();
            item["type"] = "grid";
            item["info"] = {{"rows", grid.rowSizes.size()},
                            {"columns", grid.columnSizes.size()},
                            {"rows-percentage", tenThousandths(grid.rowSizes)},
                            {"columns-percentage", tenThousandths(grid.columnSizes)},
                            {"cell-child-map", grid.cellZones},
                            {"show-spacing", false},
                            {"spacing", 0},
                            {"sensitivity-radius", 20}};
        } else {
            // Every kind other than grid takes this branch; a layout without zones gives an empty
            // array. The order of zones() is kept because read() numbers canvas zones by their
            // place in the list.
            nlohmann::json zones = nlohmann::json::array();
            for (const Rect& zone : layout.zones()) {
                // Edges rounded, not sizes, so neighbours still touch.
                const long long left = std::llround(zone.x * refWidth);
                const long long top = std::llround(zone.y * refHeight);
                // Three equal columns on a width of 1366 have edges at 0, 455, 911 and 1366, so
                // the widths are 455, 456 and 455, with no gap or overlap.
                zones.push_back({{"X", left},
                                 {"Y", top},
                                 {"width", std::llround(zone.maxX() * refWidth) - left},
                                 {"height", std::llround(zone.maxY() * refHeight) - top}});
            }
            item["type"] = "canvas";
            item["info"] = {{"ref-width", refWidth},
                            {"ref-height", refHeight},
                            {"zones", zones},
                            {"sensitivity-radius", 20}};
        }
        list.push_back(std::move(item));
    }
    // dump() throws on a string that is not valid UTF-8, so layout names must be UTF-8.
    return nlohmann::json{{"custom-layouts", list}}.dump(2) + "\n";
}

} // namespace FancyZonesLayouts
