// WindowTargetPosition: raw values from one table in declaration order.
#include "logic/placement/WindowTargetPosition.h"

#include <cctype>

namespace {
constexpr std::array<std::string_view, TargetPositions::kCount> kRawValues = {
    "fullScreen", "topLeft",  "bottomLeft", "left",     "left1_3",
    "center",     "top",      "bottom",     "topRight", "bottomRight",
    "right",      "right1_3", "middle1_3",  "tileAll",  "unknown",
};

constexpr std::array<WindowTargetPosition, TargetPositions::kCount> makeAll() {
    std::array<WindowTargetPosition, TargetPositions::kCount> result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<WindowTargetPosition>(i);
    return result;
}
constexpr auto kAll = makeAll();
static_assert(static_cast<std::size_t>(WindowTargetPosition::unknown) + 1 ==
              TargetPositions::kCount);
} // namespace

namespace TargetPositions {

const std::array<WindowTargetPosition, kCount>& all() {
    return kAll;
}

std::string_view rawValue(WindowTargetPosition target) {
    return kRawValues[static_cast<std::size_t>(target)];
}

std::optional<WindowTargetPosition> fromRawValue(std::string_view text) {
    for (WindowTargetPosition target : kAll)
        if (rawValue(target) == text)
            return target;
    return std::nullopt;
}

std::optional<std::string> localizationKey(WindowTargetPosition target) {
    if (target == WindowTargetPosition::unknown)
        return std::nullopt;
    std::string name(rawValue(target));
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "Position." + name;
}

bool isRegion(WindowTargetPosition target) {
    return target != WindowTargetPosition::tileAll && target != WindowTargetPosition::unknown;
}

} // namespace TargetPositions
