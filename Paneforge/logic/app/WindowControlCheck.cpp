// WindowControlCheck: all three facts must hold.
#include "logic/app/WindowControlCheck.h"

#include <algorithm>
#include <cctype>

namespace WindowControlCheck {

bool isWaylandSession(const Environment& environment) {
    if (auto type = environment("XDG_SESSION_TYPE")) {
        std::string lower = *type;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "wayland")
            return true;
        if (lower == "x11")
            return false;
    }
    auto display = environment("WAYLAND_DISPLAY");
    return display && !display->empty();
}

bool canControlWindows(const DesktopFacts& facts) {
    return facts.x11Display && facts.ewmhWindowManager && !facts.waylandSession;
}

} // namespace WindowControlCheck
