// ZoneListFormat: the shape several layout files share: a list of layouts, each a name and a list
// of {x, y, width, height} in some unit of the frame (percent, fractions). The files that have
// this shape differ only in their field names and unit, which its Fields give.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutImport.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ZoneListFormat {

struct Fields {
    std::string_view nameField;
    std::string_view zonesField;
    // What the whole frame's width or height is in the file: 100 for percent, 1 for fractions.
    double whole = 1;
    // Fields every written zone also gets (a file's own settings Paneforge has no use for).
    nlohmann::json extraZoneFields = nlohmann::json::object();
    nlohmann::json extraLayoutFields = nlohmann::json::object();
};

// The zones of one layout object, as fractions, in the file's order.
Expected<std::vector<Rect>> zones(const nlohmann::json& layout, std::string_view field,
                                  double whole);

// A list of layouts, or a single layout object. The file's zone order is the numbering.
LayoutImport read(std::string_view text, const Fields& fields);
std::string write(const std::vector<ZoneLayout>& layouts, const Fields& fields);

} // namespace ZoneListFormat
