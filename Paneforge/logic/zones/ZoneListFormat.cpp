// ZoneListFormat: reading checks each layout on its own, so one bad layout costs only itself.
#include "logic/zones/ZoneListFormat.h"

#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutListReader.h"

namespace ZoneListFormat {

Expected<std::vector<Rect>> zones(const nlohmann::json& layout, std::string_view field,
                                  double whole) {
    auto list = JsonFields::array(layout, field);
    if (!list)
        return list.error();
    if (list.value()->size() > ZoneLayout::kMaxZones)
        return Error{"it has " + std::to_string(list.value()->size()) + " zones, more than " +
                     std::to_string(ZoneLayout::kMaxZones)};
    std::vector<Rect> result;
    for (const nlohmann::json& zone : *list.value()) {
        Rect rect;
        for (auto [name, target] : {std::pair{"x", &rect.x},
                                    {"y", &rect.y},
                                    {"width", &rect.width},
                                    {"height", &rect.height}}) {
            auto value = JsonFields::number(zone, name);
            if (!value)
                return Error{"zone " + std::to_string(result.size() + 1) + ": " +
                             value.error().description};
            *target = value.value() / whole;
        }
        result.push_back(rect);
    }
    return result;
}

LayoutImport read(std::string_view text, const Spec& spec) {
    // A list of layouts, or one layout on its own, which is read as a list of one.
    nlohmann::json single;
    const auto findList = [&](const nlohmann::json& top) -> Expected<const nlohmann::json*> {
        if (top.is_array())
            return &top;
        if (!top.is_object())
            return Error{"it holds no layouts"};
        single = nlohmann::json::array({top});
        return &single;
    };
    const auto readLayout = [&](std::string name,
                                const nlohmann::json& item) -> Expected<ZoneLayout> {
        auto rects = zones(item, spec.zonesField, spec.whole);
        if (!rects)
            return rects.error();
        return ZoneLayout::canvas(std::move(name), std::move(rects.value()), true);
    };
    return LayoutListReader::read(text, spec.nameField, findList, readLayout);
}

std::string write(const std::vector<ZoneLayout>& layouts, const Spec& spec) {
    nlohmann::json list = nlohmann::json::array();
    for (const ZoneLayout& layout : layouts) {
        if (layout.usesTargets())
            continue;
        nlohmann::json zoneList = nlohmann::json::array();
        for (const Rect& zone : layout.zones()) {
            nlohmann::json item = {{"x", zone.x * spec.whole},
                                   {"y", zone.y * spec.whole},
                                   {"width", zone.width * spec.whole},
                                   {"height", zone.height * spec.whole}};
            item.update(spec.extraZoneFields);
            zoneList.push_back(std::move(item));
        }
        nlohmann::json item = {{std::string(spec.nameField), layout.name()},
                               {std::string(spec.zonesField), std::move(zoneList)}};
        item.update(spec.extraLayoutFields);
        list.push_back(std::move(item));
    }
    return list.dump(2) + "\n";
}

} // namespace ZoneListFormat
