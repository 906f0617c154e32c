// ShortcutManager: the fourteen shortcut keys, their defaults, and their one-time registration in
// the store's registration layer, with the defaults of the zone shortcuts (ZoneShortcuts). Never
// writes a stored value.
#pragma once

#include "logic/placement/WindowTargetPosition.h"
#include "logic/shortcuts/Shortcut.h"

#include <array>
#include <optional>

class SettingsStore;

class ShortcutManager {
public:
    struct DefaultShortcut {
        WindowTargetPosition target;
        int keyCode;
    };
    // Control and Alt.
    static constexpr std::uint32_t kDefaultModifierFlags =
        ModifierFlag::control | ModifierFlag::alt;
    // In the order the defaults are registered.
    static const std::array<DefaultShortcut, 14>& defaultShortcuts();

    explicit ShortcutManager(SettingsStore& settings);
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // Registers every default, one registration per key, in table order, then the zone
    // shortcuts' defaults. Does work only the
    // first time it is called on this manager; the program makes one manager per process.
    void registerDefaultShortcuts();

    // The shortcut in force for a target (stored, else registered); none for unknown, for a key
    // without a value, and for a value that is not a shortcut's stored form.
    std::optional<Shortcut> shortcut(WindowTargetPosition target) const;

private:
    SettingsStore& m_settings;
    bool m_registered = false;
};
