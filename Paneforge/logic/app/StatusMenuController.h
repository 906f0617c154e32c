// StatusMenuController: the tray menu's controller: the shortcut set-up (binding each target's
// settings key to its window-manager operation, undone at tear-down), the items' titles, key
// equivalents and enabled state, and what each item does. Drives the menu through StatusMenuView;
// never touches a widget.
#pragma once

#include "logic/app/NotificationCenter.h"
#include "logic/ports/StatusMenuView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class AppWindow;
class KeyboardLayout;
class LayoutCommands;
class Localizer;
class OnboardingWindows;
class ShortcutBinder;
class ShortcutManager;
class SettingsStore;
class TraceLog;
class WindowManager;
struct ApplicationState;

// Makes the windows the menu opens from their identifiers ("PreferenceWindowController",
// "AboutWindowController"); null for an identifier it does not know.
class WindowStoryboard {
public:
    virtual ~WindowStoryboard() = default;
    virtual std::unique_ptr<AppWindow> instantiate(std::string_view identifier) = 0;
};

class StatusMenuController {
public:
    struct Dependencies {
        WindowManager& windowManager;
        ShortcutManager& shortcutManager;
        SettingsStore& defaults;
        ShortcutBinder& shortcutBinder;
    };

    // What the menu needs beyond the bindings.
    struct MenuDependencies {
        StatusMenuView& view;
        WindowStoryboard& storyboard;
        OnboardingWindows& onboardingWindows;
        NotificationCenter& notifications;
        const ApplicationState& state;
        const Localizer& localizer;
        const KeyboardLayout& keyboardLayout;
        const TraceLog& trace;
        // The services and the application; an empty one is traced and otherwise does nothing.
        std::function<void()> openMoreTools;
        std::function<void()> checkUpdates;
        std::function<void()> quit;
        // The layout submenu's layouts and what choosing one does; without them the submenu
        // stays empty and disabled.
        LayoutCommands* layouts = nullptr;
    };

    // The bindings only (no menu).
    explicit StatusMenuController(Dependencies dependencies);
    StatusMenuController(Dependencies dependencies, MenuDependencies menu);
    StatusMenuController(const StatusMenuController&) = delete;
    StatusMenuController& operator=(const StatusMenuController&) = delete;
    // Stops observing the authorization notification, then unbinds the shortcuts.
    ~StatusMenuController();

    // Set-up: the preferred position, the tray icon, titles and images, the default shortcuts,
    // key equivalents, bindings, enabled state, and the authorization notification.
    void awakeFromNib();
    void localizeMenu();
    void updateKeyEquivalent(MenuItem item, WindowTargetPosition target);
    void updateKeyEquivalent(MenuItem item, WindowAction action);
    void updateKeyEquivalents();
    // The placement items and the window actions, which act on the current window.
    void setPlacementItemsEnabled(bool enabled);
    // The authorization notification's handler.
    void updateMenuStatus();
    // Before the menu is shown, and each time it opens.
    void menuNeedsUpdate();
    void menuWillOpen();
    // The action of an item.
    void itemChosen(MenuItem item);
    // A layout of the layout submenu: assigned to the active window's monitor as --layout does.
    void layoutChosen(const std::string& name);
    // The layout submenu as it is now: the active window's monitor's layout checked.
    void updateLayoutMenu();

    void openPreferences();
    // The one layout manager window, raised when it is open already; the preferences at their
    // layouts where there is no layout manager.
    void openLayouts();
    void openAbout();
    void openHelp();

    AppWindow* preferenceWindowController() const { return m_preferenceWindowController.get(); }
    AppWindow* aboutWindowController() const { return m_aboutWindowController.get(); }
    AppWindow* helpWindowController() const { return m_helpWindowController.get(); }
    AppWindow* layoutManagerWindow() const { return m_layoutManagerWindow.get(); }

    // Binds the key of every target but unknown, in declaration order, to applyPlacement with
    // that target, or to tileAllWindows for tileAll; then the keys of the window actions.
    void bindShortcuts();
    // Unbinds the same keys in the same order.
    void unbindShortcuts();

private:
    WindowManager& m_windowManager;
    ShortcutManager& m_shortcutManager;
    SettingsStore& m_defaults;
    ShortcutBinder& m_shortcutBinder;
    std::optional<MenuDependencies> m_menu;
    std::optional<NotificationCenter::ObserverId> m_authorizationObserver;
    std::unique_ptr<AppWindow> m_preferenceWindowController;
    std::unique_ptr<AppWindow> m_aboutWindowController;
    std::unique_ptr<AppWindow> m_helpWindowController;
    std::unique_ptr<AppWindow> m_layoutManagerWindow;

    void showShortcut(MenuItem item, std::string_view key);
    void presentWindowController(std::string_view identifier, std::unique_ptr<AppWindow>& field);
    void runService(const std::function<void()>& service, const char* what);
};
