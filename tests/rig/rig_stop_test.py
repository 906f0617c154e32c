#!/usr/bin/python3
"""The rig stops exactly what it started: a process that later got the id of one of its
processes survives `rig stop`, and a rig whose owner ends is stopped by its watchdog.

  rig_stop_test.py
"""
import os
import subprocess
import sys
import time

RIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rig")


def start(owner):
    out = subprocess.run([RIG, "start", "--wm", "none", "--owner", str(owner)], check=True,
                         capture_output=True, text=True).stdout
    return dict(line.split("=", 1) for line in out.split() if "=" in line)["RIG_DIR"]


def pids(rig_dir, role):
    with open(os.path.join(rig_dir, "pids")) as f:
        return [int(line.split()[1]) for line in f if line.split()[0] == role]


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_for(condition, seconds=15.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main():
    failures = []

    # A recorded client has ended and its id now names an unrelated process (here: one whose
    # recorded start time differs, as a reused id's does).
    rig_dir = start(os.getpid())
    server = pids(rig_dir, "server")[0]
    bystander = subprocess.Popen(["sleep", "60"])
    with open(os.path.join(rig_dir, "pids"), "a") as f:
        f.write("client %d\n" % bystander.pid)
    with open(os.path.join(rig_dir, "starts"), "a") as f:
        f.write("%d 1\n" % bystander.pid)
    subprocess.run([RIG, "stop", rig_dir], check=True, timeout=60)
    if bystander.poll() is not None:
        failures.append("rig stop killed a process that only shares an id with one of its own")
    if running(server):
        failures.append("rig stop left its X server running")
    bystander.kill()
    bystander.wait()

    # The owner ends without stopping the rig.
    owner = subprocess.Popen(["sleep", "60"])
    rig_dir = start(owner.pid)
    server = pids(rig_dir, "server")[0]
    owner.kill()
    owner.wait()
    if not wait_for(lambda: not os.path.isdir(rig_dir) and not running(server)):
        failures.append("the watchdog did not stop the rig of an owner that ended")
        subprocess.run([RIG, "stop", rig_dir], check=False)

    if failures:
        print("\n".join(["FAILED"] + failures))
        sys.exit(1)
    print("the rig stops its own processes and no others")


if __name__ == "__main__":
    main()
