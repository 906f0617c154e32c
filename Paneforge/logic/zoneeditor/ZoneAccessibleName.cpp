// ZoneAccessibleName: filling in the localized pattern.
#include "logic/zoneeditor/ZoneAccessibleName.h"

#include <cmath>

namespace {

// Only the first occurrence is replaced; a translation that leaves a placeholder out simply goes
// without that value.
void fill(std::string& text, std::string_view placeholder, const std::string& value) {
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

// Rounds to the nearest whole percent, halves upward for positive sizes: 0.125 gives 13.
std::string percent(double fraction) {
    return std::to_string(std::lround(fraction * 100));
}

} // namespace

namespace ZoneAccessibleName {

std::string text(std::size_t number, const Rect& area,
                 const std::function<std::string(const std::string&)>& localize) {
    std::string text = localize(kKey);
    // The values are numbers and contain no percent sign, so one filled in earlier cannot be taken
    // for a later placeholder.
    fill(text, "%1", std::to_string(number));
    fill(text, "%2", percent(area.width));
    fill(text, "%3", percent(area.height));
    return text;
}

} // namespace ZoneAccessibleName
