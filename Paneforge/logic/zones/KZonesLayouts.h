// KZonesLayouts: the layout JSON of KZones (a KWin script): a list of {name, padding, zones}
// with zones in percent of the frame. The padding is KZones' own gap and is not carried over:
// Paneforge's gap applies.
#pragma once

#include "logic/zones/LayoutImport.h"

#include <string>
#include <string_view>
#include <vector>

namespace KZonesLayouts {

LayoutImport read(std::string_view text);
std::string write(const std::vector<ZoneLayout>& layouts);

} // namespace KZonesLayouts
