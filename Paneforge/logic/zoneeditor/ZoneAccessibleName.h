// ZoneAccessibleName: what a screen reader says for a zone of the editor.
#pragma once

#include "logic/placement/Rect.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ZoneAccessibleName {

inline constexpr const char* kKey = "ZoneEditor.ZoneName";

// The localized "Zone %1, %2 % by %3 %" with the number, and the width and height in whole
// percent of the visible frame.
std::string text(std::size_t number, const Rect& area,
                 const std::function<std::string(const std::string&)>& localize);

} // namespace ZoneAccessibleName
