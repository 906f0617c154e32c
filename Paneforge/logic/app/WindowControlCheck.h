// WindowControlCheck: whether Paneforge can control other programs' windows on this desktop:
// an X11 display with an EWMH window manager, in a session that is not Wayland. Decides from
// facts gathered elsewhere; probes nothing itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct DesktopFacts {
    bool x11Display = false;
    // A window manager answers _NET_SUPPORTING_WM_CHECK.
    bool ewmhWindowManager = false;
    bool waylandSession = false;
};

namespace WindowControlCheck {

using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// XDG_SESSION_TYPE=wayland, or a WAYLAND_DISPLAY set by the compositor: X11 clients there run
// under Xwayland and cannot see or move the desktop's native windows.
bool isWaylandSession(const Environment& environment);

bool canControlWindows(const DesktopFacts& facts);

} // namespace WindowControlCheck
