// ZoneShortcuts: the shortcuts of the zones and layouts, declared once: a window to zone N or to
// the zone beside it, and the layout of the current window's monitor switched to the next, the
// previous or the Nth in the list. Each row's key is its settings key (holding one shortcut in
// its stored form, like the targets' and actions' keys) and its name on the desktops.
#pragma once

#include "logic/shortcuts/Shortcut.h"
#include "logic/zones/ZoneNeighbours.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class ZoneShortcutKind { zoneNumber, zoneBeside, nextLayout, previousLayout, layoutNumber };

struct ZoneShortcut {
    std::string_view key;
    ZoneShortcutKind kind;
    // From 1: the zone's or the layout's number; 0 for the others.
    std::size_t number;
    // For zoneBeside.
    ZoneDirection direction;
    // The title's text key; "%1" in its text is the number.
    std::string_view titleKey;
    // The default combination's key (with kDefaultModifierFlags); none: no default.
    std::optional<int> defaultKeyCode;
};

namespace ZoneShortcuts {

// Ctrl+Alt+Super, as the placements' alternatives: the placements' defaults hold Ctrl+Alt.
inline constexpr std::uint32_t kDefaultModifierFlags =
    ModifierFlag::control | ModifierFlag::alt | ModifierFlag::super;

inline constexpr std::size_t kCount = 24;

// In the order they are registered, bound and shown.
const std::array<ZoneShortcut, kCount>& all();

const ZoneShortcut* find(std::string_view key);
// The default combination; none for a row without one.
std::optional<Shortcut> defaultShortcut(const ZoneShortcut& row);
// The title in the user's language, e.g. "Move to Zone 3".
std::string title(const ZoneShortcut& row,
                  const std::function<std::string(const std::string&)>& localize);

} // namespace ZoneShortcuts
