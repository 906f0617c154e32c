// ZoneListFormat: reading checks each layout on its own, so one bad layout costs only itself.
#include "logic/zones/ZoneListFormat.h"

#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutLibrary.h"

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
    LayoutImport result;
    if (auto fault = JsonFields::sizeFault(text)) {
        result.faults.push_back(*fault);
        return result;
    }
    auto document = JsonFields::parse(text);
    if (!document) {
        result.faults.push_back("the file: " + document.error().description);
        return result;
    }
    const nlohmann::json& top = document.value();
    if (!top.is_array() && !top.is_object()) {
        result.faults.push_back("the file: it holds no layouts");
        return result;
    }
    const nlohmann::json single = nlohmann::json::array({top});
    const nlohmann::json& list = top.is_array() ? top : single;
    std::size_t index = 0;
    for (const nlohmann::json& item : list) {
        const std::string label = JsonFields::layoutLabel(item, spec.nameField, index++);
        if (result.layouts.size() >= LayoutLibrary::kMaxUserLayouts) {
            result.faults.push_back(label + " and the rest: more than " +
                                    std::to_string(LayoutLibrary::kMaxUserLayouts) +
                                    " layouts in one file");
            break;
        }
        auto fail = [&](const std::string& fault) {
            result.faults.push_back(label + ": " + fault);
        };
        auto name = JsonFields::text(item, spec.nameField);
        if (!name) {
            fail(name.error().description);
            continue;
        }
        std::string clean = JsonFields::cleanName(name.value());
        if (clean.empty()) {
            fail("its name is empty");
            continue;
        }
        auto rects = zones(item, spec.zonesField, spec.whole);
        if (!rects) {
            fail(rects.error().description);
            continue;
        }
        auto layout = ZoneLayout::canvas(std::move(clean), std::move(rects.value()), true);
        if (layout)
            result.layouts.push_back(std::move(layout.value()));
        else
            fail(layout.error().description);
    }
    return result;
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
