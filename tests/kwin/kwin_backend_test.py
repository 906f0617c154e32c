#!/usr/bin/python3
"""Paneforge on KDE Plasma's Wayland compositor: the whole program against a headless KWin
(tests/rig/kwin-rig) with an Xwayland panel, an Xwayland client (xlogo) and a native Wayland
client (pf-wayland-window). Frames are read from KWin itself, by a probe script of the test's own,
never from Paneforge. Input is real: KDE's shortcut service over D-Bus, and keys and pointer
through KWin's fake-input protocol.

  kwin_backend_test.py --paneforge BIN --fake-input BIN --wayland-window BIN --rig KWIN_RIG
                       [unittest options]
"""
import argparse
import base64
import itertools
import re
import select
import json
import os
import queue
import signal
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

import dbus

from fake_input import FakeInput

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rig"))
from zone_fixtures import (FANCYZONES_THREE_COLUMNS, FANCYZONES_WHOLE,  # noqa: E402
                           FANCYZONES_WHOLE_FOR_KEYS, KEYBOARD_ALONE_STEPS, KEYBOARD_ALONE_ZONES,
                           ZONE_EDITOR_LINE, close_to, editor_button_centre, editor_zones)
from instance_socket import instance_request  # noqa: E402

ARGS = None
HERE = os.path.dirname(os.path.abspath(__file__))
EVDEV = {"ctrl": 29, "alt": 56, "super": 125, "shift": 42, "left": 105, "right": 106, "up": 103,
         "down": 108, "p": 25, "3": 4}
# The editor's keys by their X11 names.
EVDEV_KEYS = {"Tab": 15, "s": 31, "m": 50, "Left": 105, "Right": 106}
DECLARED_TARGETS = ["fullScreen", "topLeft", "bottomLeft", "left", "left1_3", "center", "top",
                    "bottom", "topRight", "bottomRight", "right", "right1_3", "middle1_3"]
# (x, y, width, height) of each target as fractions of the work area, y down. Thirds are 0.33 of
# the width, as Paneforge has always made them.
TARGET_FRACTIONS = {
    "fullScreen": (0, 0, 1, 1), "topLeft": (0, 0, .5, .5), "bottomLeft": (0, .5, .5, .5),
    "left": (0, 0, .5, 1), "left1_3": (0, 0, .33, 1), "center": (.25, .25, .5, .5),
    "top": (0, 0, 1, .5), "bottom": (0, .5, 1, .5), "topRight": (.5, 0, .5, .5),
    "bottomRight": (.5, .5, .5, .5), "right": (.5, 0, .5, 1), "right1_3": (.66, 0, .33, 1),
    "middle1_3": (.33, 0, .33, 1),
}


# KWin's scripting API under its names of KWin 6 and of 5.27, for the test's own probes.
KWIN_COMPAT = """
    function windowList() {
        return workspace.windowList ? workspace.windowList() : workspace.clientList();
    }
    function activeWindow() {
        return workspace.windowList ? workspace.activeWindow : workspace.activeClient;
    }
    function activate(window) {
        if (workspace.windowList) workspace.activeWindow = window; else workspace.activeClient = window;
    }
    function screens() {
        if (workspace.screens) return workspace.screens;
        var list = [];
        for (var s = 0; s < workspace.numScreens; s++) list.push(s);
        return list;
    }
"""


def kwin_version():
    # From the package: the installed kwin_wayland carries a file capability that a root
    # without it may not run (the rig runs a copy).
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "kwin-wayland"],
                         capture_output=True, text=True).stdout
    upstream = out.split(":")[-1].split("-")[0]
    return tuple(int(part) for part in upstream.split(".")[:2])


def reserved(area, edge, size):
    """A work area with SIZE px along EDGE taken by the rig's Xwayland panel, where KWin counts
    the panel's strut: KWin 6.7 reserves nothing for an X11 dock (only Wayland panels count
    there), so the area stays whole."""
    if kwin_version() >= (6, 7):
        return area
    x, y, w, h = area
    return {"top": (x, y + size, w, h - size), "bottom": (x, y, w, h - size)}[edge]


def expected_frame(target, work_area):
    """The target's frame on a work area (x, y, w, h), edges rounded as Paneforge rounds them."""
    fx, fy, fw, fh = TARGET_FRACTIONS[target]
    x, y, w, h = work_area
    x1, x2 = round(x + w * fx), round(x + w * (fx + fw))
    y1, y2 = round(y + h * fy), round(y + h * (fy + fh))
    return (x1, y1, x2 - x1, y2 - y1)


def third(work_area, index):
    """Column INDEX (from 0) of a three-column layout on a work area (x, y, w, h)."""
    x, y, w, h = work_area
    x1, x2 = round(x + w * index / 3), round(x + w * (index + 1) / 3)
    return (x1, y, x2 - x1, h)


def wait_for(condition, timeout=8.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = condition()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


class Session:
    """A kwin-rig session and everything the test started in it, stopped by process id."""

    def __init__(self, outputs=1, panels=()):
        command = [ARGS.rig, "start", "--outputs", str(outputs), "--owner", str(os.getpid())]
        for panel in panels:
            command += ["--panel", panel]
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        self.env = dict(os.environ)
        for line in out.splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                self.env[key] = value
        self.dir = self.env["RIG_DIR"]
        self.processes = []
        self.probes = itertools.count(1)
        self.paneforge = None
        self.paneforge_log = None
        self.input = FakeInput(ARGS.fake_input, self.env, self.processes)

    def refresh_env(self):
        out = subprocess.run([ARGS.rig, "env", self.dir], check=True, capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            key, value = line.split("=", 1)
            self.env[key] = value

    def stop(self):
        self.stop_paneforge()
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        subprocess.run([ARGS.rig, "stop", self.dir], check=False)

    def command(self, *arguments, **environment):
        """Paneforge's command line in English, answered by the instance on this session's display."""
        return subprocess.run([ARGS.paneforge, *arguments], capture_output=True, text=True,
                              env=dict(self.env, LANGUAGE="en", **environment), timeout=20)

    def run(self, *command, check=True):
        return subprocess.run(list(command), env=self.env, check=check, capture_output=True,
                              text=True)

    def bus(self):
        if getattr(self, "_bus_address", None) != self.env["DBUS_SESSION_BUS_ADDRESS"]:
            self._bus = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
            self._bus_address = self.env["DBUS_SESSION_BUS_ADDRESS"]
        return self._bus

    def call(self, service, path, interface, method, *args):
        proxy = self.bus().get_object(service, path, introspect=False)
        return proxy.get_dbus_method(method, interface)(*args, timeout=20)

    def scripting(self, method, *args):
        return self.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method, *args)

    def run_script(self, path, name):
        """Loads and runs a KWin script: its object is /Scripting/Script<id> since KWin 6,
        /<id> before."""
        script_id = int(self.scripting("loadScript", path, name))
        for object_path in ("/Scripting/Script%d" % script_id, "/%d" % script_id):
            try:
                self.call("org.kde.KWin", object_path, "org.kde.kwin.Script", "run")
                return
            except dbus.DBusException as error:
                last = error
        raise last

    def spawn(self, command, ready_line=None):
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        self.processes.append(process)
        if ready_line:
            line = process.stdout.readline()
            assert ready_line in line, "client did not start: %r" % line
        return process

    # --- what KWin says, read independently of Paneforge -------------------------------------
    def kwin(self, script_body):
        """Runs a throwaway KWin script that prints one JSON value; returns it."""
        token = "pf-probe-%d-%d" % (os.getpid(), next(self.probes))
        path = os.path.join(self.dir, token + ".js")
        with open(path, "w") as f:
            f.write("print(%s + JSON.stringify((function () { %s })()));\n"
                    % (json.dumps(token + " "), script_body))
        self.run_script(path, token)
        log = os.path.join(self.dir, "kwin.log")

        def found():
            with open(log, errors="replace") as f:
                for line in f:
                    if token + " " in line:
                        return line.split(token + " ", 1)[1]
            return None
        value = wait_for(found, timeout=5, what="KWin probe output")
        self.scripting("unloadScript", token)
        return json.loads(value)

    def kwin_async(self, script_body):
        """Like kwin(), for a script that answers later by calling done(text)."""
        token = "pf-probe-%d-%d" % (os.getpid(), next(self.probes))
        path = os.path.join(self.dir, token + ".js")
        with open(path, "w") as f:
            f.write("function done(text) { print(%s + text); }\n%s\n"
                    % (json.dumps(token + " "), script_body))
        self.run_script(path, token)

        def found():
            for line in self.kwin_log().splitlines():
                if token + " " in line:
                    return line.split(token + " ", 1)[1]
            return None
        value = wait_for(found, timeout=5, what="KWin script's answer")
        self.scripting("unloadScript", token)
        return json.loads(value)

    def windows(self):
        return self.kwin(KWIN_COMPAT + """
            var list = windowList(), out = [];
            for (var i = 0; i < list.length; i++) {
                var c = list[i], g = c.frameGeometry;
                out.push({caption: String(c.caption), id: String(c.internalId), normal: c.normalWindow,
                          active: c === activeWindow(), frame: [g.x, g.y, g.width, g.height]});
            }
            return out;""")

    def work_areas(self):
        return [tuple(a) for a in self.kwin(KWIN_COMPAT + """
            var out = [], list = screens();
            for (var s = 0; s < list.length; s++) {
                var a = workspace.clientArea(KWin.MaximizeArea, list[s], workspace.currentDesktop);
                out.push([a.x, a.y, a.width, a.height]);
            }
            return out;""")]

    def window(self, caption):
        for w in self.windows():
            if w["caption"] == caption:
                return w
        return None

    def frame(self, caption):
        w = self.window(caption)
        return tuple(w["frame"]) if w else None

    def set_frame(self, caption, frame):
        """The test's own move, as setup (not Paneforge's)."""
        x, y, w, h = frame
        self.kwin(KWIN_COMPAT + """
            var list = windowList();
            for (var i = 0; i < list.length; i++)
                if (list[i].caption == %s) list[i].frameGeometry = {x: %d, y: %d, width: %d, height: %d};
            return true;""" % (json.dumps(caption), x, y, w, h))

    def activate(self, caption):
        self.kwin(KWIN_COMPAT + """
            var list = windowList();
            for (var i = 0; i < list.length; i++)
                if (list[i].caption == %s) activate(list[i]);
            return true;""" % json.dumps(caption))
        wait_for(lambda: (self.window(caption) or {}).get("active"), what=caption + " active")

    def fake_input(self, *steps):
        self.input.send(*steps)

    def kwin_log(self):
        with open(os.path.join(self.dir, "kwin.log"), errors="replace") as f:
            return f.read()

    def previews(self):
        """The previews the agent showed inside KWin, in order, from KWin's log."""
        shown = []
        for line in self.kwin_log().splitlines():
            if "paneforge-agent: preview {" in line:
                r = json.loads(line.split("paneforge-agent: preview ", 1)[1])
                shown.append((r["x"], r["y"], r["width"], r["height"]))
        return shown

    def screenshot(self):
        """The whole workspace as KWin composites it: (width, height, stride, premultiplied
        ARGB32 bytes), read from KWin's ScreenShot2 interface."""
        reader, writer = os.pipe()
        shot = self.bus().get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2", introspect=False)
        try:
            info = shot.get_dbus_method("CaptureWorkspace", "org.kde.KWin.ScreenShot2")(
                dbus.Dictionary({}, signature="sv"), dbus.types.UnixFd(writer), timeout=20)
        finally:
            os.close(writer)
        chunks = []
        with os.fdopen(reader, "rb") as pipe:
            while True:
                chunk = pipe.read(1 << 20)
                if not chunk:
                    break
                chunks.append(chunk)
        self.assert_shot_format(info)
        return int(info["width"]), int(info["height"]), int(info["stride"]), b"".join(chunks)

    def can_screenshot(self):
        """Whether KWin takes screenshots here: KWin 6 in the release roots composites without
        OpenGL and has no screenshot interface (6.3) or cancels every capture (6.7)."""
        if getattr(self, "_can_screenshot", None) is None:
            try:
                self.screenshot()
                self._can_screenshot = True
            except dbus.DBusException as error:
                if error.get_dbus_name() not in ("org.freedesktop.DBus.Error.UnknownObject",
                                                 "org.kde.KWin.ScreenShot2.Error.Cancelled"):
                    raise
                self._can_screenshot = False
        return self._can_screenshot

    @staticmethod
    def assert_shot_format(info):
        # QImage::Format_ARGB32_Premultiplied (6) or Format_ARGB32 (5), B, G, R, A in memory.
        assert int(info["format"]) in (5, 6), dict(info)

    @staticmethod
    def pixel(shot, x, y):
        width, height, stride, data = shot
        offset = y * stride + x * 4
        blue, green, red = data[offset], data[offset + 1], data[offset + 2]
        return (red, green, blue)

    @staticmethod
    def save_png(shot, path, region=None):
        """Saves the shot, or the REGION (x, y, width, height) of it, as an RGB PNG."""
        _, _, stride, data = shot
        left, top, width, height = region or (0, 0, shot[0], shot[1])
        raw = bytearray()
        for y in range(top, top + height):
            row = data[y * stride + left * 4:y * stride + (left + width) * 4]
            raw.append(0)
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            raw += rgb

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))

    def zone_overlays(self):
        """What Paneforge drew on its own layer surface, in order, from its trace: each a dict
        with the output's name and frame, the surface's size and scale, the lit zones and the
        drop frame; None where it was hidden."""
        shown = []
        pattern = re.compile(r"zone overlay: (\d+) zones on output (\S*) at (-?\d+),(-?\d+) (\d+)x(\d+) "
                             r"\((\d+)x(\d+) at scale (\d+)\), lit (\S+), drop (-?\d+),(-?\d+) (\d+)x(\d+)")
        for line in self.paneforge_output().splitlines():
            if "zone overlay: hidden" in line:
                shown.append(None)
                continue
            m = pattern.search(line)
            if m:
                g = m.groups()
                shown.append({"zones": int(g[0]), "output": g[1],
                              "frame": tuple(int(v) for v in g[2:6]),
                              "surface": (int(g[6]), int(g[7])), "scale": int(g[8]),
                              "lit": [] if g[9] == "none" else [int(v) for v in g[9].split(",")],
                              "drop": tuple(int(v) for v in g[10:14])})
        return shown

    def agent_loaded(self):
        return bool(self.scripting("isScriptLoaded", "paneforge-agent"))

    def invoke(self, shortcut):
        self.call("org.kde.kglobalaccel", "/component/kwin", "org.kde.kglobalaccel.Component",
                  "invokeShortcut", shortcut)

    def kwinrc(self, key):
        """A key of kwinrc's [Windows] group as the file has it; None when absent."""
        value, group = None, None
        try:
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kwinrc")) as f:
                for line in f:
                    line = line.strip()
                    if line.startswith("["):
                        group = line
                    elif group == "[Windows]" and line.split("=", 1)[0] == key:
                        value = line.split("=", 1)[1]
        except FileNotFoundError:
            pass
        return value

    # --- Paneforge ---------------------------------------------------------------------------
    def start_paneforge(self, platform="wayland", bus=None, registered=True, stall_monitor=False,
                        language="en", extra_env=None):
        """Starts Paneforge (on BUS, a bus address, when given) and waits until KDE's shortcut
        service has its keys, unless REGISTERED is false. STALL_MONITOR: its trace says how long
        its event loop was kept waiting."""
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "com.brightfen.Paneforge")
        os.makedirs(config, exist_ok=True)
        settings = os.path.join(config, "settings.json")
        if not os.path.exists(settings):
            with open(settings, "w") as f:
                f.write('{"PFFirstLaunch": true}')
        env = dict(self.env, PANEFORGE_TRACE="1", QT_QPA_PLATFORM=platform, LANGUAGE=language,
                   PANEFORGE_API_BASE_ADDRESS="http://127.0.0.1:9",
                   PANEFORGE_REPORT_BASE_ADDRESS="http://127.0.0.1:9",
                   PANEFORGE_USAGE_COLLECTOR_ADDRESS="")
        if stall_monitor:
            env["PANEFORGE_STALL_MONITOR"] = "1"
        env.update(extra_env or {})
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        if self.paneforge_log:
            self.paneforge_log.close()
        self.paneforge_log = open(os.path.join(self.dir, "paneforge.log"), "a+")
        # The log is kept across runs: only what this run wrote counts.
        earlier = len(self.paneforge_output())
        self.paneforge = subprocess.Popen([ARGS.paneforge], env=env, stdout=self.paneforge_log,
                                          stderr=subprocess.STDOUT)
        if registered:
            wait_for(lambda: "shortcut \"left\": registered" in self.paneforge_output()[earlier:],
                     timeout=20, what="Paneforge's shortcuts registered with KWin")

    def paneforge_output(self):
        if not self.paneforge_log:
            return ""
        self.paneforge_log.flush()
        with open(self.paneforge_log.name, errors="replace") as f:
            return f.read()

    def stop_paneforge(self):
        if self.paneforge and self.paneforge.poll() is None:
            self.paneforge.send_signal(signal.SIGTERM)
            try:
                self.paneforge.wait(10)
            except subprocess.TimeoutExpired:
                self.paneforge.kill()
                self.paneforge.wait()
        self.paneforge = None


def agent_call(session, method, message):
    """Calls the bridge from KWin's own connection, as the agent does; returns the JSON reply."""
    return session.kwin_async("""
        callDBus("com.brightfen.Paneforge", "/com/brightfen/Paneforge/Bridge",
                 "com.brightfen.Paneforge.Bridge1", %s, %s, function (reply) { done(reply); });"""
                              % (json.dumps(method), json.dumps(json.dumps(message))))


def tray_item(tray_host):
    """The (service, path) of the item Paneforge registered with the test's tray host."""
    ready, _, _ = select.select([tray_host.stdout], [], [], 20)
    assert ready, "Paneforge registered no tray item"
    words = tray_host.stdout.readline().split()
    assert words[0] == "item", words
    return words[1], words[2]


def open_tray_menu(session, item, timeout=25):
    """Opens the item's menu as Plasma does (AboutToShow, then GetLayout), each call answered
    within TIMEOUT seconds or failing: the menu and {label: (id, enabled)} of its entries."""
    service, path = item
    bus = session.bus()
    menu_path = bus.get_object(service, path, introspect=False).Get(
        "org.kde.StatusNotifierItem", "Menu", dbus_interface=dbus.PROPERTIES_IFACE,
        timeout=timeout)
    menu = dbus.Interface(bus.get_object(service, menu_path, introspect=False),
                          "com.canonical.dbusmenu")
    menu.AboutToShow(dbus.Int32(0), timeout=timeout)
    _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), timeout=timeout)

    def entries(node):
        for child in node[2]:
            identifier, properties = int(child[0]), child[1]
            label = str(properties.get("label", "")).replace("_", "").replace("&", "")
            yield label, identifier, bool(properties.get("enabled", True))
            yield from entries(child)
    return menu, {label: (identifier, enabled) for label, identifier, enabled in entries(layout)}


def xlogo(session, title):
    process = session.spawn(["xlogo", "-geometry", "400x300+300+200", "-title", title])
    wait_for(lambda: session.window(title), what=title)
    return process


def native(session, title):
    process = session.spawn([ARGS.wayland_window, title, "400", "300"], ready_line="ready")
    wait_for(lambda: session.window(title), what=title)
    return process


class OneSessionPerClass(unittest.TestCase):
    """Test classes whose setUpClass makes cls.session: stopped after the last test."""

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    @classmethod
    def paneforge(cls, *arguments):
        return cls.session.command(*arguments)


class PlacementOnOneOutput(OneSessionPerClass):
    """One output with a 40-px panel along its bottom."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(outputs=1, panels=["0:bottom:40"])
        # Plasma's tray: its watcher is on the bus before Paneforge starts, as at login.
        cls.tray_host = cls.session.spawn(
            ["/usr/bin/python3", os.path.join(HERE, "status_notifier_host.py")],
            ready_line="ready")
        cls.session.start_paneforge()
        cls.work = reserved((0, 0, 1920, 1080), "bottom", 40)
        xlogo(cls.session, "pf-x-one")
        native(cls.session, "pf-wl-one")

    def test_every_target_through_kdes_shortcut_service(self):
        work = self.session.work_areas()[0]
        self.assertEqual(work, self.work, "the panel reserves its 40 px")
        for caption in ("pf-x-one", "pf-wl-one"):
            self.session.activate(caption)
            for target in DECLARED_TARGETS:
                with self.subTest(window=caption, target=target):
                    self.session.invoke("paneforge-" + target)
                    want = expected_frame(target, work)
                    wait_for(lambda: self.session.frame(caption) == want, what=target)

    def test_control_alt_left_by_key(self):
        for caption in ("pf-x-one", "pf-wl-one"):
            with self.subTest(window=caption):
                self.session.activate(caption)
                self.session.invoke("paneforge-fullScreen")
                wait_for(lambda: self.session.frame(caption) == expected_frame("fullScreen", self.work))
                self.session.fake_input("key", EVDEV["ctrl"], "down", "key", EVDEV["alt"], "down",
                                        "key", EVDEV["left"], "tap", "key", EVDEV["alt"], "up",
                                        "key", EVDEV["ctrl"], "up")
                wait_for(lambda: self.session.frame(caption) == expected_frame("left", self.work),
                         what="left half by key")

    def test_command_line_places_the_active_window(self):
        for caption in ("pf-x-one", "pf-wl-one"):
            with self.subTest(window=caption):
                self.session.activate(caption)
                self.session.invoke("paneforge-fullScreen")
                wait_for(lambda: self.session.frame(caption) == expected_frame("fullScreen", self.work))
                placed = self.paneforge("--place", "left")
                self.assertEqual(placed.returncode, 0, placed.stderr)
                # Done when the command returns.
                self.assertEqual(self.session.frame(caption), expected_frame("left", self.work))
        listed = self.paneforge("--shortcuts")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("left\tCtrl+Alt+Left\t", listed.stdout)

    def test_command_line_puts_the_active_window_on_a_zone_of_its_monitors_layout(self):
        paneforge = self.paneforge
        caption = "pf-wl-one"
        self.session.activate(caption)
        assigned = paneforge("--layout", "Columns 3")
        self.assertEqual(assigned.returncode, 0, assigned.stderr)
        try:
            listed = paneforge("--layouts").stdout
            # The output is known by its name (its connector) and what KWin says of its monitor.
            self.assertRegex(listed, r"(?m)^monitor\t\S+\t[^\t]*\tColumns 3$", listed)
            x, y, w, h = self.work
            for target, column in (("zone:2", 1), ("zone:left", 0), ("zone:3", 2)):
                placed = paneforge("--place", target)
                self.assertEqual(placed.returncode, 0, placed.stderr)
                x1, x2 = round(x + w * column / 3), round(x + w * (column + 1) / 3)
                self.assertEqual(self.session.frame(caption), (x1, y, x2 - x1, h), target)
            self.assertEqual(paneforge("--place", "zone:4").returncode, 1)
            self.assertEqual(paneforge("--layout", "No such layout").returncode, 2)
        finally:
            paneforge("--layout", "Classic")

    def test_control_alt_super_3_puts_the_active_window_on_zone_3(self):
        """The zone keys are KDE global shortcuts like the placements' and reach Paneforge."""
        caption = "pf-wl-one"
        self.session.activate(caption)
        assigned = self.paneforge("--layout", "Columns 3")
        self.assertEqual(assigned.returncode, 0, assigned.stderr)
        try:
            self.session.invoke("paneforge-fullScreen")
            wait_for(lambda: self.session.frame(caption) == expected_frame("fullScreen", self.work))
            self.session.fake_input("key", EVDEV["ctrl"], "down", "key", EVDEV["alt"], "down",
                                    "key", EVDEV["super"], "down", "key", EVDEV["3"], "tap",
                                    "key", EVDEV["super"], "up", "key", EVDEV["alt"], "up",
                                    "key", EVDEV["ctrl"], "up")
            x, y, w, h = self.work
            x1, x2 = round(x + w * 2 / 3), x + w
            wait_for(lambda: self.session.frame(caption) == (x1, y, x2 - x1, h),
                     what="zone 3 by Ctrl+Alt+Super+3")
        finally:
            self.paneforge("--layout", "Classic")

    def test_tray_menu_places_the_active_window(self):
        # The item Paneforge registered with the tray, then its menu over D-Bus, as Plasma reads
        # and clicks it.
        menu, found = open_tray_menu(self.session, tray_item(self.tray_host))
        self.assertIn("Left Half", found, sorted(found))
        identifier, enabled = found["Left Half"]
        self.assertTrue(enabled, "the placement items are on where windows can be moved")

        caption = "pf-wl-one"
        self.session.activate(caption)
        self.session.invoke("paneforge-fullScreen")
        wait_for(lambda: self.session.frame(caption) == expected_frame("fullScreen", self.work))
        menu.Event(identifier, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
        wait_for(lambda: self.session.frame(caption) == expected_frame("left", self.work),
                 what="left half from the tray menu")

    def edit_settings(self, **values):
        """Changes Paneforge's settings file as a hand edit would, and waits until the agent has
        the plan made from the new values."""
        path = os.path.join(self.session.env["XDG_CONFIG_HOME"], "com.brightfen.Paneforge",
                            "settings.json")
        plans = self.session.paneforge_output().count("plan: frames of")
        with open(path) as f:
            settings = json.load(f)
        settings.update(values)
        with open(path, "w") as f:
            json.dump(settings, f)
        wait_for(lambda: self.session.paneforge_output().count("plan: frames of") > plans,
                 what="a new plan sent to the agent")

    def test_a_press_moves_the_window_before_paneforge_answers(self):
        for caption in ("pf-x-one", "pf-wl-one"):
            with self.subTest(window=caption):
                self.session.activate(caption)
                self.session.invoke("paneforge-fullScreen")
                wait_for(lambda: self.session.frame(caption) == expected_frame("fullScreen", self.work))
                id = self.session.window(caption)["id"]
                self.session.invoke("paneforge-topRight")
                wait_for(lambda: self.session.frame(caption) == expected_frame("topRight", self.work))
                wait_for(lambda: "paneforge-topRight moved %s at the press" % id in self.session.kwin_log(),
                         what="the agent's move at the press")

    def test_paneforge_decides_repeated_presses_and_windows_left_alone(self):
        """Where a press means more than the plan's frame, the agent waits for Paneforge."""
        self.edit_settings(PFCycleSizesOnRepeat=True)
        try:
            self.session.activate("pf-wl-one")
            self.session.invoke("paneforge-fullScreen")
            wait_for(lambda: self.session.frame("pf-wl-one") == expected_frame("fullScreen", self.work))
            x, y, w, h = self.work
            # A half, then two thirds, then a third of the width: the cycle's sizes.
            for width in (w / 2, w * 2 / 3, w / 3):
                self.session.invoke("paneforge-left")
                want = (x, y, round(x + width) - x, h)
                wait_for(lambda: self.session.frame("pf-wl-one") == want, what="left at %d" % width)
        finally:
            self.edit_settings(PFCycleSizesOnRepeat=False)

        app = self.session.kwin(KWIN_COMPAT + """
            var list = windowList();
            for (var i = 0; i < list.length; i++)
                if (String(list[i].caption) === "pf-x-one")
                    return String(list[i].desktopFileName || list[i].resourceClass);
            return "";""")
        self.assertTrue(app)
        self.edit_settings(PFExcludedApplications=app)
        try:
            self.session.activate("pf-x-one")
            before = self.session.frame("pf-x-one")
            kwin_log, paneforge_log = (len(self.session.kwin_log()),
                                       len(self.session.paneforge_output()))
            self.session.invoke("paneforge-bottomLeft")
            wait_for(lambda: "left alone: pf-x-one" in self.session.paneforge_output()[paneforge_log:],
                     what="Paneforge leaving the window alone")
            self.assertEqual(self.session.frame("pf-x-one"), before)
            # Not even for a moment: the agent knew to leave it alone.
            self.assertFalse("moved" in self.session.kwin_log()[kwin_log:], "the agent moved it")
            self.assertFalse("moving it back" in self.session.paneforge_output()[paneforge_log:],
                             "Paneforge moved it back")
        finally:
            self.edit_settings(PFExcludedApplications="")

    def test_shortcuts_show_in_kdes_shortcut_service(self):
        names = [str(name) for name in self.session.call(
            "org.kde.kglobalaccel", "/component/kwin", "org.kde.kglobalaccel.Component",
            "shortcutNames")]
        for target in DECLARED_TARGETS + ["tileAll"]:
            self.assertIn("paneforge-" + target, names)

    def test_tile_all(self):
        self.session.invoke("paneforge-tileAll")
        # Two windows on the output: one row, two columns, over the whole output (tile-all
        # takes the full frame, panel or not).
        cells = {(0, 0, 960, 1080), (960, 0, 960, 1080)}
        wait_for(lambda: {self.session.frame("pf-x-one"), self.session.frame("pf-wl-one")} == cells,
                 what="tiled")

    def test_drag_to_the_upper_left_edge_previews_and_snaps_to_the_top_half(self):
        caption = "pf-x-one"
        self.session.activate(caption)
        self.session.set_frame(caption, (600, 300, 400, 300))
        wait_for(lambda: self.session.frame(caption) == (600, 300, 400, 300))
        before = len(self.session.previews())
        # Grab the title bar (the frame's top strip), then go to the left edge, upper quarter
        # (from 75 % to 99 % of the height, measured from the bottom): y = 150.
        self.session.fake_input("move", 800, 310, "sleep", 50, "down", "sleep", 50,
                                "move", 700, 300, "sleep", 50, "move", 300, 200, "sleep", 50,
                                "move", 0, 150, "sleep", 300)
        # The preview is KWin's outline, drawn by the agent inside KWin where Paneforge said.
        wait_for(lambda: expected_frame("top", self.work) in self.session.previews()[before:],
                 what="the preview of the top half")
        self.assertEqual(self.session.frame(caption)[2:], (400, 300), "nothing moved before the drop")
        self.session.fake_input("up")
        wait_for(lambda: self.session.frame(caption) == expected_frame("top", self.work),
                 what="the top half after the drop")

    def test_a_three_column_layout_imported_from_fancyzones_takes_a_drag_into_zone_2(self):
        paneforge = self.paneforge
        layouts = os.path.join(self.session.dir, "custom-layouts.json")
        with open(layouts, "w") as f:
            json.dump(FANCYZONES_THREE_COLUMNS, f)
        imported = paneforge("--import-layouts", layouts)
        self.assertEqual(imported.returncode, 0, imported.stdout + imported.stderr)
        caption = "pf-x-one"
        self.session.activate(caption)
        self.assertEqual(paneforge("--layout", "Three columns").returncode, 0)
        x, y, w, h = self.work

        def column(index):
            return (round(x + w * index / 3), y, round(x + w * (index + 1) / 3) - round(x + w * index / 3), h)
        try:
            self.session.set_frame(caption, (100, 100, 400, 300))
            wait_for(lambda: self.session.frame(caption) == (100, 100, 400, 300))
            before = len(self.session.zone_overlays())
            # Shift held shows the zones; KWin's scripts cannot tell Paneforge about modifiers, so
            # there they show on every drag of a zoned monitor and Shift changes nothing.
            self.session.fake_input("key", EVDEV["shift"], "down", "move", 300, 110, "sleep", 50,
                                    "down", "sleep", 50, "move", 500, 300, "sleep", 50,
                                    "move", 960, 540, "sleep", 300)
            wait_for(lambda: any(shown and shown["lit"] == [2] and close_to(shown["drop"], column(1))
                                 for shown in self.session.zone_overlays()[before:]),
                     what="zone 2 lit among the zones")
            self.session.fake_input("up", "key", EVDEV["shift"], "up")
            wait_for(lambda: close_to(self.session.frame(caption), column(1)),
                     what="zone 2 after the drop")
            placed = paneforge("--place", "zone:1")
            self.assertEqual(placed.returncode, 0, placed.stderr)
            self.assertTrue(close_to(self.session.frame(caption), column(0)), self.session.frame(caption))
        finally:
            self.session.fake_input("up", "key", EVDEV["shift"], "up")
            paneforge("--layout", "Classic")

    def test_a_window_closed_during_its_drag_leaves_no_drag_behind(self):
        """A window that goes while it is dragged ends its drag: its preview goes, and another
        window moved afterwards at constant size (by a program, the button up) is not taken for
        a drag: no preview, no snap."""
        other = "pf-x-one"

        def drag_real_move(caption):
            self.session.fake_input("move", 1200, 310, "sleep", 50, "down", "sleep", 50,
                                    "move", 1100, 400, "sleep", 50, "move", 300, 540,
                                    "sleep", 50, "move", 0, 540, "sleep", 300)

        for caption, start, move in (("pf-x-closing", xlogo, drag_real_move),
                                     ("pf-wl-closing", native, drag_real_move)):
            with self.subTest(window=caption):
                self.session.set_frame(other, (600, 300, 400, 300))
                wait_for(lambda: self.session.frame(other) == (600, 300, 400, 300))
                closing = start(self.session, caption)
                self.session.activate(caption)
                self.session.set_frame(caption, (1000, 300, 400, 300))
                wait_for(lambda: self.session.frame(caption) == (1000, 300, 400, 300))
                before = len(self.session.previews())
                move(caption)
                wait_for(lambda: expected_frame("left", self.work) in self.session.previews()[before:],
                         what="the preview of the left half while dragging")
                hidden = self.session.kwin_log().count("paneforge-agent: preview hidden")
                closing.kill()
                closing.wait()
                wait_for(lambda: self.session.window(caption) is None, what="the window gone")
                wait_for(lambda: self.session.kwin_log().count("paneforge-agent: preview hidden")
                         > hidden, what="the preview hidden with the window")
                self.session.fake_input("up", "sleep", 50, "move", 1919, 540, "sleep", 100)
                after_release = len(self.session.previews())
                changes = self.session.paneforge_output().count("external = true")
                self.session.set_frame(other, (650, 350, 400, 300))
                wait_for(lambda: self.session.paneforge_output().count("external = true") > changes,
                         what="Paneforge seeing the other window's move")
                time.sleep(0.5)
                self.assertEqual(self.session.previews()[after_release:], [],
                                 "a preview for a move nobody drags")
                self.assertEqual(self.session.frame(other), (650, 350, 400, 300),
                                 "the other window snapped")

    def test_drop_in_the_middle_centres(self):
        caption = "pf-x-one"
        self.session.activate(caption)
        self.session.set_frame(caption, (100, 100, 400, 300))
        wait_for(lambda: self.session.frame(caption) == (100, 100, 400, 300))
        self.session.fake_input("move", 300, 110, "sleep", 50, "down", "sleep", 50,
                                "move", 500, 300, "sleep", 50, "move", 960, 540, "sleep", 200, "up")
        wait_for(lambda: self.session.frame(caption) == expected_frame("center", self.work),
                 what="centred after the drop")


class PlacementOnTwoOutputs(OneSessionPerClass):
    """Two outputs side by side; the panel reserves 40 px at the top of the right-hand one."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(outputs=2, panels=["1:top:40"])
        cls.session.start_paneforge()
        xlogo(cls.session, "pf-x-two")
        native(cls.session, "pf-wl-two")

    def test_every_target_on_the_second_output(self):
        areas = self.session.work_areas()
        self.assertEqual(areas, [(0, 0, 1920, 1080), reserved((1920, 0, 1920, 1080), "top", 40)])
        for caption in ("pf-x-two", "pf-wl-two"):
            self.session.set_frame(caption, (2500, 300, 400, 300))
            wait_for(lambda: self.session.frame(caption) == (2500, 300, 400, 300))
            self.session.activate(caption)
            for target in DECLARED_TARGETS:
                with self.subTest(window=caption, target=target):
                    self.session.invoke("paneforge-" + target)
                    want = expected_frame(target, areas[1])
                    wait_for(lambda: self.session.frame(caption) == want, what=target)

    def test_first_output_is_untouched_by_the_panel(self):
        caption = "pf-wl-two"
        self.session.set_frame(caption, (300, 300, 400, 300))
        wait_for(lambda: self.session.frame(caption) == (300, 300, 400, 300))
        self.session.activate(caption)
        self.session.invoke("paneforge-right")
        wait_for(lambda: self.session.frame(caption) == (960, 0, 960, 1080))


class ZoneEditorOnTwoOutputs(OneSessionPerClass):
    """Two outputs, the second at scale 2 with a 40-px panel along its top: the zone editor
    opened for the second covers exactly that output, draws the zones in its work area, and
    takes clicks and keys."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(outputs=2)
        listed = [line.split() for line in
                  cls.session.run(ARGS.output_switch, "list").stdout.splitlines()]
        cls.output = sorted(listed, key=lambda words: int(words[1]))[1][0]
        cls.session.run(ARGS.output_switch, cls.output, "scale", "2")
        cls.session.run(ARGS.rig, "panel", cls.session.dir, "1:top:40")
        cls.session.start_paneforge()
        layouts = os.path.join(cls.session.dir, "custom-layouts.json")
        with open(layouts, "w") as f:
            json.dump(FANCYZONES_THREE_COLUMNS, f)
        imported = cls.paneforge("--import-layouts", layouts)
        assert imported.returncode == 0, imported.stdout + imported.stderr
        for fixture, name in ((FANCYZONES_WHOLE, "whole-layout.json"),
                              (FANCYZONES_WHOLE_FOR_KEYS, "keys-layout.json")):
            whole = os.path.join(cls.session.dir, name)
            with open(whole, "w") as f:
                json.dump(fixture, f)
            imported = cls.paneforge("--import-layouts", whole)
            assert imported.returncode == 0, imported.stdout + imported.stderr

    def connector(self):
        """The second output as Paneforge names it (its agent's name)."""
        monitors = [line.split("\t")[1] for line in self.paneforge("--layouts").stdout.splitlines()
                    if line.startswith("monitor\t")]
        self.assertEqual(len(monitors), 2, monitors)
        return monitors[1]

    def editor(self, layout="Three columns"):
        for w in self.session.windows():
            if w["caption"] == "Edit Layout: " + layout:
                return w
        return None

    def open_editor(self, layout="Three columns"):
        earlier = len(self.session.paneforge_output())
        answer = instance_request(self.session.env, "edit-layout %s %s" % (self.connector(), layout))
        self.assertEqual(answer, "ok\n")
        areas = self.session.work_areas()
        output = self.session.kwin(KWIN_COMPAT + """
            var list = screens(), s = list[1];
            var g = workspace.screens ? s.geometry : workspace.clientArea(KWin.ScreenArea, s, 1);
            return [g.x, g.y, g.width, g.height];""")
        wait_for(lambda: self.editor(layout) and tuple(self.editor(layout)["frame"]) == tuple(output),
                 what="the editor covering the second output %r (it is %r)" % (output, self.editor(layout)))
        # The zones as the editor lays them out once it has its full-screen size.
        size = (0, 0, output[2], output[3])

        def laid_out():
            for line in reversed(self.session.paneforge_output()[earlier:].splitlines()):
                m = ZONE_EDITOR_LINE.search(line)
                if m and tuple(int(v) for v in m.group(3, 4, 5, 6)) == size:
                    return m
            return None
        m = wait_for(laid_out, what="the editor's zones at its full-screen size")
        # Its keys are the editor's from the start: KWin gives it the focus.
        wait_for(lambda: self.editor(layout)["active"], what="the editor active")
        return tuple(output), areas[1], m

    def zones_since(self, earlier, count):
        """The editor's zones (window pixels) once its trace shows `count` of them."""
        def shown():
            return editor_zones(self.session.paneforge_output()[earlier:], count)
        try:
            return wait_for(shown, what="%d zones in the editor" % count)
        except AssertionError:
            lines = [line for line in self.session.paneforge_output()[earlier:].splitlines()
                     if "zone editor" in line]
            raise AssertionError("%d zones never showed; the editor said:\n%s"
                                 % (count, "\n".join(lines[-12:])))

    def button(self, name):
        """The centre of a toolbar button, in the window's pixels, from the trace."""
        return editor_button_centre(self.session.paneforge_output(), name)

    def test_the_mouse_splits_drags_merges_and_saves_two_columns(self):
        output, work, _ = self.open_editor("Whole")
        earlier = len(self.session.paneforge_output())
        x, y, w, h = work
        ox, oy = output[0], output[1]
        row = y + h * 3 // 4

        def click(px, py):
            self.session.fake_input("move", px, py, "sleep", 50, "down", "up")

        def drag(fx, tx, py):
            steps = ["move", fx, py, "sleep", 50, "down"]
            for i in range(1, 7):
                steps += ["move", fx + (tx - fx) * i // 6, py, "sleep", 30]
            self.session.fake_input(*steps, "up")

        # Clicks at a third and, in the right part, at two thirds: three columns.
        click(x + round(w / 3), row)
        self.zones_since(earlier, 2)
        click(x + round(w * 2 / 3), row)
        zones = self.zones_since(earlier, 3)
        # The first splitter to 30.2 %: clear of the 1/24 lines' pull.
        first = int(zones[0][3])
        drag(x + round(w / 3), x + round(w * 0.302), row)
        wait_for(lambda: (self.zones_since(earlier, 3)[0][3] != str(first)),
                 what="the first splitter moved")
        # Across the right two zones, below their numbers (a press on a number drags it), then
        # Merge and Save.
        drag(x + round(w * 0.45), x + round(w * 0.85), row)
        bx, by = self.button("merge")
        click(ox + bx, oy + by)
        zones = self.zones_since(earlier, 2)
        bx, by = self.button("save")
        click(ox + bx, oy + by)
        wait_for(lambda: self.editor("Whole") is None, what="the editor closed by Save")
        columns = self.stored_two_columns("Whole", 0.302)
        self.drag_into_each_zone("Whole", columns, output, work)

    def test_the_keyboard_alone_makes_the_same_layout(self):
        """The same two columns by the keyboard alone: Tab, S, the arrows, M and Ctrl+S by
        KWin's fake keyboard, nothing else."""
        output, work, _ = self.open_editor("Keyboard made")
        earlier = len(self.session.paneforge_output())
        for keys, zones in zip(KEYBOARD_ALONE_STEPS, KEYBOARD_ALONE_ZONES):
            steps = []
            for key in keys:
                *modifiers, name = key.split("+")
                codes = [EVDEV[m] for m in modifiers] + [EVDEV_KEYS[name]]
                for code in codes:
                    steps += ["key", code, "down"]
                for code in reversed(codes):
                    steps += ["key", code, "up"]
                steps += ["sleep", 30]
            self.session.fake_input(*steps)
            if zones:
                self.zones_since(earlier, zones)
        wait_for(lambda: self.editor("Keyboard made") is None, what="the editor closed by Ctrl+S")
        self.assertNotIn("was not saved", self.session.paneforge_output()[earlier:])
        columns = self.stored_two_columns("Keyboard made", 0.30)
        self.drag_into_each_zone("Keyboard made", columns, output, work)

    def stored_two_columns(self, name, first):
        """The layout's columns as layouts.json holds them: two, the first `first` wide."""
        path = os.path.join(self.session.env["XDG_CONFIG_HOME"], "com.brightfen.Paneforge",
                            "layouts.json")
        with open(path) as f:
            stored = [layout for layout in json.load(f)["layouts"] if layout["name"] == name]
        self.assertEqual(len(stored), 1, stored)
        columns = stored[0]["columns"]
        self.assertEqual((stored[0]["rows"], stored[0]["cells"]), ([1.0], [[0, 1]]), stored)
        self.assertEqual(len(columns), 2, stored)
        self.assertAlmostEqual(columns[0], first, delta=0.005)
        self.assertAlmostEqual(columns[1], 1 - first, delta=0.005)
        return columns

    def drag_into_each_zone(self, name, columns, output, work):
        """Assigned to the second output, the layout takes a window dragged with Shift into each
        of its zones, exactly."""
        x, y, w, h = work
        ox, oy = output[0], output[1]
        caption = "pf-wl-edited"
        process = native(self.session, caption)
        try:
            self.session.activate(caption)
            start = (ox + 100, oy + 100, 300, 200)
            self.session.set_frame(caption, start)
            wait_for(lambda: self.session.frame(caption) == start, what="the window on the second output")
            assigned = self.paneforge("--layout", name)
            self.assertIn("\t%s\t%s" % (self.connector(), name), assigned.stdout,
                          assigned.stdout + assigned.stderr)
            edges = [0, columns[0], 1]
            for index in range(2):
                left, right = round(w * edges[index]), round(w * edges[index + 1])
                zone = (x + left, y, right - left, h)
                frame = self.session.frame(caption)
                grab = (frame[0] + frame[2] // 2, frame[1] + 10)
                self.session.fake_input("key", EVDEV["shift"], "down", "move", *grab, "sleep", 50,
                                        "down", "sleep", 50, "move", grab[0] + 30, grab[1] + 20,
                                        "sleep", 50, "move", x + (left + right) // 2, y + h // 2,
                                        "sleep", 300)
                self.session.fake_input("up", "key", EVDEV["shift"], "up")
                wait_for(lambda: close_to(self.session.frame(caption), zone),
                         what="zone %d after the drop (the window at %r)"
                         % (index + 1, self.session.frame(caption)))
        finally:
            self.session.fake_input("up", "key", EVDEV["shift"], "up")
            self.paneforge("--layout", "Classic")
            process.kill()
            process.wait()

    def test_the_editor_covers_the_second_output_and_draws_the_zones_in_its_work_area(self):
        output, work, m = self.open_editor()
        self.assertEqual(output[2:], (960, 540), "the second output at scale 2")
        x, y, w, h = work
        ox, oy = output[0], output[1]
        if kwin_version() < (6, 4):
            self.assertLess(h, output[3], "the panel's strip is outside the work area")
        # else: KWin 6.7 reserves nothing for the rig's Xwayland panel once an output is at scale
        # 2 (neither output's work area shrinks; the cause is not known yet). The editor must
        # follow the work area KWin gives all the same.
        self.assertEqual(tuple(int(v) for v in m.group(7, 8, 9, 10)), (x - ox, y - oy, w, h))
        zones = re.findall(r" (\d+) \((\d+), (\d+), (\d+), (\d+)\)", m.group(11))
        self.assertEqual(len(zones), 3, m.group(0))
        for index, zone in enumerate(zones):
            left, right = round(w * index / 3), round(w * (index + 1) / 3)
            self.assertEqual(int(zone[0]), index + 1)
            self.assertEqual(tuple(int(v) for v in zone[1:]), (x - ox + left, y - oy, right - left, h),
                             "zone %d" % (index + 1))
        # A real drag inside zone 3 selects it (a click would split it).
        earlier = len(self.session.paneforge_output())
        px, py = ox + (x - ox) + round(w * 5 / 6), oy + h // 2
        self.session.fake_input("move", px, py, "sleep", 50, "down", "move", px + 20, py, "sleep", 50,
                                "move", px + 30, py, "sleep", 50, "up")
        wait_for(lambda: "zone editor: zone 3 selected" in self.session.paneforge_output()[earlier:],
                 what="zone 3 selected")
        self.session.fake_input("key", 1, "down", "key", 1, "up")  # Esc
        wait_for(lambda: self.editor() is None, what="the editor closed by Esc")

    def test_ctrl_s_saves_and_closes(self):
        self.open_editor()
        earlier = len(self.session.paneforge_output())
        self.session.fake_input("key", EVDEV["ctrl"], "down", "key", 31, "down", "key", 31, "up",
                                "key", EVDEV["ctrl"], "up")
        wait_for(lambda: self.editor() is None, what="the editor closed by Ctrl+S")
        self.assertNotIn("was not saved", self.session.paneforge_output()[earlier:])
        listed = self.paneforge("--layouts").stdout
        self.assertIn("\tThree columns\town\t3", listed)

    def test_an_output_that_is_not_there_opens_nothing(self):
        self.assertTrue(instance_request(self.session.env, "edit-layout Nowhere-9 Three columns")
                        .startswith("failed: "))
        self.assertTrue(instance_request(self.session.env, "edit-layout %s No such layout"
                                         % self.connector()).startswith("unknown: "))


class ZonesWhileAnOutputIsAway(OneSessionPerClass):
    """Two outputs, each with its own layout; the right-hand one is turned off and on again
    (KDE's output management, as unplugging and plugging a monitor looks to every client)."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(outputs=2)
        cls.session.start_paneforge()
        xlogo(cls.session, "pf-x-away")
        native(cls.session, "pf-wl-away")

    def switch(self, output, state):
        switched = self.session.run(ARGS.output_switch, output, state, check=False)
        self.assertEqual(switched.returncode, 0, switched.stderr)

    def outputs(self):
        """KWin's outputs, left to right."""
        return [line.split()[0] for line in
                sorted(self.session.run(ARGS.output_switch, "list").stdout.splitlines(),
                       key=lambda line: int(line.split()[1]))]

    def monitors(self):
        """Paneforge's names for the monitors present, in its screen order."""
        return [line.split("\t")[1] for line in self.paneforge("--layouts").stdout.splitlines()
                if line.startswith("monitor\t") and not line.endswith("\tabsent")]

    def test_both_layouts_are_kept_and_the_zoned_windows_go_back(self):
        outputs = self.outputs()
        self.assertEqual(len(outputs), 2, outputs)
        # Monitors are named as KWin names its outputs, on KWin 5.27 too, whose scripts know
        # outputs only by their order.
        monitors = self.monitors()
        self.assertEqual(monitors, outputs)
        left, right = monitors
        self.session.set_frame("pf-wl-away", (300, 300, 400, 300))
        wait_for(lambda: self.session.frame("pf-wl-away") == (300, 300, 400, 300))
        self.session.activate("pf-wl-away")
        self.assertEqual(self.paneforge("--layout", "Rows 2").returncode, 0)
        # Both windows on zones of the right-hand output's three columns.
        zones = {"pf-x-away": 2, "pf-wl-away": 3}
        for caption, zone in zones.items():
            self.session.set_frame(caption, (2300, 300, 400, 300))
            wait_for(lambda: self.session.frame(caption) == (2300, 300, 400, 300))
            self.session.activate(caption)
            self.assertEqual(self.paneforge("--layout", "Columns 3").returncode, 0)
            placed = self.paneforge("--place", "zone:%d" % zone)
            self.assertEqual(placed.returncode, 0, placed.stderr)

        def column(zone):
            x1, x2 = round(1920 + 1920 * (zone - 1) / 3), round(1920 + 1920 * zone / 3)
            return (x1, 0, x2 - x1, 1080)
        for caption, zone in zones.items():
            self.assertEqual(self.session.frame(caption), column(zone), caption)
        layouts = r"(?m)^monitor\t%s\t[^\t]*\t%s$"
        try:
            self.switch(outputs[1], "off")
            for caption in zones:
                wait_for(lambda: self.session.frame(caption)[0] < 1920,
                         what=caption + " moved onto the left-hand output")
            listed = self.paneforge("--layouts").stdout
            self.assertRegex(listed, layouts % (left, "Rows 2"), listed)
            self.assertRegex(listed, (layouts % (right, "Columns 3"))[:-1] + r"\tabsent$", listed)
        finally:
            self.switch(outputs[1], "on")
        for caption, zone in zones.items():
            wait_for(lambda: self.session.frame(caption) == column(zone),
                     what="%s back on zone %d" % (caption, zone))
        listed = self.paneforge("--layouts").stdout
        self.assertRegex(listed, layouts % (left, "Rows 2"), listed)
        self.assertRegex(listed, layouts % (right, "Columns 3"), listed)

    def test_the_left_output_going_away_hands_its_layout_to_no_other(self):
        # The right-hand output becomes the first one: a layout that followed the order would
        # move to it.
        left, right = self.outputs()
        native(self.session, "pf-wl-left")
        native(self.session, "pf-wl-right")
        for caption, frame, layout in (("pf-wl-left", (300, 300, 400, 300), "Priority grid"),
                                       ("pf-wl-right", (2300, 300, 400, 300), "Grid 2x2")):
            self.session.set_frame(caption, frame)
            wait_for(lambda: self.session.frame(caption) == frame)
            self.session.activate(caption)
            assigned = self.paneforge("--layout", layout)
            self.assertEqual(assigned.returncode, 0, assigned.stderr)
        layouts = r"(?m)^monitor\t%s\t[^\t]*\t%s%s$"
        try:
            self.switch(left, "off")
            try:
                wait_for(lambda: self.monitors() == [right])
            except AssertionError:
                self.fail("Paneforge sees %s, not %s alone" % (self.monitors(), right))
            listed = self.paneforge("--layouts").stdout
            self.assertRegex(listed, layouts % (right, "Grid 2x2", ""), listed)
            self.assertRegex(listed, layouts % (left, "Priority grid", r"\tabsent"), listed)
        finally:
            self.switch(left, "on")
        wait_for(lambda: self.monitors() == [left, right], what="both monitors back")
        listed = self.paneforge("--layouts").stdout
        self.assertRegex(listed, layouts % (left, "Priority grid", ""), listed)
        self.assertRegex(listed, layouts % (right, "Grid 2x2", ""), listed)


class ZonesShownWhileDragging(OneSessionPerClass):
    """A drag over an output with the three-column layout shows every zone with its number on
    Paneforge's own layer surface, the zone under the pointer lit, and nothing else changes: the
    dragged window stays active and the drop lands on the zone. Two outputs, windows of both
    kinds; what shows is read from KWin's own screenshots and window list."""
    OUTPUTS = 2
    SCALE = 1

    @classmethod
    def setUpClass(cls):
        cls.session = Session(outputs=cls.OUTPUTS)
        if cls.SCALE != 1:
            # As the display settings do it, before Paneforge starts.
            name = cls.session.run(ARGS.output_switch, "list").stdout.split()[0]
            cls.session.run(ARGS.output_switch, name, "scale", str(cls.SCALE))
        cls.language = os.environ.get("PANEFORGE_SCREENSHOT_LANGUAGE", "en")
        cls.session.start_paneforge(language=cls.language)
        cls.windows = {"pf-x-zones": xlogo(cls.session, "pf-x-zones"),
                       "pf-wl-zones": native(cls.session, "pf-wl-zones")}
        layouts = os.path.join(cls.session.dir, "custom-layouts.json")
        with open(layouts, "w") as f:
            json.dump(FANCYZONES_THREE_COLUMNS, f)
        imported = cls.paneforge("--import-layouts", layouts)
        assert imported.returncode == 0, imported.stdout + imported.stderr
        # The layout on every output: --layout assigns it to the active window's.
        for area in cls.session.work_areas():
            on_it = (area[0] + 100, area[1] + 100, 400, 300)
            cls.session.set_frame("pf-x-zones", on_it)
            wait_for(lambda: cls.session.frame("pf-x-zones") == on_it)
            cls.session.activate("pf-x-zones")
            assigned = cls.paneforge("--layout", "Three columns")
            assert assigned.returncode == 0, assigned.stdout + assigned.stderr

    def overlay_windows(self):
        """KWin's windows of Paneforge's process: only its zones' surface, while shown."""
        pid = self.session.paneforge.pid
        return self.session.kwin(KWIN_COMPAT + """
            var list = windowList(), out = [];
            for (var i = 0; i < list.length; i++) {
                var c = list[i], g = c.frameGeometry;
                if (c.pid == %d)
                    out.push({active: c === activeWindow(), skipTaskbar: c.skipTaskbar,
                              frame: [g.x, g.y, g.width, g.height]});
            }
            return out;""" % pid)

    def test_every_zone_shows_on_the_dragged_windows_output_and_goes_at_the_drop(self):
        # The outputs as KWin lays them out: no panel, so each work area is its whole output.
        areas = self.session.work_areas()
        for (caption, other), output in itertools.product(
                (("pf-x-zones", "pf-wl-zones"), ("pf-wl-zones", "pf-x-zones")), range(self.OUTPUTS)):
            with self.subTest(window=caption, output=output):
                left, top, width, height = areas[output]
                # Sample points high up in zones 2 and 3, where neither window is. KWin 5.27's
                # virtual backend leaves a moved window's old pixels on its second output
                # (measured without Paneforge), so pixels are read on the first output only, and
                # only where KWin takes screenshots (there KWin's window list alone tells).
                lit_point = (left + width // 2, top + height // 20)
                unlit_point = (left + width * 5 // 6, top + height // 20)
                pixels_read = output == 0 and self.session.can_screenshot()
                start = (left + 100, top + 100, 400, 300)
                self.session.set_frame(other, (left + 100, top + height - 310, 400, 300))
                self.session.set_frame(caption, start)
                wait_for(lambda: self.session.frame(caption) == start
                         and self.session.frame(other) == (left + 100, top + height - 310, 400, 300))
                self.session.activate(caption)
                before = self.session.screenshot() if pixels_read else None
                shown = len(self.session.zone_overlays())
                try:
                    self.session.fake_input("move", left + 300, top + 110, "sleep", 50, "down",
                                            "sleep", 50, "move", left + 350, top + 200, "sleep", 50,
                                            "move", left + width // 2, top + height // 2, "sleep", 100)

                    def lit_zone_2():
                        drawn = [o for o in self.session.zone_overlays()[shown:] if o]
                        return drawn and drawn[-1]["lit"] == [2] and drawn[-1]
                    drawn = wait_for(lit_zone_2, what="zone 2 lit on Paneforge's surface")
                    self.assertEqual(drawn["zones"], 3)
                    self.assertEqual(drawn["frame"], areas[output])
                    self.assertEqual(drawn["surface"], (width, height))
                    self.assertEqual(drawn["scale"], self.SCALE, drawn)
                    self.assertTrue(close_to(drawn["drop"], third(areas[output], 1)), drawn)
                    # KWin shows the surface over the whole output, never active; the dragged
                    # window keeps the focus and its move.
                    overlay = wait_for(lambda: self.overlay_windows(), what="the surface in KWin")
                    self.assertEqual(overlay, [{"active": False, "skipTaskbar": True,
                                                "frame": list(areas[output])}])
                    self.assertTrue(self.session.window(caption)["active"], caption + " active")
                    if pixels_read:
                        during = wait_for(lambda: (lambda shot: self.session.pixel(shot, *lit_point)
                                                   != self.session.pixel(before, *lit_point) and shot)(
                                                       self.session.screenshot()),
                                          what="the zones in KWin's screenshot")
                        lit, unlit = (self.session.pixel(during, *p) for p in (lit_point, unlit_point))
                        self.assertNotEqual(unlit, self.session.pixel(before, *unlit_point),
                                            "the unlit zone 3 is not veiled")
                        # The lit zone in the preview's blue, the others a faint grey.
                        self.assertGreater(lit[2] - lit[0], unlit[2] - unlit[0] + 10, (lit, unlit))
                        folder = os.environ.get("PANEFORGE_SCREENSHOTS")
                        if folder and caption == "pf-x-zones" and self.SCALE == 1:
                            os.makedirs(folder, exist_ok=True)
                            self.session.save_png(during, os.path.join(
                                folder, "kwin-zones-%s.png" % self.language.split("_")[0]),
                                region=areas[output])
                finally:
                    self.session.fake_input("up")
                wait_for(lambda: close_to(self.session.frame(caption), third(areas[output], 1)),
                         what="zone 2 after the drop")
                wait_for(lambda: self.session.zone_overlays()[-1] is None, what="the zones hidden")
                wait_for(lambda: not self.overlay_windows(), what="the surface gone from KWin")
                if pixels_read:
                    # The veil goes with the surface (after KWin's fade of a closed surface).
                    wait_for(lambda: self.session.pixel(self.session.screenshot(), *unlit_point)
                             == self.session.pixel(before, *unlit_point), what="the veil gone")
                self.assertTrue(self.session.window(caption)["active"], caption + " active after")


class ZonesShownWhileDraggingAtScale2(ZonesShownWhileDragging):
    """The same on one output set to scale 2 (KDE's output management): the surface covers the
    output's logical size, 960x540, and is painted with twice the pixels."""
    OUTPUTS = 1
    SCALE = 2


class ZonesWithoutALayerSurface(unittest.TestCase):
    """Where Paneforge cannot reach the compositor's layer shell (here: no Wayland connection of
    its own, Qt off-screen), a drag with zones still shows KWin's outline of the drop frame and
    says why once in the trace."""

    NO_DISPLAY = {"WAYLAND_DISPLAY": "pf-no-such-display"}

    def setUp(self):
        self.session = Session(outputs=1)
        self.session.start_paneforge(platform="offscreen", extra_env=self.NO_DISPLAY)
        xlogo(self.session, "pf-x-outline")

    def tearDown(self):
        self.session.stop()

    def test_the_drop_frame_is_outlined_and_the_drop_lands(self):
        def paneforge(*arguments):
            # The running instance is found by its display's name.
            return self.session.command(*arguments, **self.NO_DISPLAY)
        layouts = os.path.join(self.session.dir, "custom-layouts.json")
        with open(layouts, "w") as f:
            json.dump(FANCYZONES_THREE_COLUMNS, f)
        self.assertEqual(paneforge("--import-layouts", layouts).returncode, 0)
        caption = "pf-x-outline"
        self.session.activate(caption)
        self.assertEqual(paneforge("--layout", "Three columns").returncode, 0)
        zone2 = third(self.session.work_areas()[0], 1)
        self.session.set_frame(caption, (100, 100, 400, 300))
        wait_for(lambda: self.session.frame(caption) == (100, 100, 400, 300))
        before = len(self.session.previews())
        self.session.fake_input("move", 300, 110, "sleep", 50, "down", "sleep", 50,
                                "move", 500, 300, "sleep", 50, "move", 1600, 540, "sleep", 50,
                                "move", 960, 540, "sleep", 100)
        try:
            wait_for(lambda: any(close_to(preview, zone2) for preview in self.session.previews()[before:]),
                     what="KWin's outline of zone 2")
        finally:
            self.session.fake_input("up")
        wait_for(lambda: close_to(self.session.frame(caption), zone2), what="zone 2 after the drop")
        told = [line for line in self.session.paneforge_output().splitlines()
                if "zones: shown as the compositor's outline" in line]
        self.assertEqual(len(told), 1, told)
        self.assertEqual(self.session.zone_overlays(), [])


class Lifecycle(unittest.TestCase):
    """KWin restarting under Paneforge, and Paneforge quitting."""

    def setUp(self):
        self.session = Session(outputs=1)

    def tearDown(self):
        self.session.stop()

    def test_kwin_restarts_and_paneforge_loads_its_agent_again(self):
        # A Wayland client dies with its compositor; Paneforge runs off-screen here so that it
        # survives KWin (as it would under a Qt that reconnects).
        self.session.start_paneforge(platform="offscreen")
        self.assertTrue(self.session.agent_loaded())
        subprocess.run([ARGS.rig, "kwin", self.session.dir, "stop"], check=True)
        subprocess.run([ARGS.rig, "kwin", self.session.dir, "start"], check=True,
                       capture_output=True)
        self.session.refresh_env()
        wait_for(self.session.agent_loaded, timeout=15, what="the agent loaded into the new KWin")
        wait_for(lambda: self.session.paneforge_output().count("registered with the desktop") >= 28,
                 timeout=15, what="shortcuts registered again")
        native(self.session, "pf-after-restart")
        self.session.activate("pf-after-restart")
        self.session.invoke("paneforge-left")
        wait_for(lambda: self.session.frame("pf-after-restart") == (0, 0, 960, 1080))
        self.assertIsNone(self.session.paneforge.poll(), "Paneforge outlived KWin's restart")

    def test_quitting_unloads_the_agent(self):
        self.session.start_paneforge()
        self.assertTrue(self.session.agent_loaded())
        self.session.stop_paneforge()
        self.assertFalse(self.session.agent_loaded())

    def test_kwins_quick_tiling_is_off_while_paneforge_runs_and_back_after(self):
        keys = ("ElectricBorderTiling", "ElectricBorderMaximize")
        with open(os.path.join(self.session.env["XDG_CONFIG_HOME"], "kwinrc"), "a") as f:
            f.write("[Windows]\nElectricBorderMaximize=true\n")
        self.session.start_paneforge()
        wait_for(lambda: tuple(map(self.session.kwinrc, keys)) == ("false", "false"),
                 what="quick tiling off in kwinrc")
        # KWin read it: a drop at the left edge ends on Paneforge's frame and stays there.
        xlogo(self.session, "pf-drop")
        self.session.activate("pf-drop")
        self.session.set_frame("pf-drop", (600, 300, 400, 300))
        wait_for(lambda: self.session.frame("pf-drop") == (600, 300, 400, 300))
        self.session.fake_input("move", 800, 310, "sleep", 50, "down", "sleep", 50,
                                "move", 700, 400, "sleep", 50, "move", 300, 540, "sleep", 50,
                                "move", 0, 540, "sleep", 300, "up")
        wait_for(lambda: self.session.frame("pf-drop") == (0, 0, 960, 1080), what="left half")
        time.sleep(1)
        self.assertEqual(self.session.frame("pf-drop"), (0, 0, 960, 1080))
        # A crash leaves them off; the next run keeps the user's values, not its own.
        self.session.paneforge.kill()
        self.session.paneforge.wait()
        self.assertEqual(tuple(map(self.session.kwinrc, keys)), ("false", "false"))
        self.session.start_paneforge()
        self.session.stop_paneforge()
        self.assertEqual(tuple(map(self.session.kwinrc, keys)), (None, "true"))

    def test_only_kwin_with_the_current_protocol_and_session_is_heard(self):
        self.session.start_paneforge()
        result = self.session.run("dbus-send", "--session", "--print-reply",
                                  "--dest=com.brightfen.Paneforge",
                                  "/com/brightfen/Paneforge/Bridge",
                                  "com.brightfen.Paneforge.Bridge1.Hello",
                                  'string:{"protocol":1,"agent":"intruder"}', check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("AccessDenied", result.stderr)
        # From KWin's own connection: a newer protocol is refused with the versions Paneforge
        # speaks, and an agent's report without the current session is stale.
        reply = agent_call(self.session, "Hello", {"protocol": 2, "agent": "future"})
        self.assertEqual((reply["protocol"], reply["ok"], reply["error"], reply["supported"]),
                         (1, False, "unsupported protocol", [1]))
        # Nor can a script guess the session: tokens are random, not a count of hellos.
        for guess in ("no such session", "0", "1", "2", "3"):
            reply = agent_call(self.session, "Report",
                               {"protocol": 1, "session": guess, "event": "activated"})
            self.assertEqual((reply["ok"], reply["error"]), (False, "stale session"), guess)
        # The real agent's session goes on: a placement still works.
        native(self.session, "pf-after-intruder")
        self.session.activate("pf-after-intruder")
        self.session.invoke("paneforge-right")
        wait_for(lambda: self.session.frame("pf-after-intruder") == (960, 0, 960, 1080))



def shortcut_setting(key_code, modifier_flags):
    """A shortcut as the settings file holds it: Paneforge's keyed archive, in base64."""
    def entry(name, value):
        return bytes([len(name)]) + name + b"i" + struct.pack("<q", value)
    archive = (b"PFKA\x01" + bytes([8]) + b"Shortcut" + b"\x02" + entry(b"KeyCode", key_code)
               + entry(b"ModifierFlags", modifier_flags))
    return {"base64": base64.b64encode(archive).decode()}


CONTROL_ALT = 0x40000 | 0x80000
# Ctrl+Alt+P: free in KDE, unlike the letters of Paneforge's own defaults.
VIRTUAL_KEY_P = 35


class HeldService:
    """A bus in front of the session's for Paneforge alone (tools/bus_hold_proxy.py) that holds
    its calls to one service while told to: for Paneforge the service is stopped, while KWin,
    which hosts KDE's shortcut service, goes on."""

    def __init__(self, session, service):
        self.address = "unix:path=" + os.path.join(session.dir, "held-bus")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "tools", "bus_hold_proxy.py"),
             self.address.split("=", 1)[1], service],
            env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        session.processes.append(self.process)
        # Its lines, read as they come (a select on the pipe misses lines already buffered).
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.strip())
                                         for line in self.process.stdout], daemon=True).start()
        self.held = 0
        assert self.answer() == "ready"

    def answer(self, timeout=20):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the bus proxy said nothing within %d s" % timeout)
        if line.startswith("held "):
            self.held += 1
        return line

    def command(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        while not self.answer().startswith(answer):
            pass

    def hold(self):
        self.command("hold", "holding")
        self.held = 0

    def wait_for_held_call(self, timeout=20):
        """Until Paneforge made a call that waits here."""
        while self.held == 0:
            self.answer(timeout)

    def release(self):
        self.command("release", "released")


class ShortcutServiceStopped(unittest.TestCase):
    """KDE's shortcut service silent for 10 s while Paneforge starts and while a shortcut changes:
    Paneforge goes on serving (its tray menu opens, the command line places), its event loop never
    waits for the service, and once the service answers the keys reach Paneforge."""

    HOLD = 10.0
    # A stall of seconds is the fault; the machine's own load may cost a fraction of one.
    LONGEST_STALL_MS = 2500

    def setUp(self):
        self.session = Session(outputs=1)
        self.tray_host = self.session.spawn(
            ["/usr/bin/python3", os.path.join(HERE, "status_notifier_host.py")],
            ready_line="ready")
        self.service = HeldService(self.session, "org.kde.kglobalaccel")
        native(self.session, "pf-held")

    def tearDown(self):
        self.session.stop()

    def serves_while_held(self, held_since):
        _, entries = open_tray_menu(self.session, self.item, timeout=5)
        self.assertIn("Left Half", entries)
        self.session.activate("pf-held")
        placed = subprocess.run([ARGS.paneforge, "--place", "right"],
                                env=dict(self.session.env, LANGUAGE="en"),
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(placed.returncode, 0, placed.stderr)
        self.assertEqual(self.session.frame("pf-held"), (960, 0, 960, 1080))
        listed = subprocess.run([ARGS.paneforge, "--shortcuts"],
                                env=dict(self.session.env, LANGUAGE="en"),
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("left\t", listed.stdout)
        self.assertLess(time.monotonic() - held_since, self.HOLD, "the checks outlasted the hold")
        # The service stays silent for the whole hold.
        time.sleep(self.HOLD - (time.monotonic() - held_since))

    def key_places_left(self, *keys):
        self.session.activate("pf-held")
        placed = subprocess.run([ARGS.paneforge, "--place", "fullScreen"],
                                env=dict(self.session.env, LANGUAGE="en"),
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(placed.returncode, 0, placed.stderr)
        steps = []
        for key in keys:
            steps += ["key", EVDEV[key], "down"]
        for key in reversed(keys):
            steps += ["key", EVDEV[key], "up"]
        self.session.fake_input(*steps)
        wait_for(lambda: self.session.frame("pf-held") == (0, 0, 960, 1080),
                 what="the left half by key")

    def registered_since(self, offset):
        wait_for(lambda: 'shortcut "left": registered with the desktop'
                 in self.session.paneforge_output()[offset:],
                 timeout=40, what="KDE's shortcut service's answer once it goes on")

    def assert_no_long_stall(self):
        stalls = [int(ms) for ms in re.findall(r"event loop: stalled (\d+) ms",
                                               self.session.paneforge_output())]
        self.assertTrue(all(ms < self.LONGEST_STALL_MS for ms in stalls), stalls)

    def test_start_up_with_the_service_stopped(self):
        self.service.hold()
        held_since = time.monotonic()
        self.session.start_paneforge(bus=self.service.address, registered=False,
                                     stall_monitor=True)
        self.item = tray_item(self.tray_host)
        self.service.wait_for_held_call()
        self.serves_while_held(held_since)
        released = len(self.session.paneforge_output())
        self.service.release()
        self.registered_since(released)
        self.key_places_left("ctrl", "alt", "left")
        self.assert_no_long_stall()

    def test_a_shortcut_changed_with_the_service_stopped(self):
        self.session.start_paneforge(bus=self.service.address, stall_monitor=True)
        self.item = tray_item(self.tray_host)
        self.service.hold()
        held_since = time.monotonic()
        path = os.path.join(self.session.env["XDG_CONFIG_HOME"], "com.brightfen.Paneforge",
                            "settings.json")
        with open(path) as f:
            settings = json.load(f)
        settings["left"] = shortcut_setting(VIRTUAL_KEY_P, CONTROL_ALT)
        # Saved as an editor saves, by a rename.
        with open(path + ".new", "w") as f:
            json.dump(settings, f)
        os.replace(path + ".new", path)
        self.service.wait_for_held_call()
        self.serves_while_held(held_since)
        released = len(self.session.paneforge_output())
        self.service.release()
        self.registered_since(released)
        self.key_places_left("ctrl", "alt", "p")
        self.assert_no_long_stall()


class BridgeRecovery(unittest.TestCase):
    """The bridge against an intruding script, a stopped Paneforge and an agent gone silent."""

    def setUp(self):
        self.session = Session(outputs=1)
        self.session.start_paneforge()
        native(self.session, "pf-recovery")
        self.session.activate("pf-recovery")

    def tearDown(self):
        self.session.stop()

    def place(self, target):
        """Places the active window with the command line; its frame when the command ended."""
        placed = subprocess.run([ARGS.paneforge, "--place", target],
                                env=dict(self.session.env, LANGUAGE="en"),
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(placed.returncode, 0, placed.stderr)
        return self.session.frame("pf-recovery")

    def test_an_intruding_script_cannot_take_the_session_over(self):
        # Another script inside KWin shares the agent's connection, but not its nonce: its hello
        # is refused and the real agent's session goes on.
        for hello in ({"protocol": 1, "agent": "kwin"},
                      {"protocol": 1, "agent": "kwin", "nonce": ""},
                      {"protocol": 1, "agent": "kwin", "nonce": "0" * 32}):
            reply = agent_call(self.session, "Hello", hello)
            self.assertEqual((reply["ok"], reply["error"]), (False, "unknown agent"), hello)
        self.assertEqual(self.place("right"), (960, 0, 960, 1080))
        self.session.invoke("paneforge-left")
        wait_for(lambda: self.session.frame("pf-recovery") == (0, 0, 960, 1080), what="left")
        # The nonce was on disk only until the agent's hello.
        private = os.path.join(self.session.env["XDG_RUNTIME_DIR"], "paneforge")
        self.assertEqual([name for name in os.listdir(private) if name.startswith("kwin-agent")]
                         if os.path.isdir(private) else [], [])

    def test_paneforge_stopped_for_30_s_places_within_seconds_of_going_on(self):
        # Longer than the bus's 25-s time-out of the agent's held Pull, which KWin answers with
        # nothing at all.
        self.session.paneforge.send_signal(signal.SIGSTOP)
        try:
            time.sleep(30)
        finally:
            self.session.paneforge.send_signal(signal.SIGCONT)
        self.assertEqual(self.place("right"), (960, 0, 960, 1080))
        self.session.invoke("paneforge-left")
        wait_for(lambda: self.session.frame("pf-recovery") == (0, 0, 960, 1080), what="left")

    def test_a_quick_tiled_window_leaves_its_tile_when_placed(self):
        if kwin_version() < (6, 0):
            self.skipTest("KWin 5.27 gives scripts no tiles")
        self.session.kwin(KWIN_COMPAT + "workspace.slotWindowQuickTileLeft(); return true;")
        wait_for(lambda: self.session.kwin(KWIN_COMPAT + "return !!activeWindow().tile;"),
                 what="KWin's own quick tile")
        self.assertEqual(self.place("right"), (960, 0, 960, 1080))
        # Kept in its tile, the window would go back to the left half at the next layout change.
        self.assertFalse(self.session.kwin(KWIN_COMPAT + "return !!activeWindow().tile;"))

    def test_an_agent_that_stops_pulling_is_loaded_again(self):
        # Unloaded behind Paneforge's back: it never says goodbye, it only stops pulling.
        self.session.scripting("unloadScript", "paneforge-agent")
        self.assertFalse(self.session.agent_loaded())
        wait_for(lambda: "it is lost" in self.session.paneforge_output(), timeout=60,
                 what="Paneforge noticing the silent agent")
        wait_for(self.session.agent_loaded, timeout=15, what="the agent loaded again")
        wait_for(lambda: self.session.paneforge_output().count("connected, session") >= 2,
                 timeout=15, what="the new agent's hello")
        self.session.activate("pf-recovery")
        self.assertEqual(self.place("right"), (960, 0, 960, 1080))

def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--paneforge", required=True)
    parser.add_argument("--fake-input", required=True)
    parser.add_argument("--wayland-window", required=True)
    parser.add_argument("--output-switch", required=True)
    parser.add_argument("--rig", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
