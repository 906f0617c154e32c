#!/usr/bin/python3
# A plain client window with size hints (WM_NORMAL_HINTS), for placement tests that need a
# known minimum size or resize increments. It honours whatever size it is configured to, like
# any client, and prints its window id once mapped.
# Usage: hinted.py NAME WIDTHxHEIGHT+X+Y [--min WxH] [--increment WxH] [--base WxH]
#                  [--focus no]
#   --focus no: _NET_WM_USER_TIME 0, "do not focus me when mapped" (EWMH), as a program started
#   in the background asks; window managers then leave the focus where it is.
import sys

from Xlib import X, Xatom, Xutil, display


def pair(text):
    width, height = text.split("x")
    return int(width), int(height)


def main():
    name, geometry = sys.argv[1], sys.argv[2]
    options = dict(zip(sys.argv[3::2], sys.argv[4::2]))
    size, _, position = geometry.partition("+")
    width, height = pair(size)
    x, y = (int(v) for v in position.split("+"))
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(x, y, width, height, 0, X.CopyFromParent,
                                       X.InputOutput, X.CopyFromParent,
                                       background_pixel=screen.white_pixel,
                                       event_mask=X.StructureNotifyMask)
    hints = {"flags": Xutil.USPosition | Xutil.USSize, "x": x, "y": y,
             "width": width, "height": height}
    if "--min" in options:
        hints["flags"] |= Xutil.PMinSize
        hints["min_width"], hints["min_height"] = pair(options["--min"])
    if "--increment" in options:
        hints["flags"] |= Xutil.PResizeInc
        hints["width_inc"], hints["height_inc"] = pair(options["--increment"])
    if "--base" in options:
        hints["flags"] |= Xutil.PBaseSize
        hints["base_width"], hints["base_height"] = pair(options["--base"])
    window.set_wm_normal_hints(hints)
    window.set_wm_name(name)
    window.set_wm_class(name, "PaneforgeHinted")
    if options.get("--focus") == "no":
        window.change_property(d.intern_atom("_NET_WM_USER_TIME"), Xatom.CARDINAL, 32, [0])
    window.map()
    d.sync()
    print(hex(window.id), flush=True)
    while True:
        d.next_event()


if __name__ == "__main__":
    main()
