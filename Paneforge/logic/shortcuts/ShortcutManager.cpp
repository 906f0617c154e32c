// ShortcutManager: the default table and its registration.
#include "logic/shortcuts/ShortcutManager.h"

#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/shortcuts/ZoneShortcuts.h"

#include <map>
#include <string>

const std::array<ShortcutManager::DefaultShortcut, 14>& ShortcutManager::defaultShortcuts() {
    using T = WindowTargetPosition;
    namespace K = VirtualKeyCodes;
    static const std::array<DefaultShortcut, 14> table = {{
        {T::top, K::upArrow},
        {T::bottom, K::downArrow},
        {T::left, K::leftArrow},
        {T::right, K::rightArrow},
        {T::topLeft, K::u},
        {T::topRight, K::i},
        {T::bottomLeft, K::j},
        {T::bottomRight, K::k},
        {T::left1_3, K::a},
        {T::middle1_3, K::s},
        {T::right1_3, K::d},
        {T::center, K::c},
        {T::fullScreen, K::f},
        {T::tileAll, K::x},
    }};
    return table;
}

ShortcutManager::ShortcutManager(SettingsStore& settings)
    : m_settings(settings) {}

void ShortcutManager::registerDefaultShortcuts() {
    if (m_registered)
        return;
    m_registered = true;
    for (const DefaultShortcut& row : defaultShortcuts()) {
        const SettingKey key = SettingsKeys::shortcutKey(row.target);
        m_settings.registerDefaults(
            {{std::string(key.name), Shortcut(row.keyCode, kDefaultModifierFlags).archived()}});
    }
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        if (const auto shortcut = ZoneShortcuts::defaultShortcut(row))
            m_settings.registerDefaults({{std::string(row.key), shortcut->archived()}});
}

std::optional<Shortcut> ShortcutManager::shortcut(WindowTargetPosition target) const {
    if (target == WindowTargetPosition::unknown)
        return std::nullopt;
    const auto data = m_settings.dataForKey(SettingsKeys::shortcutKey(target).name);
    if (!data)
        return std::nullopt;
    return Shortcut::fromArchive(*data);
}
