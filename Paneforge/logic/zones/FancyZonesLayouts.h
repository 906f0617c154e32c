// FancyZonesLayouts: the custom-layouts.json of FancyZones (PowerToys on Windows), so a user
// brings the layouts they have there. Grid layouts keep their rows, columns and cell map; canvas
// zones are pixels of a reference size, turned into fractions of it. Spacing and the sensitivity
// radius are FancyZones' own settings and are not carried over: Paneforge's gap applies.
#pragma once

#include "logic/zones/LayoutImport.h"

#include <string>
#include <string_view>
#include <vector>

namespace FancyZonesLayouts {

LayoutImport read(std::string_view text);
// Grids as grids, canvases on a reference size of refWidth by refHeight pixels. Classic is not
// written (it has no zones).
std::string write(const std::vector<ZoneLayout>& layouts, int refWidth = 1920,
                  int refHeight = 1080);

} // namespace FancyZonesLayouts
