// BackendChoice: which backend moves windows in this session, and why (for the trace). A
// Wayland session uses its compositor's own backend where Paneforge has one (KWin), never
// Xwayland's X display; an X11 session uses X11; anything else gets the guide. Decides from
// facts; the bus is asked only when the answer depends on it.
#pragma once

#include "logic/app/WindowControlCheck.h"

#include <functional>
#include <string>

enum class Backend {
    x11,
    kwin,
    gnome,
    // No backend can move windows here: the guide explains the ways that work.
    guide,
};

struct BackendDecision {
    Backend backend = Backend::guide;
    std::string reason;
};

namespace BackendChoice {

// kwinOnSessionBus, gnomeShellOnSessionBus: whether org.kde.KWin, org.gnome.Shell has an owner
// on the session bus; asked in Wayland sessions only, GNOME's only when KWin is not there.
BackendDecision decide(const WindowControlCheck::Environment& environment,
                       const std::function<bool()>& kwinOnSessionBus,
                       const std::function<bool()>& gnomeShellOnSessionBus = {});

// "X11", "KWin", "GNOME Shell", "guide": for the trace.
std::string name(Backend backend);

} // namespace BackendChoice
