"""The guide's table of reader costs: each reader of the board, a tick, `save` and `load`, on the
guide's board of 22 entities (16 troops walking to the towers, 20 ticks after its reset), in thread
CPU time and as multiples of `state_json`; and the first tick of a battle just loaded beside the
same tick on the object that played it, at ticks 20, 40 and 60.

Each reader's figure is the fastest of interleaved rounds, a tick's the median of many boards.
Run against a built or installed module:
    python3 bench/reader_costs.py [rounds]
"""

import json
import statistics
import sys
import time

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = ["Knight", "Giant", "Valkyrie", "Fusilier", "Bomber", "Prince", "BoarRider", "IceWizard"]
# Calls a sample: enough that the clock's own cost is lost in it.
BATCH = 20


def board(ticks=20):
    """The guide's board, `ticks` after its reset."""
    b = Battle(None, SLOTS)
    ids = {r[0]: i for i, r in enumerate(json.loads(b.catalogue_json()))}
    one = [ids[n] for n in DECK]
    b.reset(seed=9, decks=[one, one], shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[(k % 2, one[k % 8], 40000 + 14000 * (k // 2 % 10),
                                    400000 if k % 2 else 170000, -1) for k in range(16)])
    b.step([], ticks)
    return b


def fastest(call, rounds):
    """Thread CPU us a call, the fastest of `rounds` batches."""
    best = float("inf")
    for _ in range(rounds):
        start = time.thread_time_ns()
        for _ in range(BATCH):
            call()
        best = min(best, (time.thread_time_ns() - start) / BATCH / 1000)
    return best


def calls():
    """Each reader of the table, `save` and `load` as a thunk; the load on an object of its own."""
    b = board()
    later = board(60)
    text = b.state_json()
    blob = b.save()
    loader = Battle(None, SLOTS)
    return {
        "state_json()": b.state_json,
        "json.loads of the frame's text": lambda: json.loads(text),
        "spawner_states()": b.spawner_states,
        "hidden_uids()": b.hidden_uids,
        "charge_states()": b.charge_states,
        "hand_costs(0)": lambda: b.hand_costs(0),
        "tower_positions()": Battle.tower_positions,
        "debug_units(), tick 20": b.debug_units,
        "debug_units(), tick 60": later.debug_units,
        "save()": b.save,
        "load(blob)": lambda: loader.load(blob),
    }


def next_ticks(at, pairs):
    """The median us of the tick after tick `at` on the board, on the object that played it and on
    one that has just loaded its snapshot, taken in turn so that neither always runs first."""
    clock = time.thread_time_ns
    blob = board(at).save()
    loaded = Battle(None, SLOTS)
    times = ([], [])
    for k in range(pairs):
        played = board(at)
        loaded.load(blob)
        for side in (k % 2, 1 - k % 2):
            start = clock()
            (played, loaded)[side].step([], 1)
            times[side].append(clock() - start)
    return tuple(statistics.median(t) / 1000 for t in times)


def main() -> None:
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    thunks = calls()
    us = {name: float("inf") for name in thunks}
    for _ in range(rounds):  # interleaved, so that a busy moment falls on every call alike
        for name, call in thunks.items():
            us[name] = min(us[name], fastest(call, 1))
    after = {at: next_ticks(at, rounds * 5) for at in (20, 40, 60)}
    us["a tick (step([], 1)), the median"] = after[20][0]
    frame = us["state_json()"]
    print(f"{skirmosim.__file__}, Python {sys.version.split()[0]}: fastest of {rounds} rounds")
    print("| Call | us | in state_json calls |\n|---|---|---|")
    for name, t in us.items():
        print(f"| {name} | {t:.1f} | {t / frame:.1f} |")
    for at, (played, loaded) in after.items():
        print(f"the tick after tick {at}: {played:.1f} us on the object that played it, "
              f"{loaded:.1f} us just loaded ({loaded / played:.2f} x)")


if __name__ == "__main__":
    main()
