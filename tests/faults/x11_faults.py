#!/usr/bin/python3
"""X faults against the whole program: Paneforge runs on a private rig desktop (two monitors,
openbox) while its desktop misbehaves. After each fault Paneforge must still place a window with
its shortcut, or (when the X server itself dies) exit with one clear line: never a crash or a
hang.

  x11_faults.py PANEFORGE [--cycles N] [--storm-seconds S]

Faults, in order: N windows created and destroyed (default 1000) while shortcuts place the active
window and tile everything; a title-bar drag of a client that changes its title 10,000 times a
second; openbox killed (SIGKILL) and started again; the X server killed (SIGKILL).
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay
import Xlib.error

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RIG = os.path.join(ROOT, "tests", "rig", "rig")
CROWD = os.path.join(ROOT, "tests", "rig", "crowd.py")
LEFT_HALF = (0, 0, 960, 1080)
RIGHT_HALF = (960, 0, 960, 1080)


class Desktop:
    def __init__(self, paneforge):
        self.processes = []
        self.work = tempfile.mkdtemp(prefix="pf-x11faults-")
        out = subprocess.run([RIG, "start", "--layout", "side", "--wm", "openbox", "--owner",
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
                        # No service on this port: the start-up requests fail at once.
                        PANEFORGE_API_BASE_ADDRESS="http://127.0.0.1:9",
                        PANEFORGE_REPORT_BASE_ADDRESS="http://127.0.0.1:9",
                        PANEFORGE_USAGE_COLLECTOR_ADDRESS="")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.paneforge_out = open(os.path.join(self.work, "paneforge.out"), "w+")
        self.paneforge = subprocess.Popen([paneforge], env=self.env, stdout=self.paneforge_out,
                                          stderr=subprocess.STDOUT)
        self.processes.append(self.paneforge)
        self.d = xdisplay.Display()
        self.root = self.d.screen().root

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        subprocess.run([RIG, "stop", self.rig_dir], check=False, capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def tool(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True,
                              timeout=30)

    def pids(self, role):
        with open(os.path.join(self.rig_dir, "pids")) as f:
            return [int(line.split()[1]) for line in f if line.split()[0] == role]

    def wait(self, probe, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = probe()
            if value:
                return value
            time.sleep(0.05)
        return None

    def client_named(self, instance):
        prop = self.root.get_full_property(self.d.intern_atom("_NET_CLIENT_LIST"),
                                           X.AnyPropertyType)
        for wid in (prop.value if prop else []):
            window = self.d.create_resource_object("window", wid)
            try:
                wm_class = window.get_wm_class()
            except Xlib.error.XError:
                continue
            if wm_class and wm_class[0] == instance:
                return window
        return None

    def frame(self, client):
        """The outer frame: the client's ancestor just below the root."""
        try:
            window = client
            while True:
                tree = window.query_tree()
                if tree.parent == self.root or tree.parent == 0:
                    break
                window = tree.parent
            g = window.get_geometry()
            origin = window.translate_coords(self.root, 0, 0)
            return (-origin.x - g.border_width, -origin.y - g.border_width,
                    g.width + 2 * g.border_width, g.height + 2 * g.border_width)
        except Xlib.error.XError:
            return None

    def places(self, client, key, target, timeout=15.0):
        """Activates the client and presses the shortcut until its frame is at the target."""
        wid = str(client.id)

        def attempt():
            self.tool("wmctrl", "-i", "-r", wid, "-e", "0,500,300,300,200")
            self.tool("xdotool", "windowactivate", "--sync", wid)
            self.tool("xdotool", "key", key)
            return self.wait(lambda: self.frame(client) == target, timeout=2.0)

        return self.wait(attempt, timeout=timeout) is not None

    def grab_state(self, pointer):
        """Whether another client holds the pointer or keyboard grab (a drag never ended)."""
        if pointer:
            status = self.root.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, 0, 0,
                                            X.CurrentTime)
            self.d.ungrab_pointer(X.CurrentTime)
        else:
            status = self.root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync,
                                             X.CurrentTime)
            self.d.ungrab_keyboard(X.CurrentTime)
        self.d.sync()
        return "free" if status == X.GrabSuccess else "held by another client (%d)" % status

    def alive(self):
        return self.paneforge.poll() is None


def fault_churn(desk, logo, cycles):
    crowd = desk.spawn(["/usr/bin/python3", CROWD, "200", "--churn", "--cycles", str(cycles)],
                       stdout=subprocess.PIPE, text=True)
    presses = 0
    while crowd.poll() is None:
        for key in ("ctrl+alt+Left", "ctrl+alt+x", "ctrl+alt+Right", "ctrl+alt+Return"):
            desk.tool("xdotool", "key", key)
            presses += 1
    churned = crowd.stdout.read().strip().splitlines()[-1:]
    crowd.wait()
    ok = desk.alive() and desk.places(logo, "ctrl+alt+Right", RIGHT_HALF)
    return ok, "%s, %d shortcut presses during it" % (" ".join(churned), presses)


def cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def fault_title_storm_drag(desk, logo, seconds):
    cpu_before = cpu_ms(desk.paneforge.pid)
    storm = desk.spawn(["/usr/bin/python3", CROWD, "1", "--title-storm", "10000"])
    window = desk.wait(lambda: desk.client_named("crowd0"))
    if window is None:
        return False, "the storming client never appeared"
    desk.tool("wmctrl", "-i", "-r", str(window.id), "-e", "0,600,400,300,200")
    desk.tool("xdotool", "windowactivate", "--sync", str(window.id))
    x, y, w, _ = desk.wait(lambda: desk.frame(window))
    # A title-bar drag across the left monitor: 2,000 pointer motions, then release.
    desk.tool("xdotool", "mousemove", str(x + w // 2), str(y + 8), "mousedown", "1")
    steps = 2000
    end = time.monotonic() + seconds
    args = []
    for i in range(steps):
        args += ["mousemove", str(x + w // 2 - (i * 580) // steps), str(y + 8 + (i * 300) // steps)]
        if len(args) >= 200:
            desk.tool("xdotool", *args)
            args = []
    if args:
        desk.tool("xdotool", *args)
    while time.monotonic() < end:
        time.sleep(0.1)
    desk.tool("xdotool", "mouseup", "1")
    storm.kill()
    storm.wait()
    alive = desk.alive()
    cpu_storm = cpu_ms(desk.paneforge.pid) - cpu_before if alive else float("nan")
    stopped = time.monotonic()
    # The window manager works off the storm's backlog first (it redraws the title bar for each
    # change): how long until it moves a window for wmctrl, as a yardstick for Paneforge. On a
    # busy machine that alone can take over a minute; Paneforge is judged once openbox is back.
    desk.tool("wmctrl", "-i", "-r", str(logo.id), "-e", "0,400,300,300,200")
    if desk.wait(lambda: desk.frame(logo)[0:2] == (400, 300), timeout=240) is None:
        return False, "openbox did not move a window within 240 s of the storm's end"
    window_manager_back = time.monotonic() - stopped
    ok = alive and desk.places(logo, "ctrl+alt+Left", LEFT_HALF, timeout=60)
    return ok, ("Paneforge's CPU time during the storm %.0f ms; "
                "drag of %d motions over %.0f s while the title changed; alive %s; openbox "
                "moved a window again %.1f s after the storm, Paneforge placed one %.1f s after "
                "it; logo at %s, pointer %s, keyboard %s" % (
                    cpu_storm, steps, seconds, alive, window_manager_back,
                    time.monotonic() - stopped, desk.frame(logo),
                                             desk.grab_state(pointer=True),
                                             desk.grab_state(pointer=False)))


def fault_window_manager_restart(desk):
    for pid in desk.pids("wm"):
        os.kill(pid, signal.SIGKILL)
    subprocess.run(["sed", "-i", "/^wm /d", os.path.join(desk.rig_dir, "pids")], check=True)
    time.sleep(0.5)
    alive_without = desk.alive()
    subprocess.run([RIG, "wm", desk.rig_dir, "start", "openbox"], check=True,
                   capture_output=True)
    logo = desk.wait(lambda: desk.client_named("faultlogo"))
    ok = alive_without and logo is not None and desk.places(logo, "ctrl+alt+Left", LEFT_HALF)
    return ok, "alive while no window manager ran: %s" % alive_without


def fault_server_killed(desk):
    for pid in desk.pids("server"):
        os.kill(pid, signal.SIGKILL)
    try:
        status = desk.paneforge.wait(timeout=15)
    except subprocess.TimeoutExpired:
        return False, "still running 15 s after the X server died (a hang)"
    desk.paneforge_out.flush()
    desk.paneforge_out.seek(0)
    lines = [line for line in desk.paneforge_out.read().splitlines() if line.strip()]
    # Paneforge's own line and nothing else about it (Qt's and Xlib's would say "X11" or "XIO").
    fatal = [line for line in lines
             if "X server" in line or "X11" in line or "XIO" in line or "display" in line.lower()]
    ok = status == 1 and fatal == ["Fatal error: lost the connection to the X server"]
    return ok, "exit status %d, lines about it: %s" % (status, json.dumps(fatal))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("paneforge")
    parser.add_argument("--cycles", type=int, default=1000)
    parser.add_argument("--storm-seconds", type=float, default=3.0)
    args = parser.parse_args()
    desk = Desktop(args.paneforge)
    results = []
    try:
        desk.spawn(["xlogo", "-name", "faultlogo", "-geometry", "300x200+500+300"])
        logo = desk.wait(lambda: desk.client_named("faultlogo"))
        ready = logo is not None and desk.places(logo, "ctrl+alt+Left", LEFT_HALF, timeout=30)
        results.append(("Paneforge places a window before any fault", ready, ""))
        if ready:
            for name, run in (
                    ("%d windows created and destroyed during placements and tile-all" %
                     args.cycles, lambda: fault_churn(desk, logo, args.cycles)),
                    ("a title-bar drag of a client changing its title 10,000 times a second",
                     lambda: fault_title_storm_drag(desk, logo, args.storm_seconds)),
                    ("openbox killed and restarted", lambda: fault_window_manager_restart(desk)),
                    ("the X server killed", lambda: fault_server_killed(desk))):
                ok, detail = run()
                results.append((name, ok, detail))
                print("%-4s %s: %s" % ("ok" if ok else "FAIL", name, detail), flush=True)
                if not ok:
                    break
    finally:
        desk.paneforge_out.flush()
        desk.paneforge_out.seek(0)
        output = desk.paneforge_out.read()
        desk.close()
    if not all(ok for _, ok, _ in results):
        print("FAILED:", [name for name, ok, _ in results if not ok])
        print("Paneforge's output:\n" + output[-4000:])
        sys.exit(1)
    print("Paneforge survived every X fault")


if __name__ == "__main__":
    main()
