#!/usr/bin/python3
"""Paneforge itself on a real headless GNOME Shell with its extension: the backend it chooses,
the thirteen placements by their shortcuts (pressed on a virtual keyboard) for a native Wayland
and an Xwayland window, tile-all, the top-bar menu placing a window, a drag to the left edge with
a virtual pointer (the preview, then the snap), the placement items coming on when the extension
answers, a client slow to leave maximized placed with success, and Paneforge carrying on when the
shell restarts under it.

  paneforge_on_gnome_test.py PANEFORGE_BINARY EXTENSION_FOLDER
"""
import json
import os
import re
import signal
import subprocess
import sys
import time
import traceback

from gnome_session import Rig, wait_for, wait_for_the_shell_to_begin_a_move

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rig"))
from zone_fixtures import (FANCYZONES_THREE_COLUMNS, FANCYZONES_WHOLE,  # noqa: E402
                           FANCYZONES_WHOLE_FOR_KEYS, KEYBOARD_ALONE_STEPS, KEYBOARD_ALONE_ZONES,
                           ZONE_EDITOR_LINE, close_to, editor_button_centre, editor_zones)
from instance_socket import instance_request  # noqa: E402

# The rig's work area is (0, 32, 1920, 1048); Paneforge's frames of it, edges rounded.
REGIONS = {
    "fullScreen": [0, 32, 1920, 1048], "topLeft": [0, 32, 960, 524],
    "bottomLeft": [0, 556, 960, 524], "left": [0, 32, 960, 1048],
    "left1_3": [0, 32, 634, 1048], "center": [480, 294, 960, 524],
    "top": [0, 32, 1920, 524], "bottom": [0, 556, 1920, 524],
    "topRight": [960, 32, 960, 524], "bottomRight": [960, 556, 960, 524],
    "right": [960, 32, 960, 1048], "right1_3": [1267, 32, 634, 1048],
    "middle1_3": [634, 32, 633, 1048],
}
# The default shortcuts: Ctrl+Alt with these keys. GNOME binds Ctrl+Alt+arrows itself
# (workspaces) and its binding was seen to win: those four go through the top-bar menu.
MENU = {"top": "Top Half", "bottom": "Bottom Half", "left": "Left Half", "right": "Right Half"}
KEYS = {
    "topLeft": "u",
    "topRight": "i", "bottomLeft": "j", "bottomRight": "k", "left1_3": "a", "middle1_3": "s",
    "right1_3": "d", "center": "c", "fullScreen": "f",
}




class PaneforgeOnGnome:
    def __init__(self, paneforge, extension, monitors=None, platform="offscreen"):
        self.binary = paneforge
        # Recorded as --install-gnome-extension records it: the extension answers this program.
        self.rig = Rig(extensions=[extension], paneforge_program=os.path.realpath(paneforge),
                       monitors=monitors)
        env = dict(self.rig.env)
        # Paneforge's own windows need no screen here; it talks to the shell over the bus.
        # The stall monitor: the interface thread never waits for the shell (the extension's
        # check at start-up is answered asynchronously).
        env.update(QT_QPA_PLATFORM=platform, PANEFORGE_TRACE="1", PANEFORGE_STALL_MONITOR="1")
        self.log = open(os.path.join(self.rig.dir, "paneforge.log"), "w")
        self.paneforge = subprocess.Popen([paneforge], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message, flush=True)

    def trace(self):
        with open(os.path.join(self.rig.dir, "paneforge.log"), errors="replace") as log:
            return log.read()

    def frame(self, title):
        return self.rig.eval("rig.window(%s)" % json.dumps(title))["frame"]

    def focus(self, title):
        self.rig.eval("rig.focus(%s)" % json.dumps(title))
        wait_for(lambda: self.rig.eval("rig.window(%s).focused" % json.dumps(title)), 20, "focus")

    def chooses_gnome_and_connects(self):
        wait_for(lambda: "backend GNOME Shell" in self.trace(), 60, "the GNOME backend")
        wait_for(lambda: self.rig.eval("!!Main.panel.statusArea.paneforge"), 60, "the top-bar menu")
        items = self.rig.eval(
            "Main.panel.statusArea.paneforge.menu._getMenuItems()"
            # GNOME 45 and later have no imports.ui: the class is known by its name.
            ".filter(i => i.constructor.name !== 'PopupSeparatorMenuItem')"
            ".map(i => [i.label.text, i.reactive])")
        self.check(len(items) == 26 and items[1] == ["Left Half", True],
                   "twenty-six items, placements on once the extension answered: %s" % items)
        # The extension runs when Paneforge starts: launching waits for the shell's answer, so
        # the guide never flashes up before the hello.
        self.check("the guide closes" not in self.trace(), "no guide before the hello")

    def placements_by_shortcut(self):
        self.rig.spawn("wayland", "gtk3-demo")
        self.rig.spawn("x11", "xlogo")
        for title in ("Application Class", "xlogo"):
            self.rig.wait_for_window(title)
        for title in ("Application Class", "xlogo"):
            self.focus(title)
            for target in REGIONS:
                if target in KEYS:
                    how = "Ctrl+Alt+" + KEYS[target]
                    self.rig.eval('rig.keys("Control_L", "Alt_L", %s)' % json.dumps(KEYS[target]))
                else:
                    how = "the menu"
                    self.rig.eval('rig.activateMenuItem("paneforge", %s)' % json.dumps(MENU[target]))
                try:
                    wait_for(lambda: self.frame(title) == REGIONS[target], 30, target)
                except AssertionError:
                    self.check(False, "%s %s by %s: %s" % (title, target, how, self.frame(title)))
        # A key's press moves the window inside the shell at once, from the plan Paneforge sent
        # ahead (the menu's choices go through Paneforge as before).
        with open(os.path.join(self.rig.dir, "shell.log"), errors="replace") as log:
            moved = log.read().count(" at the press")
        self.check(moved == 2 * len([t for t in REGIONS if t in KEYS]),
                   "presses moved by the extension at the press: %d" % moved)
        # The keys GNOME holds too are named in the trace, and the shortcut check counts them
        # as taken by GNOME's own bindings (the notice with the alternatives comes from it).
        for name in ("top", "bottom", "left", "right"):
            self.check("the keys of paneforge-%s are also GNOME's" % name in self.trace(),
                       "conflict of %s traced" % name)
        listing = subprocess.run([self.binary, "--shortcuts"], env=self.rig.env,
                                 capture_output=True, text=True, timeout=60)
        rows = {line.split("\t")[0]: line.split("\t")[1:] for line in listing.stdout.splitlines()}
        for name, arrow in (("top", "Up"), ("bottom", "Down"), ("left", "Left"), ("right", "Right")):
            self.check(rows.get(name, [None, None, None])[1:] ==
                       ["taken", "GNOME: switch-to-workspace-" + arrow.lower()],
                       "--shortcuts lists %s as GNOME's: %s" % (name, rows.get(name)))
        self.check(rows.get("center", [None, None])[1] == "active",
                   "--shortcuts lists center as active: %s" % rows.get("center"))

    def tile_all(self):
        self.rig.eval('rig.keys("Control_L", "Alt_L", "x")')
        # The grid covers the whole monitor, as on every desktop (its top row reaches under the
        # top bar); the shell lets the windows there.
        expected = [[0, 0, 960, 1080], [960, 0, 960, 1080]]
        try:
            wait_for(lambda: sorted(w["frame"] for w in self.rig.eval("rig.windows()")) == expected,
                     30, "tile-all")
        except AssertionError:
            self.check(False, "tile-all: %s" % [w["frame"] for w in self.rig.eval("rig.windows()")])

    def top_bar_menu_places(self):
        self.focus("xlogo")
        self.rig.eval('rig.activateMenuItem("paneforge", "Bottom Half")')
        try:
            wait_for(lambda: self.frame("xlogo") == REGIONS["bottom"], 30, "the menu's placement")
        except AssertionError:
            self.check(False, "menu Bottom Half: %s" % self.frame("xlogo"))

    def pointer_to(self, x, y):
        self.rig.eval("rig.pointerTo(%d, %d)" % (x, y))
        wait_for(lambda: self.rig.eval("global.get_pointer().slice(0, 2)") == [x, y], 10,
                 "the pointer at %d, %d" % (x, y))

    def pause(self):
        """Xwayland learns of the pointer over its surface by its own events, after the shell: a
        press waits a moment, or it may reach no window at all."""
        settled = time.monotonic()
        wait_for(lambda: time.monotonic() - settled > 0.3)

    def drag_snaps_with_the_preview(self):
        self.focus("xlogo")
        self.rig.eval('rig.activateMenuItem("paneforge", "Center")')
        wait_for(lambda: self.frame("xlogo") == REGIONS["center"], 30, "xlogo in the centre")
        # The top-bar menu that placed it has closed (no menu grab left to take the press).
        wait_for(lambda: not self.rig.eval("Main.panel.statusArea.paneforge.menu.isOpen"), 10,
                 "the menu closed")

        # The title bar: the top 37 px of the frame are the shell's decoration. Well left of the
        # native window's edge at x 960, whose resize borders reach out beyond its frame.
        pointer_to, pause = self.pointer_to, self.pause

        self.rig.eval("rig.watchGrabs()")
        pointer_to(700, 310)
        pointer_to(701, 311)
        pause()
        self.rig.eval("rig.button(true)")
        pause()
        pointer_to(690, 320)
        pause()
        wait_for_the_shell_to_begin_a_move(self.rig)
        for x, y in ((600, 540), (300, 540), (100, 540), (10, 540), (0, 540)):
            pointer_to(x, y)
        shown = "Main.uiGroup.get_children().filter(a => a.visible && a.style && " \
                "a.style.includes('133, 196, 255')).map(a => [a.x, a.y, a.width, a.height])"
        try:
            # It may show the centre's first, as the pointer crosses the middle zone.
            wait_for(lambda: self.rig.eval(shown) == [REGIONS["left"]], 20, "the preview")
        except AssertionError:
            self.check(False, "the preview on the left half: %s" % self.rig.eval(shown))
        finally:
            self.rig.eval("rig.button(false)")
        try:
            wait_for(lambda: self.frame("xlogo") == REGIONS["left"], 30, "the snap")
        except AssertionError:
            self.check(False, "dropped on the left edge: %s" % self.frame("xlogo"))
        wait_for(lambda: not self.rig.eval(shown), 20, "the preview hidden")
        # Paneforge's snap, not mutter's edge tiling (which the extension turns off meanwhile).
        self.check(not self.rig.eval('rig.window("xlogo")')["maximized"], "not tiled by mutter")

    def zones_by_dragging(self):
        """A three-column layout imported from a FancyZones file and assigned: a drag with Shift
        held drops the window on the zone under the pointer."""
        paneforge = self.command
        layouts = os.path.join(self.rig.dir, "custom-layouts.json")
        with open(layouts, "w") as f:
            json.dump(FANCYZONES_THREE_COLUMNS, f)
        imported = paneforge("--import-layouts", layouts)
        self.check(imported.returncode == 0, "--import-layouts: %s" % (imported.stdout + imported.stderr))
        self.focus("xlogo")
        self.rig.eval('rig.move("xlogo", 600, 300, 400, 300)')
        wait_for(lambda: self.frame("xlogo") == [600, 300, 400, 300], 10, "xlogo moved")
        assigned = paneforge("--layout", "Three columns")
        self.check(assigned.returncode == 0, "--layout: %s" % assigned.stderr.strip())
        zone2 = [round(1920 / 3), 32, round(2 * 1920 / 3) - round(1920 / 3), 1048]

        pointer_to, pause = self.pointer_to, self.pause
        try:
            self.rig.eval("rig.watchGrabs()")
            pointer_to(800, 310)
            pointer_to(801, 311)
            pause()
            self.rig.eval('rig.key("Shift_L", true)')
            self.rig.eval("rig.button(true)")
            pause()
            pointer_to(790, 320)
            pause()
            wait_for_the_shell_to_begin_a_move(self.rig)
            for x, y in ((850, 400), (920, 500), (960, 540)):
                pointer_to(x, y)
            pause()
            # Every zone drawn with its number while Shift is held.
            numbers = "(Main.uiGroup.get_children().find(a => a.name === 'paneforge-zones' && " \
                      "a.visible)?.get_children() ?? []).map(z => z.get_first_child().text)"
            try:
                wait_for(lambda: self.rig.eval(numbers) == ["1", "2", "3"], 20, "the zones")
            except AssertionError:
                self.check(False, "the three zones with their numbers: %s" % self.rig.eval(numbers))
        finally:
            self.rig.eval("rig.button(false)")
            self.rig.eval('rig.key("Shift_L", false)')
        try:
            wait_for(lambda: close_to(self.frame("xlogo"), zone2), 30, "zone 2 after the drop")
        except AssertionError:
            self.check(False, "dropped on zone 2: %s" % self.frame("xlogo"))
        placed = paneforge("--place", "zone:1")
        self.check(placed.returncode == 0, "--place zone:1: %s" % placed.stderr.strip())
        paneforge("--layout", "Classic")

    def slow_client_leaves_maximized(self):
        # A Wayland client answers the shell's unmaximize in its own time (here: stopped for
        # 3.5 s). The extension waits for it, and Paneforge waits for the extension: the
        # placement ends as a success, on its frame.
        title = "Application Class"
        self.focus(title)
        self.rig.eval("rig.maximize(%s)" % json.dumps(title))
        wait_for(lambda: self.rig.eval("rig.window(%s)" % json.dumps(title))["maximized"], 20,
                 "maximized")
        pid = self.rig.eval("rig.window(%s)" % json.dumps(title))["pid"]
        os.kill(pid, signal.SIGSTOP)
        try:
            place = subprocess.Popen([self.binary, "--place", "left"], env=self.rig.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            time.sleep(3.5)
        finally:
            os.kill(pid, signal.SIGCONT)
        output = place.communicate(timeout=30)[0]
        self.check(place.returncode == 0, "--place left on a slow client exited %s: %s"
                   % (place.returncode, output.strip()))
        try:
            wait_for(lambda: self.frame(title) == REGIONS["left"], 20, "the slow client on the left")
        except AssertionError:
            self.check(False, "the slow client: %s" % self.frame(title))

    def command(self, *arguments):
        """Runs paneforge with these arguments, to completion, against the running one."""
        return subprocess.run([self.binary, *arguments], env=self.rig.env, capture_output=True,
                              text=True, timeout=30)

    def zones_by_the_command_line(self):
        title = "xlogo"
        self.focus(title)
        assigned = self.command("--layout", "Columns 3")
        self.check(assigned.returncode == 0, "--layout: %s" % assigned.stderr.strip())
        listed = self.command("--layouts").stdout
        # The monitor is known by the connector mutter gives it.
        self.check(any(line.startswith("monitor\t") and line.endswith("\tColumns 3")
                       and not line.startswith("monitor\tmonitor-") for line in listed.splitlines()),
                   "each monitor's layout: %s" % listed)
        x, y, w, h = 0, 32, 1920, 1048
        for target, column in (("zone:2", 1), ("zone:left", 0), ("zone:3", 2)):
            placed = self.command("--place", target)
            self.check(placed.returncode == 0, "--place %s: %s" % (target, placed.stderr.strip()))
            x1, x2 = round(x + w * column / 3), round(x + w * (column + 1) / 3)
            try:
                wait_for(lambda: self.frame(title) == [x1, y, x2 - x1, h], 10, target)
            except AssertionError:
                self.check(False, "%s: %s" % (target, self.frame(title)))
        self.command("--layout", "Classic")

    def zone_by_key(self):
        """Ctrl+Alt+Super+3, a default of the zone keys, through the shell's key bindings."""
        title = "xlogo"
        self.focus(title)
        assigned = self.command("--layout", "Columns 3")
        self.check(assigned.returncode == 0, "--layout: %s" % assigned.stderr.strip())
        x, y, w, h = 0, 32, 1920, 1048
        self.command("--place", "zone:1")
        try:
            wait_for(lambda: self.frame(title) == [x, y, round(w / 3), h], 10, "zone 1 first")
            self.rig.eval('rig.keys("Control_L", "Alt_L", "Super_L", "3")')
            x1 = round(x + w * 2 / 3)
            wait_for(lambda: self.frame(title) == [x1, y, x + w - x1, h], 10, "zone 3 by key")
        except AssertionError:
            self.check(False, "zone 3 by Ctrl+Alt+Super+3: %s" % self.frame(title))
        self.command("--layout", "Classic")

    def layout_submenu(self):
        paneforge = self.command

        def monitor_layouts():
            return [line.split("\t")[3] for line in paneforge("--layouts").stdout.splitlines()
                    if line.startswith("monitor\t")]

        self.focus("xlogo")
        self.check(paneforge("--layout", "Columns 3").returncode == 0, "--layout Columns 3")
        # Opening the menu has Paneforge send the submenu of the active window's monitor.
        self.rig.eval("Main.panel.statusArea.paneforge.menu.open()")
        submenu = 'rig.submenuItems("paneforge", "Layout")'
        try:
            radios = wait_for(lambda: (lambda r: r if r and [i["label"] for i in r if i["marked"]]
                                       == ["Columns 3"] else None)(self.rig.eval(submenu)),
                              20, "the Layout submenu with Columns 3 marked")
        except AssertionError:
            self.check(False, "the Layout submenu: %s" % self.rig.eval(submenu))
            return
        labels = [r["label"] for r in radios]
        self.check(labels[:3] == ["Classic", "Columns 2", "Columns 3"], "the layouts in order: %s" % labels)
        self.rig.eval("Main.panel.statusArea.paneforge.menu.close()")
        self.rig.eval('rig.activateSubmenuItem("paneforge", "Layout", %d)' % labels.index("Rows 2"))
        try:
            wait_for(lambda: monitor_layouts() == ["Rows 2"], 20, "Rows 2 assigned from the menu")
        except AssertionError:
            self.check(False, "after choosing Rows 2: %s" % monitor_layouts())
        # The menu shows it the next time it opens.
        self.rig.eval("Main.panel.statusArea.paneforge.menu.open()")
        try:
            wait_for(lambda: [i["label"] for i in self.rig.eval(submenu) if i["marked"]] == ["Rows 2"],
                     20, "Rows 2 marked")
        except AssertionError:
            self.check(False, "marked after the choice: %s" % self.rig.eval(submenu))
        self.rig.eval("Main.panel.statusArea.paneforge.menu.close()")
        paneforge("--layout", "Classic")

    def shell_restarts(self):
        self.rig.restart_shell()
        wait_for(lambda: self.rig.eval("!!Main.panel.statusArea.paneforge"), 90,
                 "the menu from Paneforge in the new shell")
        self.check(self.paneforge.poll() is None, "Paneforge runs on")
        self.rig.spawn("x11", "xlogo", "-title", "after", "-name", "after")
        self.rig.wait_for_window("after")
        self.focus("after")
        self.rig.eval('rig.activateMenuItem("paneforge", "Right Half")')
        try:
            wait_for(lambda: self.frame("after") == REGIONS["right"], 30, "a placement after the restart")
        except AssertionError:
            self.check(False, "after the restart: %s" % self.frame("after"))

    def cases(self):
        return [self.chooses_gnome_and_connects, self.placements_by_shortcut, self.tile_all,
                self.top_bar_menu_places, self.drag_snaps_with_the_preview,
                self.slow_client_leaves_maximized, self.zones_by_the_command_line,
                self.zone_by_key, self.layout_submenu, self.zones_by_dragging,
                self.shell_restarts]

    def run(self):
        cases = self.cases()
        passed = 0
        for case in cases:
            before = len(self.failures)
            started = time.monotonic()
            try:
                case()
            except Exception:
                self.failures.append(case.__name__ + ": " + traceback.format_exc())
                print(self.failures[-1], flush=True)
            ok = len(self.failures) == before
            passed += ok
            print("%s %s (%.1f s)" % ("ok  " if ok else "FAIL", case.__name__, time.monotonic() - started),
                  flush=True)
        print("%d passed, %d failed" % (passed, len(cases) - passed))
        return not self.failures

    def stop(self):
        if self.paneforge.poll() is None:
            self.paneforge.terminate()
            try:
                self.paneforge.wait(20)
            except subprocess.TimeoutExpired:
                self.paneforge.kill()
        worst = re.search(r"event loop: worst stall (\d+) ms", self.trace())
        print(worst.group(0) if worst else "no worst stall traced", flush=True)
        # Generous: a loaded machine delays the loop now and then, never for seconds.
        self.check(worst and int(worst.group(1)) < 1500,
                   "the interface thread never waits long: %s" % (worst and worst.group(0)))
        if self.failures:
            print(self.trace()[-12000:])
        self.rig.stop()


class ZonesWhileAMonitorIsAway(PaneforgeOnGnome):
    """Two monitors, each with its own layout; the right-hand one is taken out of the layout and
    put back through mutter's display configuration, as the display settings do."""

    def __init__(self, paneforge, extension):
        super().__init__(paneforge, extension, monitors="1920x1080,1280x800")

    def cases(self):
        return [self.chooses_gnome_and_connects, self.both_layouts_kept_and_windows_back]

    def display_config(self, method, *arguments):
        return subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
             "--object-path", "/org/gnome/Mutter/DisplayConfig",
             "--method", "org.gnome.Mutter.DisplayConfig." + method, *arguments],
            env=self.rig.env, capture_output=True, text=True, timeout=30, check=True).stdout

    def use_monitors(self, count):
        """The first `count` virtual monitors side by side, by their current modes."""
        state = self.display_config("GetCurrentState")
        serial = re.match(r"\(uint32 (\d+),", state).group(1)
        monitors = re.findall(r"\(\('(Meta-\d+)', '[^']*', '[^']*', '[^']*'\), \[\('([^']+)', (\d+)", state)
        logical, x = [], 0
        for connector, mode, width in monitors[:count]:
            logical.append("(%d, 0, 1.0, uint32 0, %s, [('%s', '%s', @a{sv} {})])"
                           % (x, "true" if x == 0 else "false", connector, mode))
            x += int(width)
        self.display_config("ApplyMonitorsConfig", serial, "1", "[%s]" % ", ".join(logical),
                            "@a{sv} {}")

    def both_layouts_kept_and_windows_back(self):
        paneforge = self.command

        def monitors():
            return [line.split("\t") for line in paneforge("--layouts").stdout.splitlines()
                    if line.startswith("monitor\t")]
        # One window at a time: the shell may keep the focus on the newest window.
        self.rig.spawn("x11", "xlogo", "-title", "left-one", "-name", "left-one")
        self.rig.wait_for_window("left-one")
        self.focus("left-one")
        self.check(paneforge("--layout", "Rows 2").returncode == 0, "Rows 2 on the left")
        self.rig.spawn("x11", "xlogo", "-title", "right-one", "-name", "right-one")
        self.rig.wait_for_window("right-one")
        # The shell places a new window once it is shown, possibly after the test's move: moved
        # again until it stays.
        def on_the_right():
            return self.frame("right-one")[0] >= 1920
        for attempt in range(10):
            self.rig.eval('rig.move("right-one", 2300, 300, 400, 300)')
            try:
                wait_for(on_the_right, 2, "right-one on the right")
            except AssertionError:
                continue
            settled = time.monotonic()
            wait_for(lambda: time.monotonic() - settled > 0.5)
            if on_the_right():
                break
        self.check(on_the_right(), "right-one on the right: %s" % self.frame("right-one"))
        self.focus("right-one")
        self.check(paneforge("--layout", "Columns 3").returncode == 0, "Columns 3 on the right")
        placed = paneforge("--place", "zone:2")
        self.check(placed.returncode == 0, "zone:2 on the right: %s" % placed.stderr.strip())
        # The right-hand monitor's middle column (no top bar there: it is on the primary).
        zone2 = [1920 + round(1280 / 3), 0, round(2 * 1280 / 3) - round(1280 / 3), 800]
        wait_for(lambda: self.frame("right-one") == zone2, 10, "right-one on zone 2")
        named = [(m[1], m[3]) for m in monitors()]
        self.check([layout for _, layout in named] == ["Rows 2", "Columns 3"],
                   "the two layouts: %s" % named)
        self.use_monitors(1)
        try:
            wait_for(lambda: self.frame("right-one")[0] < 1920, 20, "right-one moved off")
            away = monitors()
            self.check(["monitor", named[1][0]] == away[-1][:2] and away[-1][-1] == "absent"
                       and away[-1][3] == "Columns 3", "the monitor away keeps its layout: %s" % away)
        finally:
            self.use_monitors(2)
        try:
            wait_for(lambda: self.frame("right-one") == zone2, 20, "right-one back on zone 2")
        except AssertionError:
            self.check(False, "back on zone 2: %s" % self.frame("right-one"))
        self.check([(m[1], m[3]) for m in monitors()] == named,
                   "both layouts after the return: %s" % monitors())


class ZoneEditorOnTheSecondMonitor(PaneforgeOnGnome):
    """Two monitors; Paneforge's windows on the shell's Wayland display. The zone editor opened
    for the right-hand monitor covers exactly it, draws the zones in its work area, takes a click,
    Esc closes it and Ctrl+S saves."""

    TITLE = "Edit Layout: Three columns"

    def __init__(self, paneforge, extension):
        super().__init__(paneforge, extension, monitors="1920x1080,1280x800", platform="wayland")

    def cases(self):
        return [self.chooses_gnome_and_connects, self.editor_covers_the_second_monitor,
                self.editor_saves_with_ctrl_s, self.editor_makes_two_columns_by_mouse,
                self.editor_makes_two_columns_by_keyboard]

    def open_editor(self, layout="Three columns"):
        self.TITLE = "Edit Layout: " + layout
        if not getattr(self, "imported", False):
            for fixture, name in ((FANCYZONES_THREE_COLUMNS, "custom-layouts.json"),
                                  (FANCYZONES_WHOLE, "whole-layout.json"),
                                  (FANCYZONES_WHOLE_FOR_KEYS, "keys-layout.json")):
                layouts = os.path.join(self.rig.dir, name)
                with open(layouts, "w") as f:
                    json.dump(fixture, f)
                imported = self.command("--import-layouts", layouts)
                self.check(imported.returncode == 0,
                           "--import-layouts: %s" % (imported.stdout + imported.stderr))
            self.imported = True
        monitors = [line.split("\t")[1] for line in self.command("--layouts").stdout.splitlines()
                    if line.startswith("monitor\t")]
        self.check(len(monitors) == 2, "two monitors: %s" % monitors)
        earlier = len(self.trace())
        answer = instance_request(self.rig.env, "edit-layout %s %s" % (monitors[1], layout))
        self.check(answer == "ok\n", "edit-layout: %r" % answer)
        output = self.rig.eval("(() => { const r = global.display.get_monitor_geometry(1); "
                               "return [r.x, r.y, r.width, r.height]; })()")
        work = self.rig.eval("(() => { const r = global.workspace_manager.get_active_workspace()"
                             ".get_work_area_for_monitor(1); return [r.x, r.y, r.width, r.height]; })()")
        try:
            wait_for(lambda: (self.rig.eval("rig.window(%s)" % json.dumps(self.TITLE)) or {})
                     .get("frame") == output, 30, "the editor covering the second monitor")
        except AssertionError:
            self.check(False, "the editor on %s: %s" % (output, self.rig.eval(
                "rig.window(%s)" % json.dumps(self.TITLE))))
            return output, work, None

        def laid_out():
            for line in reversed(self.trace()[earlier:].splitlines()):
                m = ZONE_EDITOR_LINE.search(line)
                if m and [int(v) for v in m.group(3, 4, 5, 6)] == [0, 0, output[2], output[3]]:
                    return m
            return None
        laid = wait_for(laid_out, 20, "the editor's zones at its full size")
        # Its keys are the editor's from the start: the shell gives it the focus.
        try:
            wait_for(lambda: (self.rig.eval("rig.window(%s)" % json.dumps(self.TITLE)) or {})
                     .get("focused"), 10, "the editor focused")
        except AssertionError:
            self.check(False, "the editor has the keyboard focus when it opens")
        return output, work, laid

    def closed(self):
        return self.rig.eval("rig.window(%s)" % json.dumps(self.TITLE)) is None

    def editor_covers_the_second_monitor(self):
        output, work, m = self.open_editor()
        if m is None:
            return
        self.check(output == [1920, 0, 1280, 800], "the second monitor: %s" % output)
        x, y, w, h = work
        ox, oy = output[0], output[1]
        self.check([int(v) for v in m.group(7, 8, 9, 10)] == [x - ox, y - oy, w, h],
                   "the visible frame %s is the work area %s" % (m.group(7, 8, 9, 10), work))
        zones = re.findall(r" (\d+) \((\d+), (\d+), (\d+), (\d+)\)", m.group(11))
        want = [[i + 1, x - ox + round(w * i / 3), y - oy, round(w * (i + 1) / 3) - round(w * i / 3), h]
                for i in range(3)]
        self.check([[int(v) for v in z] for z in zones] == want, "the zones: %s, not %s" % (zones, want))
        earlier = len(self.trace())
        # A drag inside zone 3 selects it (a click would split it).
        self.pointer_to(ox + round(w * 5 / 6), oy + h // 2)
        self.pause()
        self.rig.eval("rig.button(true)")
        self.pointer_to(ox + round(w * 5 / 6) + 20, oy + h // 2)
        self.pause()
        self.pointer_to(ox + round(w * 5 / 6) + 30, oy + h // 2)
        self.pause()
        self.rig.eval("rig.button(false)")
        try:
            wait_for(lambda: "zone editor: zone 3 selected" in self.trace()[earlier:], 10, "zone 3 selected")
        except AssertionError:
            self.check(False, "a click on zone 3 selected it")
        self.rig.eval('rig.key("Escape", true)')
        self.rig.eval('rig.key("Escape", false)')
        try:
            wait_for(self.closed, 10, "the editor closed by Esc")
        except AssertionError:
            self.check(False, "Esc closed the editor")

    def editor_saves_with_ctrl_s(self):
        _, _, m = self.open_editor()
        if m is None:
            return
        earlier = len(self.trace())
        for name, pressed in (("Control_L", True), ("s", True), ("s", False), ("Control_L", False)):
            self.rig.eval("rig.key(%s, %s)" % (json.dumps(name), "true" if pressed else "false"))
        try:
            wait_for(self.closed, 10, "the editor closed by Ctrl+S")
        except AssertionError:
            self.check(False, "Ctrl+S closed the editor")
        self.check("was not saved" not in self.trace()[earlier:], "saved: %s" % self.trace()[earlier:])

    def editor_zones_since(self, earlier, count):
        """The editor's zones once its trace shows `count` of them, or None."""
        def shown():
            return editor_zones(self.trace()[earlier:], count)
        try:
            return wait_for(shown, 10, "%d zones" % count)
        except AssertionError:
            lines = [line for line in self.trace()[earlier:].splitlines() if "zone editor" in line]
            self.check(False, "%d zones never showed: %s" % (count, "\n".join(lines[-8:])))
            return None

    def editor_button(self, name):
        return editor_button_centre(self.trace(), name)

    def editor_makes_two_columns_by_mouse(self):
        """Clicks split the whole zone at a third and two thirds, the first splitter is dragged
        to 30.2 %, a drag across the right two selects them, Merge, Save: two columns stored."""
        output, work, m = self.open_editor("Whole")
        if m is None:
            return
        earlier = len(self.trace())
        x, y, w, h = work
        ox, oy = output[0], output[1]
        row = y + h * 3 // 4

        def click(px, py):
            self.pointer_to(px, py)
            self.pause()
            self.rig.eval("rig.button(true)")
            self.rig.eval("rig.button(false)")

        def drag(fx, tx, py):
            self.pointer_to(fx, py)
            self.pause()
            self.rig.eval("rig.button(true)")
            for i in range(1, 5):
                self.pointer_to(fx + (tx - fx) * i // 4, py)
            self.pause()
            self.rig.eval("rig.button(false)")

        click(x + round(w / 3), row)
        if self.editor_zones_since(earlier, 2) is None:
            return
        click(x + round(w * 2 / 3), row)
        if self.editor_zones_since(earlier, 3) is None:
            return
        drag(x + round(w / 3), x + round(w * 0.302), row)
        try:
            wait_for(lambda: (self.editor_zones_since(earlier, 3) or [[0, 0, 0, 0]])[0][3]
                     == str(round(w * 0.302)), 10, "the first splitter at 30.2 %")
        except AssertionError:
            self.check(False, "the splitter dragged to 30.2 %")
            return
        drag(x + round(w * 0.45), x + round(w * 0.85), row)
        merge = self.editor_button("merge")
        click(ox + merge[0], oy + merge[1])
        if self.editor_zones_since(earlier, 2) is None:
            return
        save = self.editor_button("save")
        click(ox + save[0], oy + save[1])
        try:
            wait_for(self.closed, 10, "the editor closed by Save")
        except AssertionError:
            self.check(False, "Save closed the editor")
            return
        columns = self.stored_two_columns("Whole", 0.302)
        if columns:
            self.drag_into_each_zone("Whole", columns, output, work)

    def editor_makes_two_columns_by_keyboard(self):
        """The same layout by the shell's virtual keyboard alone: Tab, S, the arrows, M and
        Ctrl+S."""
        output, work, m = self.open_editor("Keyboard made")
        if m is None:
            return
        earlier = len(self.trace())
        keysyms = {"ctrl": "Control_L", "shift": "Shift_L"}
        for keys, zones in zip(KEYBOARD_ALONE_STEPS, KEYBOARD_ALONE_ZONES):
            for key in keys:
                *modifiers, name = key.split("+")
                names = [keysyms[modifier] for modifier in modifiers] + [name]
                for pressed in names:
                    self.rig.eval("rig.key(%s, true)" % json.dumps(pressed))
                for released in reversed(names):
                    self.rig.eval("rig.key(%s, false)" % json.dumps(released))
            if zones and self.editor_zones_since(earlier, zones) is None:
                return
        try:
            wait_for(self.closed, 10, "the editor closed by Ctrl+S")
        except AssertionError:
            self.check(False, "Ctrl+S closed the editor")
            return
        self.check("was not saved" not in self.trace()[earlier:], "saved: %s" % self.trace()[earlier:])
        columns = self.stored_two_columns("Keyboard made", 0.30)
        if columns:
            self.drag_into_each_zone("Keyboard made", columns, output, work)

    def stored_two_columns(self, name, first):
        """The layout's two columns as layouts.json holds them, the first `first` wide; None
        (and a failure) otherwise."""
        path = os.path.join(self.rig.env["XDG_CONFIG_HOME"], "com.brightfen.Paneforge", "layouts.json")
        with open(path) as f:
            stored = [layout for layout in json.load(f)["layouts"] if layout["name"] == name]
        columns = stored[0]["columns"] if stored else []
        self.check(len(columns) == 2 and abs(columns[0] - first) <= 0.005
                   and abs(columns[1] - (1 - first)) <= 0.005, "two columns stored: %s" % stored)
        return columns if len(columns) == 2 else None

    def drag_into_each_zone(self, name, columns, output, work):
        """Assigned to the second monitor, the layout takes a window dragged with Shift into
        each zone."""
        x, y, w, h = work
        ox, oy = output[0], output[1]
        if not self.rig.eval('rig.window("xlogo")'):
            self.rig.spawn("x11", "xlogo")
            self.rig.wait_for_window("xlogo")
        self.focus("xlogo")
        self.rig.eval('rig.move("xlogo", %d, %d, 400, 300)' % (ox + 100, oy + 100))
        wait_for(lambda: self.frame("xlogo") == [ox + 100, oy + 100, 400, 300], 10, "xlogo moved")
        assigned = self.command("--layout", name)
        self.check(assigned.returncode == 0 and "\t" + name in assigned.stdout,
                   "--layout: %s" % (assigned.stdout + assigned.stderr))
        edges = [0, columns[0], 1]
        for index in range(2):
            left, right = round(w * edges[index]), round(w * edges[index + 1])
            zone = [x + left, y, right - left, h]
            frame = self.frame("xlogo")
            gx, gy = frame[0] + frame[2] // 2, frame[1] + 10
            try:
                self.rig.eval("rig.watchGrabs()")
                self.pointer_to(gx, gy)
                self.pointer_to(gx + 1, gy + 1)
                self.pause()
                self.rig.eval('rig.key("Shift_L", true)')
                self.rig.eval("rig.button(true)")
                self.pause()
                self.pointer_to(gx - 10, gy + 10)
                self.pause()
                wait_for_the_shell_to_begin_a_move(self.rig)
                cx = x + (left + right) // 2
                for px in (gx + (cx - gx) // 3, gx + 2 * (cx - gx) // 3, cx):
                    self.pointer_to(px, y + h // 2)
                self.pause()
            finally:
                self.rig.eval("rig.button(false)")
                self.rig.eval('rig.key("Shift_L", false)')
            try:
                wait_for(lambda: close_to(self.frame("xlogo"), zone), 30, "zone %d" % (index + 1))
            except AssertionError:
                self.check(False, "dropped on zone %d %s: %s" % (index + 1, zone, self.frame("xlogo")))
        self.command("--layout", "Classic")


def main():
    ok = True
    kinds = (PaneforgeOnGnome, ZonesWhileAMonitorIsAway, ZoneEditorOnTheSecondMonitor)
    # A name or names on the command line after the two paths: those kinds alone.
    if len(sys.argv) > 3:
        kinds = [kind for kind in kinds if kind.__name__ in sys.argv[3:]]
    for kind in kinds:
        test = kind(sys.argv[1], sys.argv[2])
        try:
            ok = test.run() and ok
        finally:
            test.stop()
        ok = ok and not test.failures
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
