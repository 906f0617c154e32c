// KZonesLayouts: the list shape with percent.
#include "logic/zones/KZonesLayouts.h"

#include "logic/zones/ZoneListFormat.h"

namespace {
// Describes the format once for ZoneListFormat, which does the reading and writing, so a field
// name changed here changes for import and export together.
ZoneListFormat::Fields kZonesFields() {
    return {"name", "zones", 100, nlohmann::json::object(), {{"padding", 0}}};
}
} // namespace

namespace KZonesLayouts {

LayoutImport read(std::string_view text) {
    return ZoneListFormat::read(text, kZonesFields());
}

std::string write(const std::vector<ZoneLayout>& layouts) {
    return ZoneListFormat::write(layouts, kZonesFields());
}

} // namespace KZonesLayouts
