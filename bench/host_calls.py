"""The calls a host makes around the tick, each on a board of 40 units and on the towers alone:
`Battle()`, `reset`, `state_json`, `save`, `load` (another object's blob), `check_deploy`,
`state_hash` and `step([], 1)` (one tick, on a board of its own).

Each call's figure is its thread CPU time, the fastest of interleaved rounds. Run against a built
or installed module:
    python3 bench/host_calls.py [rounds]
Several builds side by side, one process of each in turn, each call keeping its fastest round:
    python3 bench/host_calls.py --compare PYTHON [PYTHON ...] [--procs N] [--rounds R]
Instructions a call under callgrind, counted from the binding's entry point of each, the fewer of
the second and third calls (the module's unstripped build: its build folder goes first on
PYTHONPATH):
    python3 bench/host_calls.py --instructions PYTHON MODULE_DIR
"""

import glob
import json
import os
import subprocess
import sys
import tempfile
import time

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = list(range(8))
CALLS = ("Battle()", "reset", "state_json", "save", "load", "check_deploy", "state_hash", "step")
BOARDS = {"40 units": 34, "towers only": 0}
# The binding's entry point of each call, which callgrind counts from: whole signatures, so that
# the lambdas inside them do not toggle the count again (a dump asks the whole name).
FASTCALL = "(_object*, _object* const*, long, _object*)"
ENTRY_POINTS = {"Battle()": "(anonymous namespace)::battle_new(_typeobject*, _object*, _object*)",
                "reset": "battle_reset" + FASTCALL, "state_json": "battle_state_json(_object*, _object*)",
                "save": "battle_save(_object*, _object*)", "load": "battle_load" + FASTCALL,
                "check_deploy": "battle_check_deploy" + FASTCALL,
                "state_hash": "battle_state_hash(_object*, _object*)",
                "step": "battle_step" + FASTCALL}
# Calls a sample: enough that the clock's own cost is lost in it.
BATCH = {"Battle()": 5, "reset": 20, "state_json": 50, "save": 20, "load": 10,
         "check_deploy": 500, "state_hash": 100, "step": 100}


def spawns(troops):
    """The C++ frame and snapshot benchmarks' board: rows of the first eight cards a side."""
    return [(k % 2, k % 8, 40000 + 7000 * (k // 2 % 10),
             400000 + 9000 * (k // 20) if k % 2 else 170000 - 9000 * (k // 20), -1)
            for k in range(troops)]


def reset(b, troops):
    b.reset(9, [DECK, DECK], 0, 100, None, None, spawns(troops))


def board(troops):
    """The board 40 ticks after its reset, and a second object to load its blob into."""
    b = Battle(None, SLOTS)
    reset(b, troops)
    b.step([], 40)
    c = Battle(None, SLOTS)
    reset(c, 0)
    return b, c, b.save()


def actions(troops):
    """Each call as a thunk on its board's objects."""
    b, c, blob = board(troops)
    fresh = Battle(None, SLOTS)
    # The step moves its board on, which the other calls must not see.
    ticked, _, _ = board(troops)
    # A construction lays only the towers; the 40-unit board's cost is in its reset.
    return {
        "Battle()": lambda: Battle(None, SLOTS),
        "reset": lambda: reset(fresh, troops),
        "state_json": b.state_json,
        "save": b.save,
        "load": lambda: c.load(blob),
        "check_deploy": lambda: b.check_deploy(0, 0, 81000, 180000),
        "state_hash": b.state_hash,
        "step": lambda: ticked.step([], 1),
    }


def measure(rounds):
    """{board: {call: fastest us a call}} over interleaved rounds."""
    clock = time.thread_time_ns
    boards = {name: actions(troops) for name, troops in BOARDS.items()}
    best = {name: {} for name in BOARDS}
    for _ in range(rounds):
        for name, calls in boards.items():
            for call in CALLS:
                f, n = calls[call], BATCH[call]
                f()
                t0 = clock()
                for _ in range(n):
                    f()
                us = (clock() - t0) / n / 1000
                best[name][call] = min(us, best[name].get(call, us))
    return best


def table(columns, labels):
    """A markdown table: one row a call and board, one column a build."""
    out = ["| call | board | " + " | ".join(labels) + " |", "|---|---|" + "---|" * len(labels)]
    for name in BOARDS:
        for call in CALLS:
            cells = " | ".join(f"{c[name][call]:.1f}" for c in columns)
            out.append(f"| `{call}` | {name} | {cells} |")
    return "\n".join(out)


def compare(pythons, procs, rounds):
    best = [None] * len(pythons)
    for _ in range(procs):
        for k, py in enumerate(pythons):
            run = subprocess.run([py, os.path.abspath(__file__), "--json", str(rounds)], check=True,
                                 capture_output=True, text=True, cwd="/")
            got = json.loads(run.stdout)
            if best[k] is None:
                best[k] = got
            else:
                for name in BOARDS:
                    for call in CALLS:
                        best[k][name][call] = min(best[k][name][call], got[name][call])
    print(f"thread CPU us a call, fastest of {procs} processes x {rounds} rounds, interleaved")
    print(table(best, pythons))


def driver(call):
    """`call` three times on each board, after both boards are laid."""
    laid = [actions(troops) for troops in BOARDS.values()]
    for calls in laid:
        for _ in range(3):
            calls[call]()


def instructions(python, module_dir):
    """{board: {call: instructions}} under callgrind, the fewer of each call's last two on a board.

    One run a call: callgrind counts from one entry point a run. A dump is written as each call of
    it returns, the boards' own (their resets, saves, constructions) first.
    """
    best = {name: {} for name in BOARDS}
    for call, f in ENTRY_POINTS.items():
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                            f"--callgrind-out-file={tmp}/out",
                            f"--toggle-collect=skirmosim::py::{f}", f"--dump-after=skirmosim::py::{f}",
                            python, os.path.abspath(__file__), "--driver", call],
                           check=True, capture_output=True, cwd=tmp,
                           env={**os.environ, "PYTHONPATH": module_dir, "PYTHONHASHSEED": "0"})
            files = sorted(glob.glob(f"{tmp}/out.*"), key=lambda f: int(f.rsplit(".", 1)[1]))
            totals = []
            for dump in files[-3 * len(BOARDS):]:
                with open(dump) as text:
                    totals.append(next(int(line.split()[1]) for line in text
                                       if line.startswith("summary:")))
            # The first call of each may fill a cache; the heap the other two find varies a little.
            for k, name in enumerate(BOARDS):
                best[name][call] = min(totals[3 * k + 1], totals[3 * k + 2])
    return best


def main() -> None:
    args = sys.argv[1:]
    if args and args[0] == "--compare":
        pythons, procs, rounds, k = [], 5, 5, 1
        while k < len(args):
            if args[k] == "--procs":
                procs, k = int(args[k + 1]), k + 2
            elif args[k] == "--rounds":
                rounds, k = int(args[k + 1]), k + 2
            else:
                pythons.append(args[k])
                k += 1
        compare(pythons, procs, rounds)
    elif args and args[0] == "--json":
        print(json.dumps(measure(int(args[1]) if len(args) > 1 else 5)))
    elif args and args[0] == "--driver":
        driver(args[1])
    elif args and args[0] == "--instructions":
        print(json.dumps(instructions(args[1], args[2])))
    else:
        rounds = int(args[0]) if args else 5
        print(f"{skirmosim.__file__}: thread CPU us a call, fastest of {rounds} rounds")
        print(table([measure(rounds)], ["us"]))


if __name__ == "__main__":
    main()
