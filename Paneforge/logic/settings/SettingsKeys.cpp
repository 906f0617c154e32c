// SettingsKeys: lookups over the one key table.
#include "logic/settings/SettingsKeys.h"

#include "logic/shortcuts/ZoneShortcuts.h"

#include <cassert>

namespace SettingsKeys {

SettingKey shortcutKey(WindowTargetPosition target) {
    assert(target != WindowTargetPosition::unknown);
    return SettingKey{TargetPositions::rawValue(target), SettingKind::data};
}

SettingKey shortcutKey(WindowAction action) {
    return SettingKey{WindowActions::rawValue(action), SettingKind::data};
}

std::optional<SettingKind> kindOf(std::string_view keyName) {
    for (const SettingKey& key : kFixedKeys)
        if (key.name == keyName)
            return key.kind;
    if (auto target = TargetPositions::fromRawValue(keyName);
        target && *target != WindowTargetPosition::unknown)
        return SettingKind::data;
    if (WindowActions::fromRawValue(keyName) || ZoneShortcuts::find(keyName))
        return SettingKind::data;
    return std::nullopt;
}

} // namespace SettingsKeys
