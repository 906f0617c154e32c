#!/usr/bin/python3
"""Shortcuts pressed right after a keyboard mapping change: none may be lost.

Paneforge runs on a private rig desktop (openbox) with its trace on, while two busy loops load
the machine. Each round changes the keyboard mapping, then presses Ctrl+Alt+Right (XTest) at
once, a few hundred microseconds to a few milliseconds later, and waits until Paneforge has
handled the round: the press is counted when Paneforge's trace says "right clicked!".

  mapping_change_presses.py PANEFORGE [--rounds N] [--report-only]

Kinds of change, N rounds each:
  xmodmap   a key Paneforge does not use is given its own symbols again (xmodmap -e)
  layout    the layout switches between us and de (setxkbmap)
Then, with --report-only absent, the checks: no press lost, and each unrelated change left every
grab as it was (Paneforge's trace: "grabs unchanged"). --report-only prints the figures and
exits 0 (to measure a build whose grabber regrabs everything).
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RIG = os.path.join(ROOT, "tests", "rig", "rig")
MAPPING_LINE = "keyboard mapping changed"


class Rig:
    def __init__(self, paneforge):
        self.processes = []
        self.work = tempfile.mkdtemp(prefix="pf-mapping-")
        out = subprocess.run([RIG, "start", "--layout", "single", "--wm", "openbox", "--owner",
                              str(os.getpid())], check=True, capture_output=True,
                             text=True).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        self.rig_dir = values["RIG_DIR"]
        os.environ["DISPLAY"] = values["DISPLAY"]
        config = os.path.join(self.work, "config", "com.brightfen.Paneforge")
        os.makedirs(config)
        with open(os.path.join(config, "settings.json"), "w") as f:
            f.write('{"PFFirstLaunch": true}')
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                        XDG_STATE_HOME=os.path.join(self.work, "state"),
                        XDG_RUNTIME_DIR=os.path.join(self.work, "run"), LANGUAGE="en",
                        PANEFORGE_TRACE="1",
                        PANEFORGE_API_BASE_ADDRESS="http://127.0.0.1:9",
                        PANEFORGE_REPORT_BASE_ADDRESS="http://127.0.0.1:9",
                        PANEFORGE_USAGE_COLLECTOR_ADDRESS="")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.trace_path = os.path.join(self.work, "paneforge.log")
        self.trace_file = open(self.trace_path, "w")
        self.paneforge = self.spawn([paneforge], stdout=self.trace_file,
                                    stderr=subprocess.STDOUT)
        self.d = xdisplay.Display()

    def spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        subprocess.run([RIG, "stop", self.rig_dir], check=False, capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def trace(self):
        with open(self.trace_path, errors="replace") as f:
            return f.read()

    def count(self, text):
        return self.trace().count(text)

    def wait(self, probe, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.paneforge.poll() is not None:
                sys.exit("mapping_change_presses: Paneforge exited:\n" + self.trace()[-3000:])
            if probe():
                return True
            time.sleep(0.005)
        return False

    def keycode(self, name):
        return self.d.keysym_to_keycode(XK.string_to_keysym(name))

    def press(self, names):
        codes = [self.keycode(name) for name in names]
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()


def busy_loops(count):
    return [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"]) for _ in range(count)]


def mapping_lines(rig):
    return [line for line in rig.trace().splitlines() if MAPPING_LINE in line]


def run_rounds(rig, kind, rounds):
    """Returns how many presses were lost."""
    lost = 0
    layouts = ["de", "us"]
    for number in range(rounds):
        before_clicks = rig.count("right clicked!")
        before_changes = rig.count(MAPPING_LINE)
        if kind == "xmodmap":
            # The grave key, which no shortcut uses, gets its own symbols again.
            command = ["xmodmap", "-e", "keycode 49 = grave asciitilde"]
        else:
            command = ["setxkbmap", layouts[number % 2]]
        subprocess.run(command, env=rig.env, check=True)
        # At once, or a little later: the press lands before, during or after Paneforge's
        # handling of the change.
        time.sleep(random.uniform(0, 0.004))
        rig.press(["Control_L", "Alt_L", "Right"])
        if not rig.wait(lambda: rig.count("right clicked!") > before_clicks, timeout=3.0):
            lost += 1
        # The round ends once Paneforge has dealt with the change, so rounds stay apart.
        rig.wait(lambda: rig.count(MAPPING_LINE) > before_changes, timeout=3.0)
    return lost


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("paneforge")
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--report-only", action="store_true")
    args = parser.parse_args()

    rig = Rig(args.paneforge)
    loops = []
    failures = []
    try:
        if not rig.wait(lambda: re.search(r'shortcut "right":.*, grabbed', rig.trace()), 15.0):
            sys.exit("mapping_change_presses: Paneforge did not grab Ctrl+Alt+Right:\n" +
                     rig.trace()[-3000:])
        # The first XTest key makes the server switch the core keyboard to the XTest device,
        # itself a mapping change: have it happen before the rounds.
        seen = rig.count(MAPPING_LINE)
        rig.press(["Shift_L"])
        rig.wait(lambda: rig.count(MAPPING_LINE) > seen, timeout=3.0)
        loops = busy_loops(2)
        for kind in ("xmodmap", "layout"):
            seen = len(mapping_lines(rig))
            lost = run_rounds(rig, kind, args.rounds)
            lines = mapping_lines(rig)[seen:]
            touched = [line for line in lines if "grabs unchanged" not in line]
            print("%s: %d rounds, %d presses lost; %d mapping changes handled, %d of them "
                  "touched grabs" % (kind, args.rounds, lost, len(lines), len(touched)),
                  flush=True)
            if lost:
                failures.append("%s: %d of %d presses lost" % (kind, lost, args.rounds))
            if touched:
                failures.append("%s: %d unrelated mapping changes touched grabs, e.g. %r" %
                                (kind, len(touched), touched[0]))
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        rig.close()
    if failures and not args.report_only:
        print("mapping_change_presses: FAILED: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
