// BackendChoice: the session type first, then what runs in it.
#include "logic/app/BackendChoice.h"

namespace BackendChoice {

BackendDecision decide(const WindowControlCheck::Environment& environment,
                       const std::function<bool()>& kwinOnSessionBus) {
    if (WindowControlCheck::isWaylandSession(environment)) {
        if (kwinOnSessionBus())
            return {Backend::kwin, "Wayland session with org.kde.KWin on the session bus"};
        return {Backend::guide,
                "Wayland session without org.kde.KWin on the session bus; Xwayland's display "
                "cannot move the desktop's windows"};
    }
    const auto display = environment("DISPLAY");
    if (display && !display->empty())
        return {Backend::x11, "X11 session on display " + *display};
    // Without any display the X11 backend prints its one fatal line, as it always did.
    return {Backend::x11, "no Wayland session and no DISPLAY"};
}

} // namespace BackendChoice
