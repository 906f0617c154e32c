// TilingShellLayouts: the list shape with fractions.
#include "logic/zones/TilingShellLayouts.h"

#include "logic/zones/ZoneListFormat.h"

namespace {
// Reading and writing both take their description of the fields from here, so a key changed in
// this one place changes for import and export alike and the two stay compatible.
ZoneListFormat::Fields tilingShellFields() {
    return {"id", "tiles", 1, {{"groups", nlohmann::json::array()}}, nlohmann::json::object()};
}
} // namespace

namespace TilingShellLayouts {

LayoutImport read(std::string_view text) {
    return ZoneListFormat::read(text, tilingShellFields());
}

std::string write(const std::vector<ZoneLayout>& layouts) {
    return ZoneListFormat::write(layouts, tilingShellFields());
}

} // namespace TilingShellLayouts
