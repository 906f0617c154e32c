// StatusMenuController: the shortcut bindings of the menu's set-up and tear-down, and the menu.
#include "logic/app/StatusMenuController.h"

#include "logic/app/ApplicationState.h"
#include "logic/app/LayoutCommands.h"
#include "logic/app/Localizer.h"
#include "logic/placement/WindowManager.h"
#include "logic/ports/OnboardingWindows.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/shortcuts/KeyEquivalentText.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/support/TraceLog.h"

#include <cassert>

StatusMenuController::StatusMenuController(Dependencies dependencies)
    : m_windowManager(dependencies.windowManager)
    , m_shortcutManager(dependencies.shortcutManager)
    , m_defaults(dependencies.defaults)
    , m_shortcutBinder(dependencies.shortcutBinder) {}

StatusMenuController::StatusMenuController(Dependencies dependencies, MenuDependencies menu)
    : StatusMenuController(dependencies) {
    m_menu.emplace(menu);
}

StatusMenuController::~StatusMenuController() {
    if (m_menu && m_authorizationObserver)
        m_menu->notifications.removeObserver(*m_authorizationObserver);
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
    for (const WindowActions::Entry& entry : WindowActions::kAll) {
        const WindowAction action = entry.action;
        m_shortcutBinder.bind(SettingsKeys::shortcutKey(action).name,
                              [this, action] { m_windowManager.applyAction(action); });
    }
}

void StatusMenuController::unbindShortcuts() {
    for (WindowTargetPosition target : TargetPositions::all()) {
        if (target == WindowTargetPosition::unknown)
            continue;
        m_shortcutBinder.unbind(SettingsKeys::shortcutKey(target).name);
    }
    for (const WindowActions::Entry& entry : WindowActions::kAll)
        m_shortcutBinder.unbind(SettingsKeys::shortcutKey(entry.action).name);
}

namespace {
// The toolkit's number for the first status item's place; trays on Linux ignore it, but the
// setting is kept so the stored settings mean the same everywhere.
constexpr std::int64_t kPreferredStatusItemPosition = 300;
} // namespace

void StatusMenuController::awakeFromNib() {
    assert(m_menu);
    // Not flushed on purpose: it reaches the disk with the next flush.
    m_defaults.setInteger(SettingsKeys::statusItemPreferredPosition, kPreferredStatusItemPosition);
    m_menu->view.createStatusItem("statusIcon");
    localizeMenu();
    m_shortcutManager.registerDefaultShortcuts();
    updateKeyEquivalents();
    bindShortcuts();
    setPlacementItemsEnabled(m_menu->state.accessibilityGranted);
    updateLayoutMenu();
    m_authorizationObserver = m_menu->notifications.observe(
        NotificationCenter::kAuthorizedNotification, [this] { updateMenuStatus(); });
}

void StatusMenuController::localizeMenu() {
    for (const MenuItemEntry& entry : MenuItems::kAll) {
        m_menu->view.setTitle(entry.item, m_menu->localizer.text(entry.titleKey));
        if (!entry.image.empty())
            m_menu->view.setImage(entry.item, std::string(entry.image));
    }
}

void StatusMenuController::updateKeyEquivalent(MenuItem item, WindowTargetPosition target) {
    showShortcut(item, SettingsKeys::shortcutKey(target).name);
}

void StatusMenuController::updateKeyEquivalent(MenuItem item, WindowAction action) {
    showShortcut(item, SettingsKeys::shortcutKey(action).name);
}

void StatusMenuController::showShortcut(MenuItem item, std::string_view key) {
    auto data = m_defaults.dataForKey(key);
    if (!data)
        return;
    // An empty value is a shortcut the user cleared: the item shows none, as the key has none.
    if (data->empty()) {
        m_menu->view.setKeyEquivalent(item, "", 0);
        return;
    }
    auto shortcut = Shortcut::fromArchive(*data);
    if (!shortcut) {
        m_menu->trace.write("menu: the stored shortcut of " + std::string(key) +
                            " is unreadable; its key equivalent stays");
        return;
    }
    const std::string text = keyEquivalentText(*shortcut, m_menu->keyboardLayout).value_or("");
    m_menu->view.setKeyEquivalent(item, text, shortcut->modifierFlags());
}

void StatusMenuController::updateKeyEquivalents() {
    for (std::size_t i = 0; i < MenuItems::kWindowItemCount; ++i) {
        const MenuItemEntry& entry = MenuItems::kAll[i];
        if (entry.target)
            updateKeyEquivalent(entry.item, *entry.target);
        else if (entry.action)
            updateKeyEquivalent(entry.item, *entry.action);
    }
}

void StatusMenuController::setPlacementItemsEnabled(bool enabled) {
    for (std::size_t i = 0; i < MenuItems::kWindowItemCount; ++i)
        m_menu->view.setEnabled(MenuItems::kAll[i].item, enabled);
    // Snapping back moves windows too.
    m_menu->view.setEnabled(MenuItem::snapBack, enabled);
}

void StatusMenuController::updateLayoutMenu() {
    const std::vector<LayoutChoice> choices =
        m_menu->layouts ? m_menu->layouts->choicesForActiveMonitor() : std::vector<LayoutChoice>{};
    m_menu->view.setLayoutChoices(choices);
    // Without an active window there is no monitor to give a layout to.
    m_menu->view.setEnabled(MenuItem::layout, !choices.empty());
}

void StatusMenuController::layoutChosen(const std::string& name) {
    assert(m_menu);
    if (!m_menu->layouts) {
        m_menu->trace.write("menu: layouts are not wired in this build");
        return;
    }
    const LayoutCommands::Answer answer = m_menu->layouts->assign(name);
    if (answer.failure)
        m_menu->trace.write("menu: the layout " + name + " is not assigned: " + *answer.failure);
    else
        m_menu->trace.write("menu: the layout " + name + " is assigned");
    updateLayoutMenu();
}

void StatusMenuController::updateMenuStatus() {
    setPlacementItemsEnabled(m_menu->state.accessibilityGranted);
}

void StatusMenuController::menuNeedsUpdate() {
    setPlacementItemsEnabled(m_menu->state.accessibilityGranted);
    updateLayoutMenu();
}

void StatusMenuController::menuWillOpen() {
    updateKeyEquivalents();
}

void StatusMenuController::itemChosen(MenuItem item) {
    for (const MenuItemEntry& entry : MenuItems::kAll) {
        if (entry.item != item)
            continue;
        if (entry.action) {
            m_windowManager.applyAction(*entry.action);
            return;
        }
        if (!entry.target)
            continue;
        if (*entry.target == WindowTargetPosition::tileAll)
            m_windowManager.tileAllWindows();
        else
            m_windowManager.applyPlacement(*entry.target);
        return;
    }
    switch (item) {
    case MenuItem::snapBack:
        m_windowManager.snapWindowsBackIntoZones();
        break;
    case MenuItem::editLayouts:
        openLayouts();
        break;
    case MenuItem::preferences:
        openPreferences();
        break;
    case MenuItem::moreTools:
        runService(m_menu->openMoreTools, "the tools page");
        break;
    case MenuItem::checkUpdate:
        runService(m_menu->checkUpdates, "the update check");
        break;
    case MenuItem::about:
        openAbout();
        break;
    case MenuItem::help:
        openHelp();
        break;
    case MenuItem::quit:
        runService(m_menu->quit, "quit");
        break;
    default:
        break;
    }
}

void StatusMenuController::openPreferences() {
    presentWindowController("PreferenceWindowController", m_preferenceWindowController);
}

void StatusMenuController::openLayouts() {
    // Kept while Paneforge runs: the menu, the command line and the preferences all raise the
    // same window, with what the user had selected in it.
    if (!m_layoutManagerWindow)
        m_layoutManagerWindow = m_menu->storyboard.instantiate("LayoutManagerWindow");
    if (m_layoutManagerWindow) {
        m_layoutManagerWindow->present();
        return;
    }
    m_menu->trace.write("menu: no layout manager; the preferences open at their layouts");
    // One preferences window at a time, whichever way it was opened.
    presentWindowController("PreferenceWindowController.Layouts", m_preferenceWindowController);
}

void StatusMenuController::openAbout() {
    presentWindowController("AboutWindowController", m_aboutWindowController);
}

void StatusMenuController::openHelp() {
    m_helpWindowController = m_menu->onboardingWindows.makeIntroduction();
    m_helpWindowController->present();
}

void StatusMenuController::presentWindowController(std::string_view identifier,
                                                   std::unique_ptr<AppWindow>& field) {
    // The previous window of the kind goes first, so only the new one is on screen.
    field.reset();
    field = m_menu->storyboard.instantiate(identifier);
    if (!field) {
        m_menu->trace.write("menu: no window for " + std::string(identifier));
        return;
    }
    field->present();
}

void StatusMenuController::runService(const std::function<void()>& service, const char* what) {
    if (service)
        service();
    else
        m_menu->trace.write(std::string("menu: ") + what + " is not wired in this build");
}
