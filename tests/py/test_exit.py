"""An interpreter that exits while daemon threads are stepping battles ends cleanly."""

import os
import subprocess
import sys

import skirmosim

EXIT_WHILE_STEPPING = """
import sys, threading, time
from skirmosim import Battle


def run(ticks):
    b = Battle(None, [[0, 1, 2], [0, 1, 2]],
               calibration_overrides={"match.REGULAR_TIME_S": "2147483647"})
    b.reset(7, [list(range(8))] * 2, 0, 100, None, None, [])
    while True:
        b.step([], ticks)


# Short steps retake the lock often, the long ones are found inside their tick loop.
for ticks in (1, 3, 500, 20000):
    threading.Thread(target=run, args=(ticks,), daemon=True).start()
time.sleep(0.1)
sys.exit(0)
"""

RUNS = 20  # the abort it guards against came in most runs, never in all


def test_exit_with_daemon_threads_inside_steps():
    env = {**os.environ, "PYTHONPATH": os.path.dirname(skirmosim.__file__) + os.pathsep +
           os.environ.get("PYTHONPATH", "")}
    outcomes = []
    for batch in range(0, RUNS, 5):
        children = [subprocess.Popen([sys.executable, "-c", EXIT_WHILE_STEPPING], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    for _ in range(batch, min(batch + 5, RUNS))]
        for child in children:
            _, err = child.communicate(timeout=60)
            outcomes.append((child.returncode, err))
    assert outcomes == [(0, "")] * RUNS
