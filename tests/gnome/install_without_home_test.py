#!/usr/bin/python3
"""paneforge --install-gnome-extension without a usable home: with HOME unset, empty or relative
(and XDG_DATA_HOME unset or relative, which the base directory specification says to ignore) it
fails with one line naming HOME and writes nothing, least of all under the folder it runs in.

  install_without_home_test.py PANEFORGE_BINARY
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    ("neither set", {}),
    ("empty HOME", {"HOME": ""}),
    ("relative HOME", {"HOME": "home"}),
    ("relative XDG_DATA_HOME, no HOME", {"XDG_DATA_HOME": "data"}),
    ("both relative", {"HOME": "home", "XDG_DATA_HOME": "data"}),
]


def main():
    paneforge = os.path.abspath(sys.argv[1])
    failures = 0
    for name, variables in CASES:
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
        env.update(variables)
        # Whatever happens, the user's own settings are not the test's to change.
        env["GSETTINGS_BACKEND"] = "memory"
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([paneforge, "--install-gnome-extension"], cwd=folder, env=env,
                                 capture_output=True, text=True, timeout=60)
            written = sorted(os.listdir(folder))
        problems = []
        if run.returncode != 1:
            problems.append("exit status %d" % run.returncode)
        if "HOME" not in run.stderr:
            problems.append("the error does not name HOME: %r" % run.stderr)
        if written:
            problems.append("wrote %s under the folder it ran in" % written)
        print("%s: %s" % ("FAIL" if problems else "ok", name) +
              ("; ".join([""] + problems) if problems else ""), flush=True)
        failures += bool(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
