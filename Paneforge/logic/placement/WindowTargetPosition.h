// WindowTargetPosition: the fifteen placement targets, their raw values and derived names.
// The declaration order is part of the contract: drop zones and bindings walk it first-match-wins.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class WindowTargetPosition {
    fullScreen,
    topLeft,
    bottomLeft,
    left,
    left1_3,
    center,
    top,
    bottom,
    topRight,
    bottomRight,
    right,
    right1_3,
    middle1_3,
    tileAll,
    unknown,
};

namespace TargetPositions {

inline constexpr std::size_t kCount = 15;

// Every target in declaration order, fullScreen first and unknown last.
const std::array<WindowTargetPosition, kCount>& all();

// The case name, which is also the shortcut's settings key and the usage event's "position".
std::string_view rawValue(WindowTargetPosition target);

// Exact, case-sensitive match; anything else is no target (not unknown).
std::optional<WindowTargetPosition> fromRawValue(std::string_view text);

// "Position." + raw value with its first letter upper-cased; none for unknown.
std::optional<std::string> localizationKey(WindowTargetPosition target);

// The thirteen targets that have a frame on a screen and a drop zone.
bool isRegion(WindowTargetPosition target);

} // namespace TargetPositions

template <> struct std::hash<WindowTargetPosition> {
    std::size_t operator()(WindowTargetPosition target) const noexcept {
        return std::hash<std::string_view>{}(TargetPositions::rawValue(target));
    }
};
