// ZoneListFormat: reading checks each layout on its own, so one bad layout costs only itself.
#include "logic/zones/ZoneListFormat.h"

#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutListReader.h"

namespace ZoneListFormat {

// Dividing by `whole` turns the file's unit into fractions: with `whole` at 100, a width of 25
// becomes 0.25, so `whole` must not be zero. The first unreadable zone fails the whole list; a
// caller gets every zone or an error, not a part.
Expected<std::vector<Rect>> zones(const nlohmann::json& layout, std::string_view field,
                                  double whole) {
    auto list = JsonFields::array(layout, field);
    if (!list)
        return list.error();
    // Tested before any zone is converted. A list of 128 passes, one of 129 is refused.
    if (list.value()->size() > ZoneLayout::kMaxZones)
        return Error{"it has " + std::to_string(list.value()->size()) + " zones, more than " +
                     std::to_string(ZoneLayout::kMaxZones)};
    std::vector<Rect> result;
    for (const nlohmann::json& zone : *list.value()) {
        Rect rect;
        // Each pair holds a pointer into `rect`, so the write through `target` reaches it although
        // the pair itself is a copy.
        for (auto [name, target] : {std::pair{"x", &rect.x},
                                    {"y", &rect.y},
                                    {"width", &rect.width},
                                    {"height", &rect.height}}) {
            auto value = JsonFields::number(zone, name);
            // `result` holds only finished zones, so its size plus one is the failing zone counted
            // from 1: after two good ones the message says zone 3.
            if (!value)
                return Error{"zone " + std::to_string(result.size() + 1) + ": " +
                             value.error().description};
            *target = value.value() / whole;
        }
        result.push_back(rect);
    }
    return result;
}

LayoutImport read(std::string_view text, const Fields& fields) {
    // A list of layouts, or one layout on its own, which is read as a list of one.
    nlohmann::json single;
    const auto findList = [&](const nlohmann::json& top) -> Expected<const nlohmann::json*> {
        if (top.is_array())
            return &top;
        if (!top.is_object())
            return Error{"it holds no layouts"};
        // The returned pointer refers to a local of read(), declared outside the lambda so that it
        // lives until LayoutListReader::read is done with it.
        single = nlohmann::json::array({top});
        return &single;
    };
    const auto readLayout = [&](std::string name,
                                const nlohmann::json& item) -> Expected<ZoneLayout> {
        auto rects = zones(item, fields.zonesField, fields.whole);
        if (!rects)
            return rects.error();
        return ZoneLayout::canvas(std::move(name), std::move(rects.value()), true);
    };
    return LayoutListReader::read(text, fields.nameField, findList, readLayout);
}

std::string write(const std::vector<ZoneLayout>& layouts, const Fields& fields) {
    nlohmann::json list = nlohmann::json::array();
    for (const ZoneLayout& layout : layouts) {
        // Classic has no rectangles to write; a list of nothing but Classic layouts gives an empty
        // array. A grid is written as its rectangles alone, so it reads back as a canvas.
        if (layout.usesTargets())
            continue;
        nlohmann::json zoneList = nlohmann::json::array();
        for (const Rect& zone : layout.zones()) {
            nlohmann::json item = {{"x", zone.x * fields.whole},
                                   {"y", zone.y * fields.whole},
                                   {"width", zone.width * fields.whole},
                                   {"height", zone.height * fields.whole}};
            // update() replaces keys that are already there, so an extra field called "x" would
            // overwrite the coordinate.
            item.update(fields.extraZoneFields);
            zoneList.push_back(std::move(item));
        }
        nlohmann::json item = {{std::string(fields.nameField), layout.name()},
                               {std::string(fields.zonesField), std::move(zoneList)}};
        item.update(fields.extraLayoutFields);
        list.push_back(std::move(item));
    }
    return list.dump(2) + "\n";
}

} // namespace ZoneListFormat
