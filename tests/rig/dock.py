#!/usr/bin/python3
# A panel for Paneforge's test desktop: a dock window along one edge of one monitor that reserves
# its space with _NET_WM_STRUT_PARTIAL, like a real panel. Prints its window id when mapped.
# Usage: dock.py MONITOR_X MONITOR_Y MONITOR_WIDTH MONITOR_HEIGHT EDGE SIZE
#   EDGE is left, right, top or bottom; coordinates are X root coordinates.
import sys

from Xlib import X, display, Xatom


def main():
    mx, my, mw, mh = (int(v) for v in sys.argv[1:5])
    edge, size = sys.argv[5], int(sys.argv[6])
    d = display.Display()
    root = d.screen().root
    geometry = root.get_geometry()
    root_width, root_height = geometry.width, geometry.height

    if edge == "top":
        x, y, w, h = mx, my, mw, size
        strut = [0, 0, my + size, 0, 0, 0, 0, 0, mx, mx + mw - 1, 0, 0]
    elif edge == "bottom":
        x, y, w, h = mx, my + mh - size, mw, size
        strut = [0, 0, 0, root_height - (my + mh) + size, 0, 0, 0, 0, 0, 0, mx, mx + mw - 1]
    elif edge == "left":
        x, y, w, h = mx, my, size, mh
        strut = [mx + size, 0, 0, 0, my, my + mh - 1, 0, 0, 0, 0, 0, 0]
    elif edge == "right":
        x, y, w, h = mx + mw - size, my, size, mh
        strut = [0, root_width - (mx + mw) + size, 0, 0, 0, 0, my, my + mh - 1, 0, 0, 0, 0]
    else:
        sys.exit("dock.py: edge must be left, right, top or bottom")

    window = root.create_window(x, y, w, h, 0, X.CopyFromParent, X.InputOutput, X.CopyFromParent,
                                background_pixel=d.screen().black_pixel,
                                event_mask=X.StructureNotifyMask)
    atom = d.intern_atom
    window.set_wm_name("paneforge-test-dock")
    window.set_wm_class("paneforge-test-dock", "PaneforgeTestDock")
    window.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                           [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    window.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32, strut)
    window.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, strut[:4])
    window.map()
    d.sync()
    print(hex(window.id), flush=True)
    while True:
        d.next_event()


if __name__ == "__main__":
    main()
