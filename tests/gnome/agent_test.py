#!/usr/bin/python3
"""Paneforge's GNOME Shell agent on a real headless GNOME Shell (the GNOME rig), with this test
standing at Paneforge's end of the bridge: frames of native Wayland and Xwayland windows (also
from maximized and full-screen states), several frames at once as tile-all sends them, the
keybindings pressed on a virtual keyboard, a title-bar drag with a virtual pointer (move events,
the zone table, the preview, mutter's edge tiling off and back; the zones drawn with their
numbers, Shift and Ctrl reported during the drag), the top-bar menu, and the agent
finding Paneforge again after Paneforge or the shell restarts. What the agent refuses: frames,
previews and zone tables out of range, keys without Ctrl, Alt or Super, a menu beyond its size,
and any owner of Paneforge's bus name that does not run the program the extension recorded
(here a copy of this interpreter, the stand-in's).

  agent_test.py EXTENSION_FOLDER     (the assembled legacy form, paneforge@brightfen.com)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from gnome_session import HERE, STAND_IN, BridgePeer, Rig, wait_for, wait_for_the_shell_to_begin_a_move

WORK_AREA = dict(x=0, y=32, width=1920, height=1048)


def rect(x, y, w, h):
    return dict(x=x, y=y, width=w, height=h)


# The thirteen regions of the rig's 1920x1048 work area at y 32 (edges rounded as Paneforge
# rounds them): the agent must give each window exactly the frame it is sent.
REGIONS = {
    "fullScreen": rect(0, 32, 1920, 1048),
    "topLeft": rect(0, 32, 960, 524),
    "bottomLeft": rect(0, 556, 960, 524),
    "left": rect(0, 32, 960, 1048),
    "left1_3": rect(0, 32, 634, 1048),
    "center": rect(480, 294, 960, 524),
    "top": rect(0, 32, 1920, 524),
    "bottom": rect(0, 556, 1920, 524),
    "topRight": rect(960, 32, 960, 524),
    "bottomRight": rect(960, 556, 960, 524),
    "right": rect(960, 32, 960, 1048),
    "right1_3": rect(1267, 32, 634, 1048),
    "middle1_3": rect(634, 32, 633, 1048),
}

# Rectangles the protocol does not allow (integers, x and y within ±2^24, sizes from 0 to 2^24).
# Clutter would take a negative size for "natural size".
BAD_RECTS = [
    ("negative width", dict(x=0, y=32, width=-100, height=400)),
    ("negative height", dict(x=0, y=32, width=400, height=-1)),
    ("fraction", dict(x=0.5, y=32, width=400, height=400)),
    ("x beyond 2^24", dict(x=2 ** 24 + 1, y=32, width=400, height=400)),
    ("width beyond 2^24", dict(x=0, y=32, width=2 ** 24 + 1, height=400)),
    ("text", dict(x="0", y=32, width=400, height=400)),
    ("no height", dict(x=0, y=32, width=400)),
    ("none", None),
]
PREVIEW_SHOWN = ("Main.uiGroup.get_children().filter(a => a.visible && a.style && "
                 "a.style.includes('133, 196, 255')).map(a => [a.x, a.y, a.width, a.height])")


class AgentTest:
    def __init__(self, extension):
        self.rig = Rig(extensions=[extension])
        self.peer = BridgePeer(self.rig)
        self.request = 0
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message, flush=True)

    def window_id(self, title):
        window = self.rig.wait_for_window(title)
        return str(window["id"])

    def set_frame(self, window_id, frame):
        self.request += 1
        after = len(self.peer.events)
        self.peer.send("setFrame", request=self.request, id=window_id, frame=frame)
        return self.peer.wait_event("frameSet", after=after,
                                    where=lambda e, r=self.request: e["request"] == r)

    def pointer_to(self, x, y):
        self.rig.eval("rig.pointerTo(%d, %d)" % (x, y))
        wait_for(lambda: self.rig.eval("global.get_pointer().slice(0, 2)") == [x, y], 10,
                 "the pointer at %d, %d" % (x, y))

    def frame_in_shell(self, title):
        f = self.rig.eval("rig.window(%s)" % json.dumps(title))["frame"]
        return rect(*f)

    # ---- cases ----------------------------------------------------------------------------

    def connects_and_reports_the_desktop(self):
        self.peer.wait_connected()
        hello = self.peer.hellos[0]
        self.check(hello["agent"] == "gnome" and hello["protocol"] == 1, "hello: %s" % hello)
        snapshot = self.peer.wait_event("snapshot")
        where = [dict(name=s["name"], frame=s["frame"], workArea=s["workArea"])
                 for s in snapshot["screens"]]
        self.check(where == [dict(name="monitor-0", frame=rect(0, 0, 1920, 1080),
                                  workArea=WORK_AREA)],
                   "screens with the top bar left out: %s" % snapshot["screens"])
        # Who the monitor is comes from mutter's display configuration, in the snapshot or in a
        # screensChanged once mutter answered.
        named = self.peer.wait_event(
            "screensChanged" if not snapshot["screens"][0].get("connector") else "snapshot",
            where=lambda e: bool(e["screens"][0].get("connector")))["screens"][0]
        index = self.rig.eval(
            "(global.backend.get_monitor_manager ? global.backend.get_monitor_manager()"
            " : Meta.MonitorManager.get()).get_monitor_for_connector(%s)"
            % json.dumps(named["connector"]))
        self.check(index == 0 and all(isinstance(named.get(k), str) for k in
                                      ("make", "model", "serial")),
                   "the monitor named as mutter names it: %s (index %s)" % (named, index))
        self.check(self.peer.refused_callers == [], "only the shell called: %s" % self.peer.refused_callers)
        self.check(self.rig.eval('new Gio.Settings({schema_id: "org.gnome.mutter"}).get_boolean("edge-tiling")')
                   is False, "mutter's edge tiling is off while Paneforge snaps")

    def windows_come_and_go(self):
        self.rig.spawn("wayland", "gtk3-demo")
        self.rig.spawn("x11", "xlogo")
        for title in ("Application Class", "xlogo"):
            added = self.peer.wait_event("windowAdded", where=lambda e, t=title: e["window"]["title"] == t)
            self.check(added["window"]["frame"]["width"] > 0, "%s added with a size" % title)
        # Only normal windows: not the shell's own or the helper's.
        titles = [e["window"]["title"] for e in self.peer.events if e["event"] == "windowAdded"]
        self.check(sorted(titles) == ["Application Class", "xlogo"], "normal windows only: %s" % titles)
        self.rig.spawn("x11", "xlogo", "-name", "short-lived", "-title", "short-lived")
        gone = self.window_id("short-lived")
        self.rig.eval('rig._metaWindow("short-lived").delete(global.get_current_time())')
        self.peer.wait_event("windowRemoved", where=lambda e: e["id"] == gone)

    def frames_are_exact(self):
        for title in ("Application Class", "xlogo"):
            window_id = self.window_id(title)
            for name, frame in REGIONS.items():
                done = self.set_frame(window_id, frame)
                self.check(done["ok"] and done["frame"] == frame,
                           "%s %s: reported %s" % (title, name, done.get("frame")))
                self.check(self.frame_in_shell(title) == frame,
                           "%s %s: shell has %s" % (title, name, self.frame_in_shell(title)))

    def frames_leave_maximized_and_full_screen(self):
        for title in ("Application Class", "xlogo"):
            window_id = self.window_id(title)
            for state in ("maximize", "fullscreen"):
                self.rig.eval("rig.%s(%s)" % (state, json.dumps(title)))
                whole = [0, 32, 1920, 1048] if state == "maximize" else [0, 0, 1920, 1080]
                wait_for(lambda: (lambda w: w["frame"] == whole and
                                  w["maximized" if state == "maximize" else "fullscreen"])(
                    self.rig.eval("rig.window(%s)" % json.dumps(title))), 20, state)
                done = self.set_frame(window_id, REGIONS["left"])
                window = self.rig.eval("rig.window(%s)" % json.dumps(title))
                self.check(done["frame"] == REGIONS["left"] and rect(*window["frame"]) == REGIONS["left"]
                           and not window["maximized"] and not window["fullscreen"],
                           "%s from %s: reported %s, shell has %s" % (title, state, done, window))

    def several_frames_at_once(self):
        # Tile-all sends every frame before any completes.
        ids = [self.window_id("Application Class"), self.window_id("xlogo")]
        frames = [REGIONS["left"], REGIONS["right"]]
        after = len(self.peer.events)
        first = self.request + 1
        for window_id, frame in zip(ids, frames):
            self.request += 1
            self.peer.send("setFrame", request=self.request, id=window_id, frame=frame)
        for offset, frame in enumerate(frames):
            done = self.peer.wait_event("frameSet", after=after,
                                        where=lambda e, r=first + offset: e["request"] == r)
            self.check(done["frame"] == frame, "tiled %s" % done)

    def unknown_window_fails(self):
        done = self.set_frame("no-such-window", REGIONS["left"])
        self.check(done["ok"] is False and done["frame"] is None, "unknown window: %s" % done)

    def rectangles_out_of_range_are_refused(self):
        window_id = self.window_id("xlogo")
        before = self.frame_in_shell("xlogo")
        for name, bad in BAD_RECTS:
            self.peer.send("showPreview", frame=bad)
            # Its frameSet also tells that the preview command before it has been carried out.
            done = self.set_frame(window_id, bad)
            self.check(done["ok"] is False and done["frame"] is None and done.get("error"),
                       "%s: frameSet %s" % (name, done))
            shown = self.rig.eval(PREVIEW_SHOWN)
            self.check(shown == [], "%s: preview shown at %s" % (name, shown))
            self.check(self.frame_in_shell("xlogo") == before,
                       "%s: xlogo moved to %s" % (name, self.frame_in_shell("xlogo")))

    def shortcuts_by_key(self):
        after = len(self.peer.events)
        self.peer.send("registerShortcuts", shortcuts=[
            dict(name="paneforge-left", text="Left Half", keys="Ctrl+Alt+Left"),
            dict(name="paneforge-left1_3", text="Left Third", keys="Ctrl+Alt+A"),
            dict(name="paneforge-tileAll", text="Tile All", keys="Ctrl+Alt+X"),
            dict(name="paneforge-center", text="Centre", keys=""),
            # The actions have no default key; one the user recorded is bound like the rest.
            dict(name="paneforge-restore", text="Restore", keys="Ctrl+Alt+Backspace"),
            # Keys without Ctrl, Alt or Super would be taken from every application.
            dict(name="paneforge-topLeft", text="Top Left", keys="B"),
            dict(name="paneforge-topRight", text="Top Right", keys="Shift+B"),
            dict(name="paneforge-bottomLeft", text="Bottom Left", keys="F7"),
            dict(name="paneforge-bottomRight", text="Bottom Right", keys="Down"),
        ])
        registered = self.peer.wait_event("shortcutsRegistered", after=after)
        bare = ["paneforge-topLeft", "paneforge-topRight", "paneforge-bottomLeft",
                "paneforge-bottomRight"]
        self.check(registered.get("refused") == {name: "no modifier" for name in bare},
                   "refused: %s" % registered.get("refused"))
        self.check(sorted(registered["names"]) == sorted(
            ["paneforge-left", "paneforge-left1_3", "paneforge-tileAll", "paneforge-center",
             "paneforge-restore"]),
            "registered: %s" % registered)
        # GNOME's own Ctrl+Alt+Left switches workspaces: reported so Paneforge can say so.
        self.check(registered["taken"] == {
            "paneforge-left": "org.gnome.desktop.wm.keybindings switch-to-workspace-left"},
            "taken: %s" % registered["taken"])
        keys = self.rig.eval(
            'let s = new Gio.Settings({settings_schema: Gio.SettingsSchemaSource.new_from_directory('
            'global.userdatadir + "/extensions/paneforge@brightfen.com/schemas", '
            'Gio.SettingsSchemaSource.get_default(), false).lookup("org.gnome.shell.extensions.paneforge", false)});'
            '[s.get_strv("paneforge-left1-3"), s.get_strv("paneforge-tileall"), s.get_strv("paneforge-center"),'
            ' s.get_strv("paneforge-topleft"), s.get_strv("paneforge-topright"),'
            ' s.get_strv("paneforge-bottomleft"), s.get_strv("paneforge-bottomright")]')
        self.check(keys == [["<Control><Alt>a"], ["<Control><Alt>x"], [], [], [], [], []],
                   "stored keys: %s" % keys)
        self.rig.eval('rig.focus("xlogo")')
        active = self.window_id("xlogo")
        wait_for(lambda: self.rig.eval('rig.window("xlogo").focused'), 20, "focus")
        # The shell applies new bindings from its settings in its own time: under heavy load a
        # press right after the registration was seen to go unnoticed now and then.
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 1.0)
        # The refused keys type as before: the first shortcut after them is a bound one's.
        after = len(self.peer.events)
        for keys in (("b",), ("Shift_L", "b"), ("F7",), ("Down",), ("Control_L", "Alt_L", "a")):
            self.rig.eval("rig.keys(%s)" % ", ".join(json.dumps(k) for k in keys))
        pressed = self.peer.wait_event("shortcut", after=after)
        self.check(pressed["name"] == "paneforge-left1_3", "a bare key pressed: %s" % pressed)
        for keys, name in ((("Control_L", "Alt_L", "a"), "paneforge-left1_3"),
                           (("Control_L", "Alt_L", "x"), "paneforge-tileAll"),
                           (("Control_L", "Alt_L", "BackSpace"), "paneforge-restore")):
            after = len(self.peer.events)
            self.rig.eval("rig.keys(%s)" % ", ".join(json.dumps(k) for k in keys))
            pressed = self.peer.wait_event("shortcut", after=after)
            self.check(pressed["name"] == name and pressed["active"] == active and
                       pressed["screens"][0]["workArea"] == WORK_AREA, "pressed: %s" % pressed)
        # A changed key: the old one is inert, the new one works.
        after = len(self.peer.events)
        self.peer.send("registerShortcuts", shortcuts=[
            dict(name="paneforge-left1_3", text="Left Third", keys="Ctrl+Alt+Shift+A")])
        self.peer.wait_event("shortcutsRegistered", after=after)
        # As above: the shell drops the old binding in its own time, and under load a press
        # right after the registration was seen to reach the old key still.
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 1.0)
        self.rig.eval('rig.keys("Control_L", "Alt_L", "a")')
        self.rig.eval('rig.keys("Control_L", "Alt_L", "Shift_L", "a")')
        pressed = self.peer.wait_event("shortcut", after=after)
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 0.5)
        names = [e["name"] for e in self.peer.events[after:] if e["event"] == "shortcut"]
        self.check(names == ["paneforge-left1_3"] and pressed["name"] == "paneforge-left1_3",
                   "after the change only the new key: %s" % names)

    def start_drag(self):
        """Presses on xlogo's title bar at (900, 315) and moves to (880, 330): the shell begins the
        move. Returns the window's id, the index of the first event since, and the moveStarted."""
        window_id = self.window_id("xlogo")
        # Nothing else under the title bar that the pointer grabs.
        self.set_frame(self.window_id("Application Class"), rect(1300, 700, 600, 350))
        self.set_frame(window_id, rect(700, 300, 400, 300))
        self.rig.eval('rig.focus("xlogo")')
        wait_for(lambda: self.rig.eval('rig.window("xlogo").focused'), 20, "focus")
        # Grab the title bar (the top 37 px of the frame are the shell's decoration). Xwayland
        # learns of the pointer over its surface by its own events, after the shell: the press
        # waits a moment, or it may reach no window at all (on GNOME 48 it reached none at once).
        def pause():
            settled = time.monotonic()
            wait_for(lambda: time.monotonic() - settled > 0.3)

        self.rig.eval("rig.watchGrabs()")
        self.pointer_to(900, 315)
        pause()
        after = len(self.peer.events)
        self.rig.eval("rig.button(true)")
        pause()
        self.pointer_to(880, 330)
        wait_for_the_shell_to_begin_a_move(self.rig)
        return window_id, after, self.peer.wait_event("moveStarted", after=after)

    def drag_with_preview(self):
        window_id, after, started = self.start_drag()
        self.check(started["id"] == window_id and started["screens"][0]["workArea"] == WORK_AREA,
                   "move started: %s" % started)
        # Two cells: the left edge (x < 20) and the middle.
        # Tables refused whole: too long, or with a cell out of range. Either's first cell holds
        # the pointer, which would be reported as a step into it at once (before the frameSet
        # that follows).
        around = rect(860, 310, 40, 40)
        after = len(self.peer.events)
        for cells in ([around] + [rect(0, 0, 1, 1)] * 2048, [around, rect(0, 0, -5, 10)]):
            self.peer.send("zones", cells=cells)
        self.set_frame("no-such-window", REGIONS["left"])
        steps = [e for e in self.peer.events[after:] if e["event"] == "moveStep"]
        self.check(steps == [], "steps from refused tables: %s" % steps)
        self.peer.send("zones", cells=[rect(0, 0, 20, 1080), rect(480, 270, 960, 540)])
        wait_for(lambda: True)
        after = len(self.peer.events)
        for x in (600, 300, 100, 10, 0):
            self.rig.eval("rig.pointerTo(%d, 540)" % x)
        step = self.peer.wait_event("moveStep", after=after, where=lambda e: e["pointer"]["x"] < 20)
        self.check(step["id"] == window_id, "step into the left cell: %s" % step)
        self.peer.send("showPreview", frame=REGIONS["left"])
        preview = wait_for(lambda: self.rig.eval(
            "Main.uiGroup.get_children().filter(a => a.visible && a.style && a.style.includes('133, 196, 255'))"
            ".map(a => [a.x, a.y, a.width, a.height, a.style])"), 20, "the preview")
        self.check(preview[0][:4] == [0, 32, 960, 1048] and "0.25" in preview[0][4], "preview: %s" % preview)
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 0.5)
        steps_before = len([e for e in self.peer.events[after:] if e["event"] == "moveStep"])
        self.rig.eval("rig.pointerTo(5, 600)")  # same cell: nothing to report
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 0.5)
        self.rig.eval("rig.button(false)")
        finished = self.peer.wait_event("moveFinished", after=after)
        steps = len([e for e in self.peer.events[after:] if e["event"] == "moveStep"])
        self.check(steps == steps_before, "no step within one cell (%d, %d)" % (steps_before, steps))
        self.check(finished["pointer"]["x"] == 5 and finished["id"] == window_id, "finished: %s" % finished)
        self.peer.send("hidePreview")
        wait_for(lambda: not self.rig.eval(
            "Main.uiGroup.get_children().some(a => a.visible && a.style && a.style.includes('133, 196, 255'))"),
            20, "the preview hidden")
        # Mutter tiled nothing by itself: the window is where the drag left it.
        window = self.rig.eval('rig.window("xlogo")')
        self.check(not window["maximized"], "mutter's edge tiling stayed off: %s" % window)

    def zones_shown(self):
        """The zones drawn now: [x, y, width, height, number shown, lit, takes input] each."""
        return self.rig.eval(
            "(g => g && g.visible ? g.get_children().map(z => [z.x, z.y, z.width, z.height,"
            " z.get_first_child().text, z.style.includes('0.25'), z.reactive || z.get_first_child().reactive])"
            " : [])(Main.uiGroup.get_children().find(a => a.name === 'paneforge-zones'))")

    def carried_out(self):
        """Waits until every command sent so far has been carried out (a frameSet answers the
        request sent after them)."""
        self.set_frame("no-such-window", REGIONS["left"])

    def screenshot(self, name):
        """Saves the screen as PNG in $PANEFORGE_SCREENSHOTS (left out without it)."""
        folder = os.environ.get("PANEFORGE_SCREENSHOTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(os.path.abspath(folder), name)
        self.rig.eval("rig.screenshot(%s)" % json.dumps(path))
        done = wait_for(lambda: self.rig.eval("rig.shots[%s]" % json.dumps(path)), 30, "the screenshot")
        self.check(done is True, "screenshot %s: %s" % (path, done))
        print("screenshot: " + path, flush=True)

    def drag_with_zones(self):
        """A drag over a monitor with zones: its zones drawn, replaced and hidden; Shift and Ctrl
        reported when they change; a table of 2048 cells (a screen's zones) taken."""
        window_id, after, started = self.start_drag()
        self.check(started.get("modifiers") == dict(shift=False, ctrl=False),
                   "modifiers at the start: %s" % started.get("modifiers"))
        # One cell more is refused (drag_with_preview).
        around = rect(860, 310, 40, 40)  # holds the pointer, at (880, 330)
        after = len(self.peer.events)
        self.peer.send("zones", cells=[around] + [rect(0, 0, 1, 1)] * 2047)
        step = self.peer.wait_event("moveStep", after=after)
        self.check(step["id"] == window_id and step["pointer"] == dict(x=880, y=330) and
                   step.get("modifiers") == dict(shift=False, ctrl=False),
                   "a table of 2048 cells taken: %s" % step)

        # Shift, then Ctrl, then both let go: a step each, in the same cell.
        for key, pressed, held in (("Shift_L", True, dict(shift=True, ctrl=False)),
                                   ("Control_L", True, dict(shift=True, ctrl=True)),
                                   ("Shift_L", False, dict(shift=False, ctrl=True)),
                                   ("Control_L", False, dict(shift=False, ctrl=False))):
            after = len(self.peer.events)
            self.rig.eval("rig.key(%s, %s)" % (json.dumps(key), json.dumps(pressed)))
            step = self.peer.wait_event("moveStep", after=after)
            self.check(step.get("modifiers") == held and step["pointer"] == dict(x=880, y=330),
                       "%s %s: %s" % (key, "down" if pressed else "up", step))
        self.check(not [e for e in self.peer.events[after:] if e["event"] == "moveFinished"],
                   "the keys ended the move")

        columns = [dict(frame=rect(0, 32, 640, 1048), number=1, lit=False),
                   dict(frame=rect(640, 32, 640, 1048), number=2, lit=True),
                   dict(frame=rect(1280, 32, 640, 1048), number=3, lit=False)]
        self.peer.send("showZones", zones=columns, drop=columns[1]["frame"])
        shown = wait_for(self.zones_shown, 20, "the zones")
        self.check(shown == [[0, 32, 640, 1048, "1", False, False], [640, 32, 640, 1048, "2", True, False],
                             [1280, 32, 640, 1048, "3", False, False]], "three columns: %s" % shown)
        language = os.environ.get("LANG", "")[:2]
        self.screenshot("gnome-zones-%s.png" % (language if language.isalpha() else "en"))
        # Spanning two zones lights both.
        halves = [dict(frame=rect(0, 32, 960, 1048), number=1, lit=True),
                  dict(frame=rect(960, 32, 960, 1048), number=2, lit=True)]
        self.peer.send("showZones", zones=halves, drop=rect(0, 32, 1920, 1048))
        shown = wait_for(lambda: (lambda z: z if len(z) == 2 else None)(self.zones_shown()), 20,
                         "the zones replaced")
        self.check(shown == [[0, 32, 960, 1048, "1", True, False], [960, 32, 960, 1048, "2", True, False]],
                   "replaced: %s" % shown)
        # A preview replaces the zones, and zones the preview.
        self.peer.send("showPreview", frame=REGIONS["left"])
        self.carried_out()
        self.check(self.zones_shown() == [] and self.rig.eval(PREVIEW_SHOWN) == [[0, 32, 960, 1048]],
                   "the preview instead: %s, %s" % (self.zones_shown(), self.rig.eval(PREVIEW_SHOWN)))
        self.peer.send("showZones", zones=columns, drop=columns[1]["frame"])
        self.carried_out()
        self.check(len(self.zones_shown()) == 3 and self.rig.eval(PREVIEW_SHOWN) == [],
                   "the zones instead: %s, %s" % (self.zones_shown(), self.rig.eval(PREVIEW_SHOWN)))

        # A command that cannot be read wholly draws nothing.
        zone = columns[0]
        bad = {
            "no zones": dict(drop=zone["frame"]),
            "zones not a list": dict(zones={"0": zone}, drop=zone["frame"]),
            "129 zones": dict(zones=[dict(zone, number=1 + i % 128) for i in range(129)], drop=zone["frame"]),
            "a frame out of range": dict(zones=[dict(zone, frame=rect(0, 0, -1, 10))], drop=zone["frame"]),
            "number 0": dict(zones=[dict(zone, number=0)], drop=zone["frame"]),
            "number 129": dict(zones=[dict(zone, number=129)], drop=zone["frame"]),
            "a fractional number": dict(zones=[dict(zone, number=1.5)], drop=zone["frame"]),
            "lit as text": dict(zones=[dict(zone, lit="yes")], drop=zone["frame"]),
            "no drop": dict(zones=[zone]),
            "a drop out of range": dict(zones=[zone], drop=rect(2 ** 24 + 1, 0, 10, 10)),
        }
        for name, fields in bad.items():
            self.peer.send("showZones", zones=columns, drop=columns[1]["frame"])
            self.peer.send("showZones", **fields)
            self.carried_out()
            self.check(self.zones_shown() == [], "%s: drawn %s" % (name, self.zones_shown()))
        self.check(self.rig.eval("(Main.uiGroup.get_children().find(a => a.name === 'paneforge-zones')"
                                 " || {get_n_children: () => 0}).get_n_children()") == 0,
                   "actors left behind by refused commands")

        self.peer.send("showZones", zones=columns, drop=columns[1]["frame"])
        wait_for(self.zones_shown, 20, "the zones again")
        self.peer.send("hidePreview")
        wait_for(lambda: self.zones_shown() == [], 20, "the zones hidden by hidePreview")
        # The move's end hides them too, without a word from Paneforge.
        self.peer.send("showZones", zones=columns, drop=columns[1]["frame"])
        wait_for(self.zones_shown, 20, "the zones before the drop")
        after = len(self.peer.events)
        self.rig.eval("rig.button(false)")
        self.peer.wait_event("moveFinished", after=after)
        wait_for(lambda: self.zones_shown() == [], 20, "the zones hidden at the move's end")

    def keyboard_move_is_a_move(self):
        """Alt+F7, the keyboard's move: from GNOME 44 on mutter flags it as a move that may leave
        the work area, and the agent must still take it for a move."""
        window_id = self.window_id("xlogo")
        self.set_frame(window_id, rect(700, 300, 400, 300))
        self.rig.eval('rig.focus("xlogo")')
        wait_for(lambda: self.rig.eval('rig.window("xlogo").focused'), 20, "focus")
        self.rig.eval("rig.watchGrabs()")
        after = len(self.peer.events)
        self.rig.eval('rig.keys("Alt_L", "F7")')
        wait_for(lambda: self.rig.eval("rig.grabs") > 0, 10, "a keyboard move begun by the shell")
        try:
            started = self.peer.wait_event("moveStarted", seconds=10, after=after)
            self.check(started["id"] == window_id, "keyboard move started: %s" % started)
        finally:
            self.rig.eval('rig.keys("Right")')
            self.rig.eval('rig.keys("Return")')
        finished = self.peer.wait_event("moveFinished", seconds=10, after=after)
        self.check(finished["id"] == window_id, "keyboard move finished: %s" % finished)

    def top_bar_menu(self):
        items = [
            dict(name="left", label="Linke Hälfte", accel="Strg+Alt+←", enabled=True),
            dict(name="tileAll", label="Alle Fenster kacheln", accel="Strg+Alt+X", enabled=False),
            dict(separator=True),
            dict(name="quit", label="Beenden", enabled=True),
        ]
        self.peer.send("menu", items=items, title="Paneforge")
        # Each item: its label, the other texts it shows (the key), whether it can be chosen.
        menu_now = ("Main.panel.statusArea.paneforge ? Main.panel.statusArea.paneforge.menu._getMenuItems()"
                    ".map(i => [i.constructor.name === 'PopupSeparatorMenuItem' ? '-' : i.label.text,"
                    " i.get_children().filter(c => c instanceof St.Label && c !== i.label && c.text)"
                    ".map(c => c.text).join('|'), i.reactive]) : null")
        shown = wait_for(lambda: self.rig.eval(menu_now), 20, "the top-bar menu")
        self.check(shown == [["Linke Hälfte", "Strg+Alt+←", True],
                             ["Alle Fenster kacheln", "Strg+Alt+X", False],
                             ["-", "", False],
                             ["Beenden", "", True]], "menu: %s" % shown)
        # The same items again with new texts (another language, a changed key) update the menu.
        items[0] = dict(name="left", label="Left Half", accel="Ctrl+Alt+Shift+←", enabled=True)
        self.peer.send("menu", items=items, title="Paneforge")
        updated = wait_for(lambda: (lambda m: m if m and m[0][0] == "Left Half" else None)(
            self.rig.eval(menu_now)), 20, "the updated menu")
        self.check(updated[0] == ["Left Half", "Ctrl+Alt+Shift+←", True], "updated: %s" % updated)
        self.rig.eval('rig.focus("Application Class")')
        wait_for(lambda: self.rig.eval('rig.window("Application Class").focused'), 20, "focus")
        active = self.window_id("Application Class")
        after = len(self.peer.events)
        self.rig.eval('rig.activateMenuItem("paneforge", "Left Half")')
        chosen = self.peer.wait_event("menuActivated", after=after)
        self.check(chosen["name"] == "left" and chosen["active"] == active, "chosen: %s" % chosen)
        self.peer.wait_event("menuOpened", after=after)
        # An item with choices is a submenu of radio items, the checked one marked; a choice comes
        # back as its place. New choices rebuild the submenu in place, the menu staying as it is.
        items.insert(2, dict(name="layout", label="Layout", enabled=True, choices=[
            dict(label="Classic", checked=False), dict(label="Columns 3", checked=True),
            "not a choice", dict(label="Rows 2")]))
        self.peer.send("menu", items=items, title="Paneforge")
        submenu = lambda: self.rig.eval('rig.submenuItems("paneforge", "Layout")')
        radios = wait_for(submenu, 20, "the submenu")
        self.check([(r["label"], r["marked"]) for r in radios] ==
                   [("Classic", False), ("Columns 3", True), ("Rows 2", False)], "submenu: %s" % radios)
        self.rig.eval("Main.panel.statusArea.paneforge._pfMark = true")
        items[2]["choices"] = [dict(label="Classic", checked=True), dict(label="Columns 3", checked=False)]
        self.peer.send("menu", items=items, title="Paneforge")
        radios = wait_for(lambda: (lambda r: r if r and len(r) == 2 else None)(submenu()), 20,
                          "the new choices")
        self.check([(r["label"], r["marked"]) for r in radios] == [("Classic", True), ("Columns 3", False)],
                   "new choices: %s" % radios)
        self.check(self.rig.eval("Main.panel.statusArea.paneforge._pfMark === true"),
                   "the menu rebuilt for new choices")
        after = len(self.peer.events)
        self.rig.eval('rig.activateSubmenuItem("paneforge", "Layout", 1)')
        chosen = self.peer.wait_event("menuActivated", after=after)
        self.check(chosen["name"] == "layout" and chosen.get("choice") == 1, "choice: %s" % chosen)
        # Choices beyond 64 are cut.
        items[2]["choices"] = [dict(label="L%d" % i, checked=i == 0) for i in range(500)]
        self.peer.send("menu", items=items, title="Paneforge")
        radios = wait_for(lambda: (lambda r: r if r and len(r) != 2 else None)(submenu()), 20,
                          "the oversized submenu")
        self.check(len(radios) == 64 and radios[-1]["label"] == "L63", "oversized submenu: %d" % len(radios))
        # An oversized menu is cut: 64 items at most, 256 characters a text.
        items = [dict(name="item%d" % i, label="Item %d" % i, accel="", enabled=True) for i in range(200)]
        items[0].update(label="W" * 5000, accel="K" * 300)
        self.peer.send("menu", items=items, title="T" * 5000)
        cut = wait_for(lambda: (lambda m: m if m and m[0][0].startswith("W") else None)(
            self.rig.eval(menu_now)), 20, "the oversized menu")
        self.check(len(cut) == 64 and cut[0][:2] == ["W" * 256, "K" * 256] and cut[-1][0] == "Item 63",
                   "oversized menu: %d items, first %s, last %s" % (
                       len(cut), [len(t) for t in cut[0][:2]], cut[-1]))

    def paneforge_restarts(self):
        self.peer.close()
        wait_for(lambda: self.rig.eval(
            'new Gio.Settings({schema_id: "org.gnome.mutter"}).get_boolean("edge-tiling")') is True,
            20, "edge tiling restored when Paneforge left")
        self.check(self.rig.eval("!Main.panel.statusArea.paneforge"), "menu gone with Paneforge")
        self.peer = BridgePeer(self.rig)
        self.peer.wait_connected()
        snapshot = self.peer.wait_event("snapshot")
        titles = sorted(w["title"] for w in snapshot["windows"])
        self.check(titles == ["Application Class", "xlogo"], "snapshot after the restart: %s" % titles)

    def start_bridge_program(self, name):
        """Another program of the user's serving the bridge (bridge_impostor.py) from a copy of
        this interpreter at rig/programs/NAME; its process, its program and its calls so far."""
        folder = os.path.join(self.rig.dir, "programs")
        os.makedirs(folder, exist_ok=True)
        program = os.path.realpath(os.path.join(folder, name))
        shutil.copy(STAND_IN, program)
        calls_path = program + ".calls"
        with open(calls_path, "w") as calls_file:
            process = subprocess.Popen([program, os.path.join(HERE, "bridge_impostor.py")],
                                       env=self.rig.env, stdout=calls_file)

        def calls():
            with open(calls_path) as f:
                return [json.loads(line) for line in f if line.startswith("{")]

        def owned():
            with open(calls_path) as f:
                return f.read().startswith("owned")

        return process, program, calls, owned

    def another_owner_is_not_answered(self):
        # Paneforge has left; another program of the user's takes its name: a copy of this
        # interpreter, which is not the program the extension recorded.
        self.peer.close()
        wait_for(lambda: self.rig.eval("!Main.panel.statusArea.paneforge"), 20, "the session's end")
        impostor, program, calls, owned = self.start_bridge_program("impostor")

        def refusal():
            with open(os.path.join(self.rig.dir, "shell.log"), errors="replace") as log:
                return [line for line in log if "not Paneforge" in line and
                        "process %d " % impostor.pid in line]

        try:
            wait_for(owned, 60, "the impostor on the bus")
            wait_for(lambda: refusal() or calls(), 30, "the agent's answer to the impostor")
            self.check(calls() == [], "the impostor was called: %s" % [c["method"] for c in calls()])
            line = refusal()
            self.check(line and program in line[0], "refusal logged: %s" % line)
            self.check(self.rig.eval("!Main.panel.statusArea.paneforge"), "a menu from the impostor")
        finally:
            impostor.terminate()
            try:
                impostor.wait(20)
            except subprocess.TimeoutExpired:
                impostor.kill()
                impostor.wait()
            # Paneforge again: checked and answered.
            self.peer = BridgePeer(self.rig)
        self.peer.wait_connected()
        self.peer.wait_event("snapshot")

    def a_program_replaced_while_it_runs_is_answered(self):
        # A package upgrade replaces Paneforge's file while it runs: its /proc/PID/exe then reads
        # "PATH (deleted)". The stand-in runs from a copy of the interpreter (see main), which
        # goes now; the agent checks the owner again when the name changes hands.
        os.remove(STAND_IN)
        self.peer.close()
        self.peer = BridgePeer(self.rig)
        self.peer.wait_connected()
        self.peer.wait_event("snapshot", where=lambda e: e["session"] == self.peer.session)

    def session_ended_while_paneforge_stays(self):
        hellos = len(self.peer.hellos)
        self.peer.end_session()
        wait_for(lambda: len(self.peer.hellos) > hellos, 20, "a new Hello after a stale session")
        self.peer.wait_connected()
        self.peer.wait_event("snapshot", where=lambda e: e["session"] == self.peer.session)
        window = self.window_id("xlogo")
        reply = self.set_frame(window, REGIONS["right"])
        self.check(reply.get("ok") and reply.get("frame") == REGIONS["right"],
                   "a frame in the new session: %s" % reply)

    def shell_restarts(self):
        hellos = len(self.peer.hellos)
        self.rig.restart_shell()
        wait_for(lambda: len(self.peer.hellos) > hellos, 90, "a Hello from the new shell")
        self.peer.wait_event("snapshot", after=0, where=lambda e: e["session"] == self.peer.session)
        # A shell that has just started may report its screens before the top bar takes its
        # place: a screensChanged follows then.
        def latest_screens():
            for event in reversed(self.peer.events):
                if event["session"] == self.peer.session and event["event"] in ("snapshot", "screensChanged"):
                    return event["screens"]
            return None
        wait_for(lambda: latest_screens()[0]["workArea"] == WORK_AREA, 30, "the new shell's work area")

    def run(self):
        cases = [self.connects_and_reports_the_desktop, self.windows_come_and_go,
                 self.frames_are_exact, self.frames_leave_maximized_and_full_screen,
                 self.several_frames_at_once, self.unknown_window_fails,
                 self.rectangles_out_of_range_are_refused, self.shortcuts_by_key,
                 self.drag_with_preview, self.drag_with_zones, self.keyboard_move_is_a_move, self.top_bar_menu, self.paneforge_restarts,
                 self.another_owner_is_not_answered,
                 self.a_program_replaced_while_it_runs_is_answered,
                 self.session_ended_while_paneforge_stays,
                 self.shell_restarts]
        passed = 0
        for case in cases:
            before = len(self.failures)
            started = time.monotonic()
            try:
                case()
            except Exception:  # a failed wait ends the case, not the run
                self.failures.append(case.__name__ + ": " + traceback.format_exc())
                print(self.failures[-1], flush=True)
            ok = len(self.failures) == before
            passed += ok
            print("%s %s (%.1f s)" % ("ok  " if ok else "FAIL", case.__name__, time.monotonic() - started),
                  flush=True)
        print("%d passed, %d failed" % (passed, len(cases) - passed))
        return not self.failures


def main():
    # The stand-in Paneforge runs in this process, and the extension answers the program recorded
    # for it: the test runs again from a copy of its interpreter of its own, which a case removes
    # as an upgrade removes Paneforge's file.
    if "PANEFORGE_STAND_IN_FOLDER" not in os.environ:
        folder = tempfile.mkdtemp(prefix="paneforge-stand-in.")
        copy = os.path.join(folder, "python3")
        shutil.copy(STAND_IN, copy)
        os.environ["PANEFORGE_STAND_IN_FOLDER"] = folder
        os.execv(copy, [copy] + sys.argv)
    try:
        run_test()
    finally:
        shutil.rmtree(os.environ["PANEFORGE_STAND_IN_FOLDER"], ignore_errors=True)


def run_test():
    test = AgentTest(sys.argv[1])
    try:
        ok = test.run()
    finally:
        if test.failures:
            with open(test.rig.dir + "/shell.log", errors="replace") as log:
                print("".join(line for line in log if "Paneforge" in line or "JS ERROR" in line)[-4000:])
        try:
            test.peer.close()
        finally:
            test.rig.stop()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
