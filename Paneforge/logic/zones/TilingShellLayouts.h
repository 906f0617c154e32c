// TilingShellLayouts: the layout JSON Tiling Shell (a GNOME Shell extension) exports and imports:
// a list of {id, tiles} with tiles in fractions of the frame. The id is the layout's name. The
// tiles' groups (its editor's own bookkeeping) are not read; written tiles carry an empty list.
#pragma once

#include "logic/zones/LayoutImport.h"

#include <string>
#include <string_view>
#include <vector>

namespace TilingShellLayouts {

LayoutImport read(std::string_view text);
std::string write(const std::vector<ZoneLayout>& layouts);

} // namespace TilingShellLayouts
