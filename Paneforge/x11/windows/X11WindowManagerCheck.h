// X11WindowManagerCheck: whether an EWMH window manager runs on the display: the root's
// _NET_SUPPORTING_WM_CHECK names a window whose own property names itself (EWMH 1.5,
// "_NET_SUPPORTING_WM_CHECK"). Reads two properties; changes nothing.
#pragma once

class X11Connection;

namespace X11WindowManagerCheck {

bool hasEwmhWindowManager(X11Connection& connection);

} // namespace X11WindowManagerCheck
