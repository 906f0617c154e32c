// SettingsKeys: lookups over the one key table.
#include "logic/settings/SettingsKeys.h"

#include <cassert>

namespace SettingsKeys {

SettingKey shortcutKey(WindowTargetPosition target) {
    assert(target != WindowTargetPosition::unknown);
    return SettingKey{TargetPositions::rawValue(target), SettingKind::data};
}

std::optional<SettingKind> kindOf(std::string_view keyName) {
    for (const SettingKey& key : kFixedKeys)
        if (key.name == keyName)
            return key.kind;
    if (auto target = TargetPositions::fromRawValue(keyName);
        target && *target != WindowTargetPosition::unknown)
        return SettingKind::data;
    return std::nullopt;
}

} // namespace SettingsKeys
