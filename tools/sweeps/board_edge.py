"""Bisects every integer member of the boards, run lists and flight lists of the load fuzz's
sweep battles to the largest and the smallest value load accepts (the blob re-signed), then plays
each accepted edge for 200 ticks of plays and presses, with a frame, deploy checks and a save
loaded into a fresh battle every five. Prints each edge that ends in the internal fault or in a
save load refuses, and the counts. Takes some minutes a part; parts split the members.

Usage: PYTHONPATH=<build dir>:tools python3 -m sweeps.board_edge [PART PARTS]
Exit status 0 when no edge faulted and no later save was refused.
"""

import json
import pathlib
import random
import sys

# The load fuzz's battles and its helpers are the tests' own.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "py"))

import test_load_fuzz as fuzz  # noqa: E402
from conftest import SLOTS  # noqa: E402
from skirmosim import Battle  # noqa: E402

LO, HI = -(2**63), 2**64 - 1


def saved_battles():
    ids = {r[0]: i for i, r in enumerate(json.loads(Battle(None, SLOTS).catalogue_json()))}
    out = []
    for n, (card, form, ticks) in enumerate(fuzz.SWEEP_BATTLES):
        b, rng, t = fuzz.sweep_battle(ids, card, form), random.Random(n), 0
        for stop in ticks:
            while t < stop:
                b.step(fuzz.sweep_commands(b, rng) if t % 10 == 0 else [], 2)
                t += 2
            out.append((f"{card} form {form} at {t}", b.save()))
    return out


def loaded(doc):
    b = Battle(None, SLOTS)
    try:
        b.load(fuzz.seal(fuzz.dump(doc)))
        return b
    except ValueError:
        return None


def edge(doc, path, v0, top):
    """The largest (or smallest) value load accepts, searched from the saved one."""
    good, bad = v0, (HI if top else LO)
    for probe in [2**31 - 1, 2**32 - 2, 2**32 - 1, 2**63 - 1] if top else [-(2**31), -(2**63)]:
        if (probe > good) if top else (probe < good):
            fuzz.put(doc, path, probe)
            if loaded(doc) is None:
                bad = probe
                break
            good = probe
    while abs(bad - good) > 1:
        mid = (good + bad) // 2
        fuzz.put(doc, path, mid)
        if loaded(doc) is None:
            bad = mid
        else:
            good = mid
    fuzz.put(doc, path, v0)
    return good


def plays(b):
    """None, or how the battle failed."""
    for k in range(40):
        try:
            b.step([(0, k % 4, 81000, 180000), (1, (k + 1) % 4, 243000, 396000), (0, 4, 0, 0)], 5)
            json.loads(b.state_json())
            for slot in range(6):
                b.check_deploy(0, slot, 162000, 200000)
        except ValueError:
            pass
        except BaseException as e:  # the internal fault
            return f"fault: {type(e).__name__}: {e}"
        try:
            Battle(None, SLOTS).load(b.save())
        except ValueError as e:
            return f"its save at step {k} refused: {e}"
    return None


def main():
    part, parts = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (0, 1)
    counts = dict(members=0, edges=0, accepted=0, faults=0, refused_later=0)
    n = 0
    for name, blob in saved_battles():
        doc = json.loads(blob)
        for path in fuzz.numeric_members(doc):
            n += 1
            if n % parts != part:
                continue
            counts["members"] += 1
            holder = doc
            for k in path:
                holder = holder[k]
            for top in (True, False):
                v = edge(doc, path, holder, top)
                if v == holder:
                    continue
                counts["edges"] += 1
                fuzz.put(doc, path, v)
                b = loaded(doc)
                fuzz.put(doc, path, holder)
                if b is None:
                    continue
                counts["accepted"] += 1
                failed = plays(b)
                if failed:
                    counts["faults" if failed.startswith("fault") else "refused_later"] += 1
                    print(f"{name}: {'/'.join(map(str, path))} = {v}: {failed}", flush=True)
    print("board edge sweep:", ", ".join(f"{k} {v}" for k, v in counts.items()))
    return 1 if counts["faults"] or counts["refused_later"] else 0


if __name__ == "__main__":
    sys.exit(main())
