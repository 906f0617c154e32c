// LayoutJson: {"version": 1, "layouts": [...], "monitors": [...], "perWorkspace": false}.
#include "logic/zones/LayoutJson.h"

#include "logic/zones/BuiltInLayouts.h"
#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutListReader.h"
#include "logic/zones/ZoneListFormat.h"

#include <limits>

namespace {

// Turns layouts, and a whole LayoutLibrary with its monitor assignments, into Paneforge's own JSON
// and back. writeLayouts gives the part that can be shared, and write adds the monitors to it. On
// the way in, readLayouts keeps sound layouts beside a list of faults, while read builds on it and
// gives either a complete library or one error. layoutToJson and layoutFromJson must agree on the
// field names.
nlohmann::json zoneListJson(const std::vector<Rect>& zones) {
    nlohmann::json list = nlohmann::json::array();
    for (const Rect& zone : zones)
        list.push_back(
            {{"x", zone.x}, {"y", zone.y}, {"width", zone.width}, {"height", zone.height}});
    return list;
}

// Checks the version and returns the "layouts" list of a document of the own format.
Expected<const nlohmann::json*> versionedLayoutList(const nlohmann::json& document) {
    if (!document.is_object())
        return Error{"it is not a Paneforge layout file (no object at the top)"};
    // The version is settled before "layouts" is looked at, so a newer file is reported as newer
    // even if its list has another shape.
    auto version = JsonFields::integer(document, "version");
    if (!version)
        return version.error();
    if (version.value() > LayoutJson::kVersion)
        return Error{"it was written by a newer Paneforge (version " +
                     std::to_string(version.value()) + "; this one reads version " +
                     std::to_string(LayoutJson::kVersion) + ")"};
    if (version.value() < 1)
        return Error{"its version " + std::to_string(version.value()) + " is no version"};
    // The pointer refers into document, which the caller must keep alive while it walks the list.
    return JsonFields::array(document, "layouts");
}

Expected<std::vector<LayoutAssignments::Entry>> assignmentEntries(const nlohmann::json& document) {
    std::vector<LayoutAssignments::Entry> entries;
    // No "monitors" means no assignments, which is how a file from writeLayouts reads. If the
    // field is there it must be a list.
    if (!document.contains("monitors"))
        return entries;
    auto list = JsonFields::array(document, "monitors");
    if (!list)
        return list.error();
    for (const nlohmann::json& item : *list.value()) {
        // Each item before this one was added or ended the function, so the count is also the
        // place: after two entries the next is "monitor 3".
        const std::string where = "monitor " + std::to_string(entries.size() + 1) + ": ";
        LayoutAssignments::Entry entry;
        // Each field name is paired with the string it fills. All five are required, and the first
        // one missing in this order is the one reported.
        for (auto [field, target] : {std::pair{"connector", &entry.monitor.connector},
                                     {"make", &entry.monitor.make},
                                     {"model", &entry.monitor.model},
                                     {"serial", &entry.monitor.serial},
                                     {"layout", &entry.layout}}) {
            auto value = JsonFields::text(item, field);
            if (!value)
                return Error{where + value.error().description};
            *target = value.value();
        }
        if (item.contains("workspace")) {
            auto workspace = JsonFields::integer(item, "workspace");
            // The range is checked on the 64-bit value, before the cast to int could change it. A
            // wrong type, a negative and a too large number share one fault line.
            if (!workspace || workspace.value() < 0 ||
                workspace.value() > std::numeric_limits<int>::max())
                return Error{where + "its \"workspace\" is not a workspace number"};
            entry.workspace = static_cast<int>(workspace.value());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

namespace LayoutJson {

nlohmann::json layoutToJson(const ZoneLayout& layout) {
    nlohmann::json json = {{"name", layout.name()}};
    // Grids keep their row and column sizes and cell map, not the rectangles these give, so they
    // come back as grids. Anything else is written as a canvas.
    if (layout.kind() == LayoutKind::grid) {
        json["type"] = "grid";
        json["rows"] = layout.gridLines().rowSizes;
        json["columns"] = layout.gridLines().columnSizes;
        json["cells"] = layout.gridLines().cellZones;
    } else {
        json["type"] = "canvas";
        json["zones"] = zoneListJson(layout.zones());
        // Written only when true; layoutFromJson takes an absent "ownOrder" as false.
        if (layout.hasOwnOrder())
            json["ownOrder"] = true;
    }
    return json;
}

// The name comes in as clean from the caller; the "name" in json is not read here.
Expected<ZoneLayout> layoutFromJson(std::string clean, const nlohmann::json& json) {
    auto type = JsonFields::text(json, "type");
    if (!type)
        return type.error();
    // The first fault among rows, columns and cells ends the layout. Only types and the range of
    // the cell numbers are checked here, before ZoneLayout::grid gets all three.
    if (type.value() == "grid") {
        auto rows = JsonFields::numbers(json, "rows");
        if (!rows)
            return rows.error();
        auto columns = JsonFields::numbers(json, "columns");
        if (!columns)
            return columns.error();
        auto cells = JsonFields::cellMap(json, "cells");
        if (!cells)
            return cells.error();
        return ZoneLayout::grid(
            std::move(clean),
            {std::move(rows.value()), std::move(columns.value()), std::move(cells.value())});
    }
    if (type.value() == "canvas") {
        auto zones = ZoneListFormat::zones(json, "zones", 1);
        if (!zones)
            return zones.error();
        auto ownOrder = JsonFields::optionalBoolean(json, "ownOrder");
        if (!ownOrder)
            return ownOrder.error();
        return ZoneLayout::canvas(std::move(clean), std::move(zones.value()),
                                  ownOrder.value().value_or(false));
    }
    // The type is text from the file, so it goes through cleanName: a line break or a very long
    // value would spoil the one-line fault.
    return Error{"its type \"" + JsonFields::cleanName(type.value()) +
                 "\" is neither grid nor canvas"};
}

std::string writeLayouts(const std::vector<ZoneLayout>& layouts) {
    nlohmann::json list = nlohmann::json::array();
    // Layouts that use targets are left out, because layoutToJson knows only grid and canvas.
    for (const ZoneLayout& layout : layouts)
        if (!layout.usesTargets())
            list.push_back(layoutToJson(layout));
    // nlohmann makes an object of this list because each item is a pair that starts with a string.
    return nlohmann::json{{"version", kVersion}, {"layouts", list}}.dump(2) + "\n";
}

std::string write(const LayoutLibrary& library) {
    // Starts from the text of writeLayouts, so the version and the layout list are put together in
    // one place for both kinds of file.
    nlohmann::json document = nlohmann::json::parse(writeLayouts(library.userLayouts()));
    nlohmann::json monitors = nlohmann::json::array();
    for (const LayoutAssignments::Entry& entry : library.assignments().entries()) {
        nlohmann::json item = {{"connector", entry.monitor.connector},
                               {"make", entry.monitor.make},
                               {"model", entry.monitor.model},
                               {"serial", entry.monitor.serial},
                               {"layout", entry.layout}};
        // The key is left out for a whole-monitor entry. A number in its place would tie the
        // layout to one workspace when read back.
        if (entry.workspace)
            item["workspace"] = *entry.workspace;
        monitors.push_back(std::move(item));
    }
    document["monitors"] = std::move(monitors);
    document["perWorkspace"] = library.assignments().perWorkspace();
    return document.dump(2) + "\n";
}

Expected<LayoutLibrary> read(std::string_view text) {
    // Strict: the first fault of any layout fails the whole file.
    const LayoutImport layouts = readLayouts(text);
    if (!layouts.faults.empty())
        return Error{layouts.faults.front()};
    // Parsed again for the monitors and perWorkspace, which a LayoutImport does not hold.
    auto document = JsonFields::parse(text);
    if (!document)
        return document.error();
    // The library is local and returned only after every part has been read, so a fault in the
    // monitors gives an error and not a half-filled library.
    LayoutLibrary library;
    // A layout sound by itself can still be refused by the library; the layout's name is put
    // before the reason.
    for (const ZoneLayout& layout : layouts.layouts)
        if (auto added = library.add(layout); !added)
            return Error{"layout \"" + layout.name() + "\": " + added.error().description};
    // Layout names in the entries are not compared with the library: one that no layout has is
    // kept.
    auto monitors = assignmentEntries(document.value());
    if (!monitors)
        return monitors.error();
    auto perWorkspace = JsonFields::optionalBoolean(document.value(), "perWorkspace");
    if (!perWorkspace)
        return perWorkspace.error();
    library.assignments().setEntries(std::move(monitors.value()));
    library.assignments().setPerWorkspace(perWorkspace.value().value_or(false));
    return library;
}

LayoutImport readLayouts(std::string_view text) {
    // versionedLayoutList finds the list in the document and layoutFromJson turns one item into a
    // layout; LayoutListReader is given both as callbacks.
    return LayoutListReader::read(text, "name", versionedLayoutList, layoutFromJson);
}

} // namespace LayoutJson
