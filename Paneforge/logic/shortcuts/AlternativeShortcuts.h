// AlternativeShortcuts: one documented alternative combination per placement, for a desktop that
// holds the defaults. Ctrl+Alt+Super with the default's key, except the left and right halves:
// GNOME's window manager keeps Super+Alt+Left/Right, and with Caps Lock on its grab also covers
// Ctrl+Alt+Super+Left/Right; those two take H and L instead (as in vi).
#pragma once

#include "logic/placement/WindowTargetPosition.h"
#include "logic/shortcuts/Shortcut.h"

#include <optional>
#include <vector>

class SettingsStore;

namespace AlternativeShortcuts {

inline constexpr std::uint32_t kModifierFlags =
    ModifierFlag::control | ModifierFlag::alt | ModifierFlag::super;

// None for unknown.
std::optional<Shortcut> alternative(WindowTargetPosition target);

// Stores each target's alternative as its shortcut, as a recording would, and saves the settings.
void use(SettingsStore& settings, const std::vector<WindowTargetPosition>& targets);

} // namespace AlternativeShortcuts
