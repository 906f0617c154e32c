// AlternativeShortcuts: free under the default bindings of Xfce (xfwm4), MATE (marco), GNOME
// (mutter) and Cinnamon, measured with core and XInput 2 grabs on each.
#include "logic/shortcuts/AlternativeShortcuts.h"

#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"

namespace AlternativeShortcuts {

namespace {
constexpr int kH = 4;
constexpr int kL = 37;
} // namespace

std::optional<Shortcut> alternative(WindowTargetPosition target) {
    if (target == WindowTargetPosition::left)
        return Shortcut(kH, kModifierFlags);
    if (target == WindowTargetPosition::right)
        return Shortcut(kL, kModifierFlags);
    for (const auto& row : ShortcutManager::defaultShortcuts())
        if (row.target == target)
            return Shortcut(row.keyCode, kModifierFlags);
    return std::nullopt;
}

void use(SettingsStore& settings, const std::vector<WindowTargetPosition>& targets) {
    for (WindowTargetPosition target : targets)
        if (auto shortcut = alternative(target))
            settings.setData(SettingsKeys::shortcutKey(target).name, shortcut->archived());
    settings.synchronize();
}

} // namespace AlternativeShortcuts
