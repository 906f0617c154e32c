// BuiltInLayouts: the layouts every user has and none can delete, declared once; Classic first,
// the default of every monitor.
#pragma once

#include "logic/zones/ZoneLayout.h"

#include <string_view>
#include <vector>

namespace BuiltInLayouts {

inline constexpr std::string_view kClassicName = "Classic";

// In the order the lists and the "Layout 1…9" keys show them.
const std::vector<ZoneLayout>& all();
bool isBuiltIn(std::string_view name);

} // namespace BuiltInLayouts
