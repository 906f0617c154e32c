#!/usr/bin/python3
"""paneforge --install-gnome-extension on a fresh home of a real GNOME Shell session: the
extension lands in the user's extensions folder in the form the shell loads, joins the user's
enabled extensions without disturbing the others, a second run changes nothing, and after a
shell start (the log-in again) the extension runs and says Hello to Paneforge's bridge.

  install_test.py PANEFORGE_BINARY
"""
import os
import subprocess
import sys

from gnome_session import BridgePeer, Rig, wait_for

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
    peer = None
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
        with open(os.path.join(folder, "metadata.json")) as metadata:
            check('"43"' in metadata.read(), "the form for GNOME Shell 43 (legacy)")
        check(os.path.exists(os.path.join(folder, "schemas", "gschemas.compiled")), "compiled schema")
        check(not [n for n in os.listdir(os.path.dirname(folder)) if n.startswith(".")],
              "no half-copied folder left")

        # The running shell does not load it (that takes a new log-in): start the shell again.
        rig.restart_shell()
        peer = BridgePeer(rig)
        peer.wait_connected(90)
        check(peer.hellos[0]["agent"] == "gnome", "the installed agent said Hello: %s" % peer.hellos)
        state = rig.eval('Main.extensionManager.lookup("%s").state' % UUID)
        check(state == 1, "extension state %s (1 is enabled)" % state)
    finally:
        if peer:
            try:
                peer.close()
            except Exception:
                pass
        rig.stop()
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
