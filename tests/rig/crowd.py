#!/usr/bin/python3
"""A real X client with many top-level windows, for benchmarks and fault runs.

Usage: crowd.py COUNT [--churn [--cycles N]] [--title-storm RATE]
  COUNT windows are created, spread over the whole root, and mapped; the line "ready" is printed
  when all are mapped. With --churn the client keeps destroying a random window and creating a
  new one (each a real map/unmap the window manager manages) until it is killed, or until N
  windows were replaced (then it prints "churned N" and exits). With
  --title-storm RATE the first window's WM_NAME and _NET_WM_NAME change RATE times a second.
"""
import argparse
import random
import sys
import time

from Xlib import X, Xatom, display as xdisplay


def make_window(d, root, width, height, number):
    x = random.randrange(0, max(1, width - 220))
    y = random.randrange(0, max(1, height - 160))
    window = root.create_window(x, y, 200, 140, 0, X.CopyFromParent, X.InputOutput,
                                X.CopyFromParent, background_pixel=d.screen().white_pixel,
                                event_mask=X.StructureNotifyMask)
    window.set_wm_name("crowd %d" % number)
    window.set_wm_class("crowd%d" % number, "Crowd")
    window.map()
    return window


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("count", type=int)
    parser.add_argument("--churn", action="store_true")
    parser.add_argument("--cycles", type=int, default=0)
    parser.add_argument("--title-storm", type=int, default=0)
    args = parser.parse_args()
    random.seed(7)
    d = xdisplay.Display()
    root = d.screen().root
    geometry = root.get_geometry()
    windows = [make_window(d, root, geometry.width, geometry.height, n) for n in range(args.count)]
    d.sync()
    print("ready", flush=True)
    created = args.count
    net_wm_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    interval = 1.0 / args.title_storm if args.title_storm else 0.0
    next_title = time.monotonic()
    serial = 0
    while True:
        if args.churn and windows:
            victim = windows.pop(random.randrange(len(windows)))
            victim.destroy()
            windows.append(make_window(d, root, geometry.width, geometry.height, created))
            created += 1
            d.flush()
            if args.cycles and created - args.count >= args.cycles:
                d.sync()
                print("churned %d" % args.cycles, flush=True)
                return
            time.sleep(0.002)
        elif args.title_storm and windows:
            now = time.monotonic()
            if now < next_title:
                time.sleep(min(next_title - now, 0.001))
                continue
            next_title += interval
            serial += 1
            text = "storm %d" % serial
            windows[0].set_wm_name(text)
            windows[0].change_property(net_wm_name, utf8, 8, text.encode())
            if serial % 100 == 0:
                d.flush()
        else:
            d.flush()
            time.sleep(3600)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
