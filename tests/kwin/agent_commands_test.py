#!/usr/bin/python3
"""The KWin agent alone on a headless KWin (tests/rig/kwin-rig), with this test standing at
Paneforge's end of the bridge: a setFrame whose frame is missing or cannot be read (a fraction,
a negative or zero size, a coordinate beyond 2^24, text) is answered at once with ok:false, is
never reported a success later, and moves nothing; a valid one still moves the window; screens
are reported as whole rectangles, as Paneforge takes them.

  agent_commands_test.py --rig KWIN_RIG --agent paneforge-agent.js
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


class SetFrameChecksItsFrame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = KWinRig()
        try:
            cls.peer = BridgePeer(cls.rig, agent_name="org.kde.KWin")
            cls.rig.run_agent(cls.rig.bus())
            cls.peer.wait_connected()
            cls.rig.xlogo("pf-checked")
            added = cls.peer.wait_event("windowAdded",
                                        where=lambda e: e["window"]["title"] == "pf-checked")
            cls.window = added["window"]["id"]
        except BaseException:
            cls.rig.stop()
            raise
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


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--rig", required=True)
    parser.add_argument("--agent", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.agent = os.path.abspath(ARGS.agent)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
