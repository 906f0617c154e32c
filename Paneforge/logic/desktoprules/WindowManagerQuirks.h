// WindowManagerQuirks: what sets the desktops' window managers apart where it concerns
// Paneforge, declared once as data. A manager is known by the name on its EWMH check window
// (_NET_SUPPORTING_WM_CHECK's _NET_WM_NAME).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where a desktop keeps one of its settings.
struct DesktopSetting {
    enum class Store {
        none,
        // GSettings: where = schema, key = key (`gsettings get SCHEMA KEY`).
        gsettings,
        // Xfconf: where = channel, key = property (`xfconf-query -c CHANNEL -p PROPERTY`).
        xfconf,
        // KConfig: where = file under $XDG_CONFIG_HOME, key = "Group/Key".
        kconfig,
    };
    Store store = Store::none;
    std::string_view where;
    std::string_view key;
    // Its value when the desktop's settings do not set it.
    bool onByDefault = false;
};

struct WindowManagerQuirks {
    std::string_view checkName;
    // The desktop it belongs to, as users know it.
    std::string_view desktop;
    // Its own tiling when a window is dragged against a screen edge: with it on, a drop there
    // is snapped twice (by the manager while dragging, then by Paneforge).
    DesktopSetting dragTiling;
    // How long a window must stay quiet before a request that has not (yet) landed exactly
    // counts as done; 0 leaves Paneforge's own. mutter and muffin apply a new size first and the
    // position a moment later; a next request sent in between is lost.
    int settleMilliseconds = 0;
    // It ignores requests for a window it has tiled itself, and says so by no state: KWin tiles a
    // window dropped with Shift held into its own tiles (hard-coded in KWin 5.27 and 6, no setting
    // turns it off), and its quick tiling at the edges; only maximizing the window ends that.
    bool ignoresRequestsWhileTiled = false;
};

namespace WindowManagerQuirksTable {

// The quirks of the manager with this check-window name; none for a manager not in the table
// (openbox, icewm and the like: no tiling of their own).
const WindowManagerQuirks* find(std::string_view checkName);

// Reads a boolean desktop setting and hands it over when it is read (perhaps at once); none
// when it cannot be read.
using SettingRead = std::function<void(std::optional<bool>)>;
using SettingReader = std::function<void(const DesktopSetting&, SettingRead)>;
using DesktopFound = std::function<void(std::optional<std::string>)>;

// The desktop whose own drag tiling is on and would snap a dropped window a second time; none
// when the manager has no such tiling or it is off. At once when there is nothing to read,
// else when the reader answers.
void doubleSnappingDesktop(std::string_view checkName, const SettingReader& read,
                           DesktopFound done);

} // namespace WindowManagerQuirksTable
