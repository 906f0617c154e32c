#!/usr/bin/python3
"""paneforge --install-gnome-extension on a fresh home of a real GNOME Shell session: the
extension lands in the user's extensions folder in the form the shell loads, joins the user's
enabled extensions without disturbing the others, and a second run changes nothing. Paneforge,
started before the shell has loaded it, refuses placements; after a shell start (the log-in
again) the extension connects, without a restart of Paneforge, and `paneforge --place left` puts
the focused native Wayland window exactly on the left half of the work area.

  install_test.py PANEFORGE_BINARY
"""
import json
import os
import subprocess
import sys

from gnome_session import Rig, wait_for

UUID = "paneforge@brightfen.com"


def main():
    paneforge = sys.argv[1]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
            print("FAIL: " + message, flush=True)

    # The user already has an extension enabled, and one switched off, with awkward names.
    rig = Rig(settings=[("org.gnome.shell", "disabled-extensions", "['other@it\\'s.org']")])
    app = None
    try:
        enabled_before = subprocess.run(["gsettings", "get", "org.gnome.shell", "enabled-extensions"],
                                        env=rig.env, capture_output=True, text=True).stdout.strip()
        folder = os.path.join(rig.env["HOME"], ".local/share/gnome-shell/extensions", UUID)
        check(not os.path.exists(folder), "a fresh home has no extension")

        for attempt in (1, 2):
            run = subprocess.run([paneforge, "--install-gnome-extension"], env=rig.env,
                                 capture_output=True, text=True, timeout=60)
            check(run.returncode == 0, "install %d exited %d: %s" % (attempt, run.returncode, run.stderr))
            check("log out and back in" in run.stdout, "install %d tells to log in again: %s" % (attempt, run.stdout))
            enabled = subprocess.run(["gsettings", "get", "org.gnome.shell", "enabled-extensions"],
                                     env=rig.env, capture_output=True, text=True).stdout.strip()
            check(enabled == enabled_before[:-1] + ", '%s']" % UUID,
                  "install %d adds itself once to %s: %s" % (attempt, enabled_before, enabled))
        disabled = subprocess.run(["gsettings", "get", "org.gnome.shell", "disabled-extensions"],
                                  env=rig.env, capture_output=True, text=True).stdout.strip()
        # gsettings prints a string holding a quote in double quotes.
        check(disabled in ("['other@it\\'s.org']", '["other@it\'s.org"]'),
              "the user's switched-off list kept: %s" % disabled)
        shell = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout
        major = shell.split()[2].split(".")[0]
        with open(os.path.join(folder, "metadata.json")) as metadata:
            declared = json.load(metadata)["shell-version"]
        check(major in declared, "the form declares the running %s: %s" % (shell.strip(), declared))
        # The extension answers only the program that installed it.
        recorded = json.load(open(os.path.join(folder, "metadata.json"))).get("paneforge-program")
        check(recorded == os.path.realpath(paneforge), "the program recorded: %s" % recorded)
        check(os.path.exists(os.path.join(folder, "agent.js")), "the agent beside the entry point")
        check(os.path.exists(os.path.join(folder, "schemas", "gschemas.compiled")), "compiled schema")
        check(not [n for n in os.listdir(os.path.dirname(folder)) if n.startswith(".")],
              "no half-copied folder left")

        # Paneforge starts before the shell has loaded the extension: it waits for it.
        env = dict(rig.env)
        env.update(QT_QPA_PLATFORM="offscreen", PANEFORGE_TRACE="1")
        log_path = os.path.join(rig.dir, "paneforge.log")
        app = subprocess.Popen([paneforge], env=env, stdout=open(log_path, "w"),
                               stderr=subprocess.STDOUT)

        def trace():
            with open(log_path, errors="replace") as log:
                return log.read()

        def place_left():
            return subprocess.run([paneforge, "--place", "left"], env=rig.env,
                                  capture_output=True, text=True, timeout=60)

        wait_for(lambda: "backend GNOME Shell" in trace(), 60, "the GNOME backend")
        wait_for(lambda: "bridge: serving" in trace(), 60, "the bridge")
        refused = place_left()
        check(refused.returncode == 1 and "cannot control windows" in refused.stderr,
              "a placement before the extension runs is refused: %d %s" % (refused.returncode,
                                                                           refused.stderr))

        # The running shell does not load it (that takes a new log-in): start the shell again.
        rig.restart_shell()
        wait_for(lambda: "bridge: agent gnome" in trace(), 90, "the extension's Hello")
        wait_for(lambda: "window control is possible now" in trace(), 30, "control without a restart")
        check(app.poll() is None, "Paneforge runs on")
        state = rig.eval('Main.extensionManager.lookup("%s").state' % UUID)
        check(state == 1, "extension state %s (1 is enabled)" % state)

        rig.spawn("wayland", "gtk3-demo")
        rig.wait_for_window("Application Class")
        rig.eval('rig.focus("Application Class")')
        wait_for(lambda: rig.eval('rig.window("Application Class").focused'), 20, "focus")
        placed = place_left()
        check(placed.returncode == 0, "--place left: %d %s" % (placed.returncode, placed.stderr))
        frame = rig.eval('rig.window("Application Class")')["frame"]
        check(frame == [0, 32, 960, 1048], "the left half of the work area: %s" % frame)
    finally:
        if app and app.poll() is None:
            app.terminate()
            try:
                app.wait(20)
            except subprocess.TimeoutExpired:
                app.kill()
        if failures and os.path.exists(os.path.join(rig.dir, "paneforge.log")):
            with open(os.path.join(rig.dir, "paneforge.log"), errors="replace") as log:
                print(log.read()[-4000:])
        rig.stop()
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
