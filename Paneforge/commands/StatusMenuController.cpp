// StatusMenuController: the shortcut bindings of the menu's set-up and tear-down.
#include "commands/StatusMenuController.h"

#include "core/WindowManager.h"
#include "platform/ShortcutBinder.h"
#include "settings/SettingsKeys.h"

StatusMenuController::StatusMenuController(Dependencies dependencies)
    : m_windowManager(dependencies.windowManager)
    , m_shortcutManager(dependencies.shortcutManager)
    , m_defaults(dependencies.defaults)
    , m_shortcutBinder(dependencies.shortcutBinder) {}

StatusMenuController::~StatusMenuController() {
    unbindShortcuts();
}

void StatusMenuController::bindShortcuts() {
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (target == WindowTargetPosition::unknown)
            break;
        const SettingKey key = SettingsKeys::shortcutKey(target);
        if (target == WindowTargetPosition::tileAll)
            m_shortcutBinder.bind(key.name, [this] { m_windowManager.tileAllWindows(); });
        else
            m_shortcutBinder.bind(key.name,
                                  [this, target] { m_windowManager.applyPlacement(target); });
    }
}

void StatusMenuController::unbindShortcuts() {
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (target == WindowTargetPosition::unknown)
            continue;
        m_shortcutBinder.unbind(SettingsKeys::shortcutKey(target).name);
    }
}
