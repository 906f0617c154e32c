// BackendChoice: the session type first, then what runs in it.
#include "logic/app/BackendChoice.h"

namespace BackendChoice {

BackendDecision decide(const WindowControlCheck::Environment& environment,
                       const std::function<bool()>& kwinOnSessionBus,
                       const std::function<bool()>& gnomeShellOnSessionBus) {
    if (WindowControlCheck::isWaylandSession(environment)) {
        if (kwinOnSessionBus())
            return {Backend::kwin, "Wayland session with org.kde.KWin on the session bus"};
        if (gnomeShellOnSessionBus && gnomeShellOnSessionBus())
            return {Backend::gnome, "Wayland session with org.gnome.Shell on the session bus"};
        return {Backend::guide,
                "Wayland session with neither org.kde.KWin nor org.gnome.Shell on the session "
                "bus; Xwayland's display cannot move the desktop's windows"};
    }
    const auto display = environment("DISPLAY");
    if (display && !display->empty())
        return {Backend::x11, "X11 session on display " + *display};
    // Without any display the X11 backend prints its one fatal line, as it always did.
    return {Backend::x11, "no Wayland session and no DISPLAY"};
}

std::string name(Backend backend) {
    switch (backend) {
    case Backend::x11:
        return "X11";
    case Backend::kwin:
        return "KWin";
    case Backend::gnome:
        return "GNOME Shell";
    case Backend::guide:
        return "guide";
    }
    return "guide";
}

} // namespace BackendChoice
