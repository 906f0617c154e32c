// StatusMenuView: the tray icon and its menu as the status menu controller drives them, and the
// one table of the menu's items. The Qt tray implements it; it decides nothing itself.
#pragma once

#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowTargetPosition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class MenuItem {
    top,
    left,
    right,
    bottom,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    left1_3,
    middle1_3,
    right1_3,
    center,
    fullScreen,
    tileAllWindows,
    restore,
    nextScreen,
    previousScreen,
    layout,
    snapBack,
    editLayouts,
    preferences,
    moreTools,
    checkUpdate,
    about,
    help,
    quit,
};

struct MenuItemEntry {
    MenuItem item;
    std::string_view titleKey;
    // Image name for placement items; empty for commands, which have none.
    std::string_view image;
    // The placement an item applies; none for the others.
    std::optional<WindowTargetPosition> target;
    // The action a window item other than a placement runs; none for the others.
    std::optional<WindowAction> action = std::nullopt;
};

// One radio item of the layout submenu.
struct LayoutChoice {
    std::string name;
    bool checked = false;
    bool operator==(const LayoutChoice&) const = default;
};

namespace MenuItems {

using W = WindowTargetPosition;
using A = WindowAction;
// In the order of the controller's item references: the fourteen placement items first, then
// the three window actions; together they are the window items, which act on the current window.
inline constexpr std::array<MenuItemEntry, 26> kAll{{
    {MenuItem::top, "Position.Top", "menu_top", W::top},
    {MenuItem::left, "Position.Left", "menu_left", W::left},
    {MenuItem::right, "Position.Right", "menu_right", W::right},
    {MenuItem::bottom, "Position.Bottom", "menu_bottom", W::bottom},
    {MenuItem::topLeft, "Position.TopLeft", "menu_topLeft", W::topLeft},
    {MenuItem::topRight, "Position.TopRight", "menu_topRight", W::topRight},
    {MenuItem::bottomLeft, "Position.BottomLeft", "menu_bottomLeft", W::bottomLeft},
    {MenuItem::bottomRight, "Position.BottomRight", "menu_bottomRight", W::bottomRight},
    {MenuItem::left1_3, "Position.Left1_3", "menu_left1_3", W::left1_3},
    {MenuItem::middle1_3, "Position.Middle1_3", "menu_middle1_3", W::middle1_3},
    {MenuItem::right1_3, "Position.Right1_3", "menu_right1_3", W::right1_3},
    {MenuItem::center, "Position.Center", "menu_center", W::center},
    {MenuItem::fullScreen, "Position.FullScreen", "menu_fullScreen", W::fullScreen},
    {MenuItem::tileAllWindows, "Position.TileAll", "menu_tileAll", W::tileAll},
    {MenuItem::restore, "Action.Restore", "menu_restore", std::nullopt, A::restore},
    {MenuItem::nextScreen, "Action.NextScreen", "menu_nextScreen", std::nullopt, A::nextScreen},
    {MenuItem::previousScreen, "Action.PreviousScreen", "menu_previousScreen", std::nullopt,
     A::previousScreen},
    // The submenu of the layouts for the active window's monitor, then the zone commands.
    {MenuItem::layout, "Menu.Layout", "", std::nullopt},
    {MenuItem::snapBack, "Menu.SnapBack", "", std::nullopt},
    {MenuItem::editLayouts, "Menu.EditLayouts", "", std::nullopt},
    {MenuItem::preferences, "Menu.Preferences", "", std::nullopt},
    {MenuItem::moreTools, "Menu.MoreTools", "", std::nullopt},
    {MenuItem::checkUpdate, "Menu.CheckUpdate", "", std::nullopt},
    {MenuItem::about, "Menu.About", "", std::nullopt},
    {MenuItem::help, "Menu.Help", "", std::nullopt},
    {MenuItem::quit, "Menu.Quit", "", std::nullopt},
}};
inline constexpr std::size_t kPlacementCount = 14;
inline constexpr std::size_t kWindowItemCount = kPlacementCount + WindowActions::kAll.size();

} // namespace MenuItems

class StatusMenuView {
public:
    virtual ~StatusMenuView() = default;
    // Creates the tray icon with the menu; imageName names its icon.
    virtual void createStatusItem(const std::string& imageName) = 0;
    virtual void setTitle(MenuItem item, const std::string& title) = 0;
    virtual void setImage(MenuItem item, const std::string& imageName) = 0;
    // text: the key's character as keyEquivalentText gives it (UTF-8, arrows as U+F700...), or
    // empty for none; modifierFlags: the shortcut's flags, shown as they are.
    virtual void setKeyEquivalent(MenuItem item, const std::string& text,
                                  std::uint32_t modifierFlags) = 0;
    virtual void setEnabled(MenuItem item, bool enabled) = 0;
    // The radio items of MenuItem::layout's submenu, in list order; choosing one reports its
    // name. Empty while no monitor can be told (the submenu is disabled then).
    virtual void setLayoutChoices(const std::vector<LayoutChoice>& choices) = 0;
};
