#!/usr/bin/python3
"""The KWin agent alone on a headless KWin (tests/rig/kwin-rig), with this test standing at
Paneforge's end of the bridge: a setFrame whose frame is missing or cannot be read (a fraction,
a negative or zero size, a coordinate beyond 2^24, text) is answered at once with ok:false, is
never reported a success later, and moves nothing; a valid one still moves the window; screens
are reported as whole rectangles, as Paneforge takes them. During a drag (KWin's fake input): a
zone table of 2048 cells is taken and one of 2049 refused; a monitor's zones are shown as KWin's
outline of the drop frame, replaced, refused whole when unreadable and hidden, also by the drop;
the move's events carry no modifiers, which a KWin script cannot read.

  agent_commands_test.py --rig KWIN_RIG --agent paneforge-agent.js --fake-input PF_FAKE_INPUT
"""
import argparse
import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# Paneforge's end of the bridge as the GNOME agent's test has it: it answers whichever
# compositor's connection owns the name it is given.
sys.path.insert(0, os.path.join(HERE, "..", "gnome"))
from gnome_session import BridgePeer, wait_for  # noqa: E402
from fake_input import FakeInput  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

ARGS = None


def rect(x, y, w, h):
    return dict(x=x, y=y, width=w, height=h)


class KWinRig:
    """A kwin-rig session, stopped by its own stop command (which knows its processes)."""

    def __init__(self):
        out = subprocess.run([ARGS.rig, "start", "--outputs", "1", "--owner", str(os.getpid())],
                             check=True, capture_output=True, text=True).stdout
        self.env = dict(os.environ)
        for line in out.splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                self.env[key] = value
        self.dir = self.env["RIG_DIR"]
        self.processes = []
        self.input = FakeInput(ARGS.fake_input, self.env, self.processes)

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        subprocess.run([ARGS.rig, "stop", self.dir], check=False)

    def bus(self):
        return Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def run_agent(self, connection):
        """Loads the agent as Paneforge's loader does; its object is /Scripting/Script<id> since
        KWin 6, /<id> before."""
        def call(path, interface, method, args, reply_type):
            return connection.call_sync("org.kde.KWin", path, interface, method, args,
                                        GLib.VariantType(reply_type) if reply_type else None,
                                        Gio.DBusCallFlags.NONE, 20000, None)
        script_id = call("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                         GLib.Variant("(ss)", (ARGS.agent, "paneforge-agent")), "(i)").unpack()[0]
        last = None
        for path in ("/Scripting/Script%d" % script_id, "/%d" % script_id):
            try:
                call(path, "org.kde.kwin.Script", "run", None, None)
                return
            except GLib.Error as error:
                last = error
        raise last

    def fake_input(self, *steps):
        self.input.send(*steps)

    def agent_log(self, after=0):
        """The agent's lines in KWin's log, from line `after` on."""
        with open(os.path.join(self.dir, "kwin.log"), errors="replace") as f:
            return [line.split("paneforge-agent: ", 1)[1].strip()
                    for line in f if "paneforge-agent: " in line][after:]

    def xlogo(self, title):
        self.processes.append(subprocess.Popen(
            ["xlogo", "-geometry", "400x300+300+200", "-title", title], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))


def settle(seconds):
    """Runs the main context (the peer keeps answering) for that long: for what must not come."""
    deadline = time.monotonic() + seconds
    try:
        wait_for(lambda: time.monotonic() > deadline, seconds + 5, "time to pass")
    except AssertionError:
        pass


def agent_with_a_window(title):
    """A rig running the agent, with an xlogo of that title: the rig, the bridge's peer and the
    window's id."""
    rig = KWinRig()
    try:
        peer = BridgePeer(rig, agent_name="org.kde.KWin")
        rig.run_agent(rig.bus())
        peer.wait_connected()
        rig.xlogo(title)
        added = peer.wait_event("windowAdded", where=lambda e: e["window"]["title"] == title)
    except BaseException:
        rig.stop()
        raise
    return rig, peer, added["window"]["id"]


class SetFrameChecksItsFrame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig, cls.peer, cls.window = agent_with_a_window("pf-checked")
        cls.request = 0

    @classmethod
    def tearDownClass(cls):
        cls.peer.close()
        cls.rig.stop()

    def set_frame(self, **fields):
        SetFrameChecksItsFrame.request += 1
        request = SetFrameChecksItsFrame.request
        after = len(self.peer.events)
        self.peer.send("setFrame", request=request, id=self.window, **fields)
        done = self.peer.wait_event("frameSet", seconds=10, after=after,
                                    where=lambda e: e.get("request") == request)
        return request, after, done

    def test_a_frame_that_cannot_be_read_is_refused_and_moves_nothing(self):
        cases = {
            "no frame": {},
            "null": dict(frame=None),
            "a fraction": dict(frame=dict(x=10.5, y=0, width=400, height=300)),
            "a negative width": dict(frame=rect(0, 0, -400, 300)),
            "a zero height": dict(frame=rect(0, 0, 400, 0)),
            "beyond 2^24": dict(frame=rect(16777217, 0, 400, 300)),
            "a huge number": dict(frame=dict(x=1e300, y=0, width=400, height=300)),
            "text": dict(frame=dict(x="0", y=0, width=400, height=300)),
            "a list": dict(frame=[0, 0, 400, 300]),
        }
        for name, fields in cases.items():
            with self.subTest(name):
                request, after, done = self.set_frame(**fields)
                self.assertEqual((done["ok"], done.get("error")), (False, "no valid frame"))
                # Past the agent's own 500-ms wait: no later answer, no frame change.
                settle(1.2)
                later = [e for e in self.peer.events[after:]
                         if (e["event"] == "frameSet" and e.get("request") == request and e is not done)
                         or (e["event"] == "frameChanged" and e["id"] == self.window)]
                self.assertEqual(later, [])

    def test_screens_are_reported_as_whole_rectangles(self):
        snapshot = self.peer.wait_event("snapshot")
        for screen in snapshot["screens"]:
            for area in ("frame", "workArea"):
                self.assertEqual(sorted(screen[area]), ["height", "width", "x", "y"], screen)
                self.assertTrue(all(isinstance(v, int) for v in screen[area].values()), screen)

    def test_a_valid_frame_still_moves_the_window(self):
        _, _, done = self.set_frame(frame=rect(0, 0, 960, 540))
        self.assertEqual((done["ok"], done["frame"]), (True, rect(0, 0, 960, 540)))


class ZonesDuringADrag(unittest.TestCase):
    """One drag of an xlogo, held while the cases run in order."""

    @classmethod
    def setUpClass(cls):
        cls.rig, cls.peer, cls.window = agent_with_a_window("pf-dragged")
        try:
            cls.peer.send("setFrame", request=1, id=cls.window, frame=rect(600, 300, 400, 300))
            cls.peer.wait_event("frameSet", where=lambda e: e.get("request") == 1)
            after = len(cls.peer.events)
            # The title bar is the frame's top strip.
            cls.rig.fake_input("move", 800, 310, "sleep", 50, "down", "sleep", 50, "move", 780, 320,
                               "sleep", 50)
            cls.started = cls.peer.wait_event("moveStarted", after=after)
        except BaseException:
            cls.rig.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rig.fake_input("up")
        cls.peer.close()
        cls.rig.stop()

    def carried_out(self):
        """Waits until every command sent so far has been carried out."""
        after = len(self.peer.events)
        self.peer.send("setFrame", request=0, id="no-such-window", frame=rect(0, 0, 10, 10))
        self.peer.wait_event("frameSet", after=after, where=lambda e: e.get("request") == 0)

    def test_1_the_move_carries_no_modifiers(self):
        self.assertEqual(self.started["id"], self.window)
        self.assertNotIn("modifiers", self.started)

    def test_2_a_zone_table_of_2048_cells_is_taken_and_one_of_2049_refused(self):
        here, there = rect(760, 300, 40, 40), rect(680, 300, 40, 40)
        filler = [rect(0, 0, 1, 1)] * 2046
        for cells, taken in (([here, there] + filler + [rect(0, 0, 1, 1)], False),
                             ([here, there] + filler, True)):
            with self.subTest(len(cells)):
                log = len(self.rig.agent_log())
                self.peer.send("zones", cells=cells)
                self.carried_out()
                refusals = [line for line in self.rig.agent_log(log) if line.startswith("refused command zones")]
                self.assertEqual(bool(refusals), not taken, refusals)
                after = len(self.peer.events)
                self.rig.fake_input("move", 700, 320, "sleep", 100)
                if taken:
                    step = self.peer.wait_event("moveStep", after=after)
                    self.assertEqual((step["pointer"], "modifiers" in step), (dict(x=700, y=320), False))
                else:
                    settle(0.5)
                    self.assertEqual([e for e in self.peer.events[after:] if e["event"] == "moveStep"], [])
                self.rig.fake_input("move", 780, 320, "sleep", 50)

    def test_3_zones_show_the_drop_frame_as_the_outline(self):
        columns = [dict(frame=rect(0, 0, 640, 1080), number=1, lit=False),
                   dict(frame=rect(640, 0, 640, 1080), number=2, lit=True),
                   dict(frame=rect(1280, 0, 640, 1080), number=3, lit=False)]
        log = len(self.rig.agent_log())
        self.peer.send("showZones", zones=columns, drop=rect(640, 0, 640, 1080))
        self.peer.send("showZones", zones=columns[:2], drop=rect(0, 0, 1280, 1080))
        self.carried_out()
        self.assertEqual(self.rig.agent_log(log), ['preview {"x":640,"y":0,"width":640,"height":1080}',
                                                   'preview {"x":0,"y":0,"width":1280,"height":1080}'])
        zone = columns[0]
        bad = {
            "no zones": dict(drop=zone["frame"]),
            "129 zones": dict(zones=[dict(zone, number=1 + i % 128) for i in range(129)], drop=zone["frame"]),
            "a frame out of range": dict(zones=[dict(zone, frame=rect(0, 0, -1, 10))], drop=zone["frame"]),
            "number 0": dict(zones=[dict(zone, number=0)], drop=zone["frame"]),
            "a fractional number": dict(zones=[dict(zone, number=1.5)], drop=zone["frame"]),
            "lit as text": dict(zones=[dict(zone, lit="yes")], drop=zone["frame"]),
            "no drop": dict(zones=[zone]),
            "a drop out of range": dict(zones=[zone], drop=rect(0, 0, 2 ** 24 + 1, 10)),
        }
        for name, fields in bad.items():
            with self.subTest(name):
                log = len(self.rig.agent_log())
                self.peer.send("showZones", **fields)
                self.carried_out()
                lines = self.rig.agent_log(log)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("refused command showZones"), lines)

    def test_4_zones_go_with_hide_preview_and_with_the_drop(self):
        zones = [dict(frame=rect(0, 0, 960, 1080), number=1, lit=True)]
        log = len(self.rig.agent_log())
        self.peer.send("showZones", zones=zones, drop=rect(0, 0, 960, 1080))
        self.peer.send("hidePreview")
        self.peer.send("showZones", zones=zones, drop=rect(0, 0, 960, 1080))
        self.carried_out()
        after = len(self.peer.events)
        self.rig.fake_input("up", "sleep", 50)
        self.peer.wait_event("moveFinished", after=after)
        wait_for(lambda: "zones hidden at the move's end" in self.rig.agent_log(log), 10, "the outline hidden")
        self.assertEqual(self.rig.agent_log(log), ['preview {"x":0,"y":0,"width":960,"height":1080}',
                                                   "preview hidden",
                                                   'preview {"x":0,"y":0,"width":960,"height":1080}',
                                                   "zones hidden at the move's end"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--rig", required=True)
    parser.add_argument("--agent", required=True)
    parser.add_argument("--fake-input", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.agent = os.path.abspath(ARGS.agent)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
