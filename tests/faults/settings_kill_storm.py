#!/usr/bin/python3
"""Kills a settings-writing process with SIGKILL at random moments, many times over, and checks
that the settings file always parses, stays private, and holds every write flushed before the
kill."""
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def main():
    storm, rounds = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(20261213)
    with tempfile.TemporaryDirectory(prefix="paneforge-storm-") as folder:
        path = os.path.join(folder, "config", "settings.json")
        flushed = 0
        for round_number in range(rounds):
            process = subprocess.Popen([storm, path], stdout=subprocess.PIPE, text=True)
            time.sleep(rng.uniform(0.002, 0.04))
            process.send_signal(signal.SIGKILL)
            output, _ = process.communicate()
            lines = output.split()
            if lines:
                flushed = int(lines[-1])
            if not os.path.exists(path):
                if flushed:
                    sys.exit(f"round {round_number}: the settings file vanished")
                continue
            with open(path, encoding="utf-8") as f:
                try:
                    document = json.load(f)
                except ValueError as error:
                    sys.exit(f"round {round_number}: the settings file does not parse: {error}")
            stored = document.get("stormCounter", 0)
            if stored < flushed:
                sys.exit(f"round {round_number}: flushed {flushed} but the file holds {stored}")
            if os.stat(path).st_mode & 0o777 != 0o600:
                sys.exit(f"round {round_number}: the file is not private")
            leftovers = [n for n in os.listdir(os.path.dirname(path)) if n != "settings.json"]
            # A kill between creating and renaming the temporary file may leave one behind;
            # the next start removes it, so they never pile up.
            if len(leftovers) > 1:
                sys.exit(f"round {round_number}: temporary files pile up: {leftovers[:5]}")
        print(f"{rounds} kills: the file always parsed and held every flushed write "
              f"(last flushed counter {flushed})")


if __name__ == "__main__":
    main()
