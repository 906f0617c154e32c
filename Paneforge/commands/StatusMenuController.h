// StatusMenuController: the tray menu's controller. So far it holds the shortcut set-up: binding
// each target's settings key to its window-manager operation, and undoing that at tear-down.
#pragma once

class ShortcutBinder;
class ShortcutManager;
class SettingsStore;
class WindowManager;

class StatusMenuController {
public:
    struct Dependencies {
        WindowManager& windowManager;
        ShortcutManager& shortcutManager;
        SettingsStore& defaults;
        ShortcutBinder& shortcutBinder;
    };

    explicit StatusMenuController(Dependencies dependencies);
    StatusMenuController(const StatusMenuController&) = delete;
    StatusMenuController& operator=(const StatusMenuController&) = delete;
    // Unbinds the shortcuts.
    ~StatusMenuController();

    // Binds the key of every target but unknown, in declaration order, to applyPlacement with
    // that target, or to tileAllWindows for tileAll.
    void bindShortcuts();
    // Unbinds the same keys in the same order.
    void unbindShortcuts();

private:
    WindowManager& m_windowManager;
    ShortcutManager& m_shortcutManager;
    SettingsStore& m_defaults;
    ShortcutBinder& m_shortcutBinder;
};
