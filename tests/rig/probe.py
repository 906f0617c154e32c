#!/usr/bin/python3
# Readiness of a window manager on the test desktop: maps a small window and waits until the
# manager has framed it (listed in _NET_CLIENT_LIST, _NET_FRAME_EXTENTS set, viewable), then,
# when asked, until a compositor owns _NET_WM_CM_S<screen>. The window is destroyed and its
# removal from the client list awaited, so the desktop is empty again when this exits.
# Usage: probe.py [--compositor] [--timeout SECONDS]     exit 0 ready, 1 not within the time
import sys
import time

from Xlib import X, display, Xatom


def main():
    want_compositor = "--compositor" in sys.argv
    timeout = float(sys.argv[sys.argv.index("--timeout") + 1]) if "--timeout" in sys.argv else 30
    deadline = time.monotonic() + timeout
    d = display.Display()
    screen = d.screen()
    root = screen.root
    atom = d.intern_atom
    client_list, extents = atom("_NET_CLIENT_LIST"), atom("_NET_FRAME_EXTENTS")

    def listed(window):
        prop = root.get_full_property(client_list, Xatom.WINDOW)
        return prop is not None and window.id in prop.value

    def wait(condition, what):
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        sys.exit("probe.py: " + what)

    window = root.create_window(10, 10, 120, 80, 0, X.CopyFromParent, X.InputOutput,
                                X.CopyFromParent, background_pixel=screen.white_pixel)
    window.set_wm_name("paneforge-rig-probe")
    window.set_wm_class("paneforge-rig-probe", "PaneforgeRigProbe")
    window.map()
    d.sync()
    wait(lambda: listed(window), "the window manager never listed a new window")
    wait(lambda: window.get_full_property(extents, X.AnyPropertyType) is not None,
         "the window manager never set the frame extents of a new window")
    wait(lambda: window.get_attributes().map_state == X.IsViewable,
         "the window manager never showed a new window")
    if want_compositor:
        selection = atom("_NET_WM_CM_S%d" % d.get_default_screen())
        wait(lambda: d.get_selection_owner(selection) != X.NONE, "no compositor appeared")
    window.destroy()
    d.sync()
    wait(lambda: not listed(window), "the window manager kept a destroyed window listed")


if __name__ == "__main__":
    main()
