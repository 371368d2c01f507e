"""The scenario sweep: every card of the roster played by each side at, beside or toward each of
the six crown towers, with the kings asleep or awake, under the shipped laws or under law
alternatives drawn at random, then single ticks, each its own step so that a check build checks
every one.

Run it on the check build (`SKIRMOSIM_CHECK_BESIDE` and `SKIRMOSIM_CHECK_IDLE_TICK`), whose ticks
stop with the internal fault where a fast way and the plain way beside it part:

    PYTHONPATH=build/ci/check:tools python3 -m sweeps.scenario [--jobs N] [--ticks N] \
        [--card NAME ...]

It prints the counts (scenarios, those played, ticks, faults) and each fault's scenario with the
tick it stopped on, and exits with 1 where there is one. On any build it also checks what every
tick must leave (see `check_tick`). `--explain BUILD` replays each fault's scenario on BUILD, a
build without the checks, loads the battle as it stood before the faulting tick into a fresh
object (whose first tick is a full one, with nothing kept from earlier ticks) and prints the
snapshot members in which the tick the battle takes and that full tick part; a fault of a fast way
that a fresh object takes as well shows no member.
"""

import argparse
import json
import multiprocessing
import os
import random
import re
import subprocess
import sys
import time
import zlib

import skirmosim
from skirmosim import Battle

from .ledger_laws import law_alternatives
from .runner import TOOLS

SLOTS = [[0, 1, 2], [0, 1, 2]]
START = 100
TILE = 18000
WIDTH, HEIGHT = 324000, 576000
TICKS = 400
SIDES = (0, 1)
PLACES = ("at", "beside", "toward")
KINGS = ("asleep", "awake")
LAWS = ("shipped", "random")
# What the side holds beside the card it plays; Mirror's scenario plays Arrows first, for the
# Mirror to copy.
FILLER = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Log", "Zap"]
MIRRORED = "Arrows"
KING_ACTIVATE_MS = 3550


def catalogue():
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    return [dict(zip(skirmosim.CATALOGUE_FIELDS, r)) for r in rows]


CARDS = catalogue()
IDS = {row["name"]: i for i, row in enumerate(CARDS)}


ALTERNATIVES = law_alternatives()


def random_laws(seed, decks):
    """One to twelve law alternatives drawn from the seed; a draw whose laws have no engine
    implementation together, or none for a card of the decks, is drawn again."""
    rng = random.Random(seed)
    while True:
        laws = {key: rng.choice(others)
                for key, others in rng.sample(ALTERNATIVES, rng.randrange(1, 13))}
        try:
            Battle(None, SLOTS, calibration_overrides=laws).reset(
                seed=0, decks=decks, shuffle=0, start_tick=START, elixir_milli=None,
                tower_hp=None, spawns=[])
        except ValueError as e:
            assert "does not run" in str(e) or "has no engine implementation" in str(e), e
            continue
        return laws


def scenarios(cards=None):
    """Every scenario, in a fixed order: (card, side, tower owner, tower k, place, kings, laws)."""
    names = [row["name"] for row in CARDS if cards is None or row["name"] in cards]
    return [(name, side, owner, k, place, kings, laws)
            for name in names for side in SIDES for owner in SIDES for k in range(3)
            for place in PLACES for kings in KINGS for laws in LAWS]


def label(sc):
    name, side, owner, k, place, kings, laws = sc
    whose = "own" if owner == side else "enemy"
    tower = ("king", "left", "right")[k]
    return f"{name} by {'Blue' if side == 0 else 'Red'} {place} the {whose} {tower} tower, " \
           f"kings {kings}, {laws} laws"


def seed_of(sc):
    return zlib.crc32(repr(sc).encode())


def point(sc):
    """The tap: on the tower's centre; three tiles beside it, toward the arena's middle line; or,
    toward it, six tiles in front of one's own tower or at one's own river bank in the enemy
    tower's lane, from where a unit walks to it."""
    _, side, owner, k, place, _, _ = sc
    x, y = Battle.tower_positions()[owner][k]
    if place == "beside":
        return x + (3 * TILE if x <= WIDTH // 2 else -3 * TILE), y
    if place == "toward":
        if owner == side:
            return x, y + (6 * TILE if owner == 0 else -6 * TILE)
        return x, 252000 if side == 0 else 324000
    return x, y


def setup(sc):
    """The constructor's overrides and the decks of a scenario: the side's deck leads with the
    card."""
    name, side, _, _, _, _, laws = sc
    held = [name] + [n for n in FILLER if n != name][:7]
    if name == "Mirror":
        held = [name, MIRRORED] + [n for n in FILLER if n != MIRRORED][:6]
    decks = [[IDS[n] for n in held], [IDS[n] for n in FILLER[:8]]]
    if side == 1:
        decks.reverse()
    overrides = random_laws(seed_of(sc), decks) if laws == "random" else {}
    return overrides, decks


def wake_kings(b):
    """Both kings awake, as a king wakes once hit: its wake clock run out and the king active. The
    snapshot carries the hash its state rebuilds, which load names where it is not the saved one."""
    doc = json.loads(b.save())
    doc["king_wake_ms"] = [KING_ACTIVATE_MS, KING_ACTIVATE_MS]
    doc["king_active"] = [True, True]
    try:
        b.load(json.dumps(doc).encode())
    except ValueError as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash 0x[0-9a-f]+, rebuilt "
                         r"(0x[0-9a-f]+)", str(e))
        assert m, e
        doc["state_hash"] = int(m.group(1), 16)
        b.load(json.dumps(doc).encode())


def start(sc):
    """The battle of a scenario just after its card was played, or None where the card cannot go
    down there: a troop or building the rules refuse there is put down as a spawn instead, a
    spell the rules refuse there is not played."""
    name, side, _, _, _, kings, _ = sc
    overrides, decks = setup(sc)
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    x, y = point(sc)
    spawns = []

    def reset():
        b.reset(seed=seed_of(sc) & 0xFFFF, decks=decks, shuffle=0, start_tick=START,
                elixir_milli=[10000, 10000], tower_hp=None, spawns=spawns)
        if kings == "awake":
            wake_kings(b)

    reset()
    if name == "Mirror":
        rows = b.step([(side, 1, x, y)], 1)
        if rows[0][1] != 0:
            return None
    if b.check_deploy(side, 0, x, y) == 0:
        rows = b.step([(side, 0, x, y)], 1)
        assert rows[0][1] == 0, (label(sc), rows)
        return b
    if CARDS[IDS[name]]["card_kind"] == "SPELL":
        return None
    spawns = [(side, IDS[name], x, y, -1)]
    try:
        reset()
    except ValueError:
        return None
    b.step([], 1)
    return b


def frame(b):
    return json.loads(b.state_json())


def check_tick(b, kings_before):
    """What every tick leaves: hitpoints within their bounds (the dead leave the board in the tick
    they die), every unit on the arena and aiming at a live enemy, no uid twice, elixir within its
    cap, a king once awake still awake. The kings' states after it."""
    f = frame(b)
    rows = [dict(zip(skirmosim.ENTITY_FIELDS, row)) for row in f["entities"]]
    team_of = {e["uid"]: e["team"] for e in rows}
    assert len(team_of) == len(rows)
    for e in rows:
        assert 0 < e["hp"] <= e["max_hp"], e
        assert 0 <= e["x"] <= WIDTH and 0 <= e["y"] <= HEIGHT, e
        if e["target_uid"] != -1:
            assert team_of.get(e["target_uid"], e["team"]) != e["team"], e
    assert all(0 <= p["elixir_milli"] <= 10000 for p in f["players"])
    kings = [p["king_active"] for p in f["players"]]
    assert all(now or not was for now, was in zip(kings, kings_before)), (kings_before, kings)
    return kings


def internal_fault(e):
    # The module raises its internal fault as a type of its own, which it does not export.
    return type(e).__name__ == "InternalFault" and type(e).__module__ == "skirmosim"


def run(sc, ticks=TICKS, every=1):
    """Plays a scenario: (ticks run, None) or (ticks run, the fault's text); (None, None) for a
    card that cannot go down there. The invariants are checked every `every` ticks (never for 0)
    and after the last. Only the internal fault is caught: any other error, or a broken invariant,
    is raised."""
    try:
        b = start(sc)
    except BaseException as e:
        if not internal_fault(e):
            raise
        return 0, f"on the play: {e}"
    if b is None:
        return None, None
    kings = [p["king_active"] for p in frame(b)["players"]]
    for t in range(ticks):
        try:
            b.step([], 1)
        except BaseException as e:
            if not internal_fault(e):
                raise
            return t + 1, str(e)
        if every and ((t + 1) % every == 0 or t + 1 == ticks):
            kings = check_tick(b, kings)
    return ticks, None


def battle_at(sc, ticks):
    """The scenario's battle after `ticks` single ticks past the play."""
    b = start(sc)
    for _ in range(ticks):
        b.step([], 1)
    return b


def differing_members(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in a:
            yield from differing_members(a[k], b.get(k), f"{path}.{k}" if path else k)
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            yield from differing_members(x, y, f"{path}[{i}]")
    elif a != b:
        yield path, a, b


def explain(sc, tick):
    """On a build without the checks: the members in which the tick the battle takes at `tick`
    and a full tick from the same state (a fresh load's first) part."""
    overrides, _ = setup(sc)
    b = battle_at(sc, tick - 1)
    c = Battle(None, SLOTS, calibration_overrides=overrides)
    c.load(b.save())
    b.step([], 1)
    c.step([], 1)
    took, full = json.loads(b.save()), json.loads(c.save())
    return [d for d in differing_members(took, full) if d[0] != "state_hash"]


def work(args):
    """A scenario's run, with an error of the sweep's own (a broken invariant among them) kept as
    its outcome, so that the sweep goes on past it."""
    sc, ticks, every = args
    try:
        return sc, run(sc, ticks, every), None
    except Exception as e:
        return sc, (0, None), f"{type(e).__name__}: {e}"[:400]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--ticks", type=int, default=TICKS)
    ap.add_argument("--card", action="append", help="only this card (repeatable)")
    ap.add_argument("--every", type=int, default=1,
                    help="check the invariants every N ticks (0: only the internal fault)")
    ap.add_argument("--explain", metavar="BUILD",
                    help="replay each fault on this build dir (one without the checks) and name "
                         "the members that differ")
    ap.add_argument("--explain-one", nargs=2, metavar=("SCENARIO", "TICK"), help=argparse.SUPPRESS)
    a = ap.parse_args()
    if a.explain_one:
        sc = tuple(json.loads(a.explain_one[0]))
        for member, took, full in explain(sc, int(a.explain_one[1]))[:8]:
            print(f"      {member}: {took} (full tick {full})")
        return 0
    todo = scenarios(set(a.card) if a.card else None)
    began = time.time()
    played = ticks = 0
    faults, errors = [], []
    with multiprocessing.Pool(a.jobs) as pool:
        jobs = ((sc, a.ticks, a.every) for sc in todo)
        for sc, (ran, fault), error in pool.imap_unordered(work, jobs, chunksize=8):
            if error:
                errors.append((sc, error))
                continue
            if ran is None:
                continue
            played += 1
            ticks += ran
            if fault:
                faults.append((sc, ran, fault))
    order = {sc: i for i, sc in enumerate(todo)}
    faults.sort(key=lambda f: order[f[0]])
    errors.sort(key=lambda f: order[f[0]])
    print(f"scenarios {len(todo)}, played {played} (the rest put down no card), ticks {ticks}, "
          f"faults {len(faults)}, errors {len(errors)}, in {time.time() - began:.0f} s")
    for sc, ran, fault in faults:
        print(f"  {label(sc)}: tick {ran} after the play: {fault}")
        if a.explain:
            sys.stdout.flush()
            path = os.pathsep.join([os.path.abspath(a.explain), str(TOOLS)])
            subprocess.run([sys.executable, "-m", "sweeps.scenario", "--explain-one",
                            json.dumps(sc), str(ran)], env={**os.environ, "PYTHONPATH": path},
                           check=True)
    for sc, error in errors:
        print(f"  {label(sc)}: error: {error}")
    return 1 if faults or errors else 0


if __name__ == "__main__":
    sys.exit(main())
